// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/run_cli.h"
#include "shapes/figure_files.h"
#include "shapes/ilda_fixtures.h"
#include "support/temp_files.h"

using namespace laserpic;
using namespace laserpic::shapestest;
using namespace laserpic::clitest;

namespace {

// A picture with point i at (i, 50) and 127 in every spare byte, as the
// editor saves a fresh one.
QByteArray linePicture() {
  // X for the 256 points is stored at bytes 0..255 and Y at bytes 1024..1279. Bytes 256..1023 and
  // 1280..2047 are the spare stretches and keep 127.
  QByteArray b(2048, char(127));
  for (int i = 0; i < 256; ++i) {
    b[i] = char(i);
    b[1024 + i] = char(50);
  }
  return b;
}

// files() lists the folder's regular files by name. A test can then show that nothing else was
// left there, not even a temporary file.
class CliTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    return fakes::writeTestFile(mDir, name, bytes);
  }
  QString path(const QString& name) const { return mDir.filePath(name); }
  QStringList files() const { return QDir(mDir.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir mDir;
};

// Help for the tool or for one command goes to stdout with exit 0. With no arguments the tool
// prints usage and exits 2, and that usage is also checked on stdout. An unknown command exits 2
// and is named on stderr.
TEST_F(CliTest, HelpVersionAndUnknownCommands) {
  const struct {
    QStringList args;
    int exitCode;
    const char* printed;
  } cases[] = {
      {{}, 2, "Использование"},
      {{"--help"}, 0, "laserpic-cli info PICTURE"},
      {{"--version"}, 0, "laserpic-cli 1."},
      {{"convert", "--help"}, 0, "считая с 1"},
      {{"info", "-h"}, 0, "PICTURE"},
      {{"preview", "--help"}, 0, "--exposure E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Outcome r = cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.printed))) << r.out.toStdString();
  }
  const Outcome unknown = cli({"frobnicate"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(unknown.err.contains("frobnicate"));
}

// Every case breaks its command's rules: a wrong number of arguments, or an input or output kind
// the command refuses. Others misuse --frame: on a picture input, as 0, as a word or with no
// value. The rest are --fit on a picture, an ILDA format on a .fgr output or one not offered, an
// unknown option, and a preview size of 10 or exposure of 0. Each must print that command's usage
// line.
TEST_F(CliTest, UsageErrorsExitWith2AndWriteNothing) {
  const QString fgr = write("in.fgr", linePicture());
  const QString ild = write("in.ild", ildaFrame(5, {fieldPoint(1, 1)}));
  const QString out = path("out.fgr");
  const QString outIld = path("out.ild");
  const QStringList cases[] = {
      {"convert", fgr},
      {"convert", fgr, out, "extra"},
      {"convert", write("in.txt", "x"), out},
      {"convert", fgr, path("out.svg")},
      {"convert", fgr, outIld, "--frame", "1"},
      {"convert", ild, out, "--frame", "0"},
      {"convert", ild, out, "--frame", "one"},
      {"convert", ild, out, "--frame"},
      {"convert", fgr, out, "--fit"},
      {"convert", fgr, outIld, "--ilda-format", "3"},
      {"convert", fgr, out, "--ilda-format", "5"},
      {"convert", fgr, out, "--bogus"},
      {"info"},
      {"info", fgr, ild},
      {"info", path("notes.txt")},
      {"preview", fgr},
      {"preview", fgr, path("out.jpg")},
      {"preview", fgr, path("out.png"), "--size", "10"},
      {"preview", fgr, path("out.png"), "--size", "big"},
      {"preview", fgr, path("out.png"), "--exposure", "0"},
      {"preview", fgr, path("out.png"), "--exposure", "bright"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Outcome r = cli(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("Использование: laserpic-cli " + args[0])) << r.err.toStdString();
  }
  // in.txt was written by the third case, so the folder holds only the inputs and no output of any
  // case.
  EXPECT_EQ(files(), (QStringList{"in.fgr", "in.ild", "in.txt"}));
}

// Each input fails for a reason of its own and runs twice, once with no out.ild and once with one
// holding old bytes. Every run must exit 1 with exactly one stderr line that starts with the
// input's native path, and the output must stay absent or unchanged.
TEST_F(CliTest, FailuresSayOneLineAndLeaveTheOutputAlone) {
  const struct {
    const char* name;
    QByteArray bytes;
    QStringList options;
  } cases[] = {
      {"missing.fgr", {}, {}},
      {"short.fgr", QByteArray(100, 'x'), {}},
      {"wrong.ild", "not an ILDA file at all, just words", {}},
      {"one.ild", ildaFrame(5, {fieldPoint(1, 1)}) + ildaEnd(), {"--frame", "3"}},
      {"dark.ild", ildaFrame(5, {fieldPoint(1, 1, true)}), {}},
      {"broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect", {}},
      {"empty.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", {}},
      // Degenerate: no still beam on the centre in place of the drawing.
      {"huge.svg",
       "<svg xmlns='http://www.w3.org/2000/svg'><g transform='scale(1e308)'>"
       "<rect x='1' y='1' width='5' height='5' fill='none' stroke='black'/></g></svg>",
       {}},
      {"wide.svg",
       "<svg xmlns='http://www.w3.org/2000/svg' width='1e308' height='1e308'>"
       "<rect x='1' y='1' width='5' height='5' fill='none' stroke='black'/></svg>",
       {}},
  };
  for (const auto& c : cases) {
    for (const bool outputExists : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (outputExists ? ", output exists" : ", no output"));
      QTemporaryDir dir;
      const QString input = dir.filePath(c.name);
      // missing.fgr has null bytes, so it is never written and stands for an input that is not
      // there.
      if (!c.bytes.isNull()) fakes::writeTestFile(dir, c.name, c.bytes);
      const QString output = dir.filePath("out.ild");
      if (outputExists) fakes::writeTestFile(dir, "out.ild", "old bytes");

      const Outcome r = cli(QStringList{"convert", input, output} << c.options);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_TRUE(r.err.startsWith("laserpic-cli: " + QDir::toNativeSeparators(input) + ": "))
          << r.err.toStdString();
      EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
      EXPECT_EQ(QFile::exists(output), outputExists);
      if (outputExists) {
        EXPECT_EQ(fakes::readTestFile(output), "old bytes");
      }
    }
  }
}

TEST_F(CliTest, AWriteThatFailsHalfwayLeavesTheOldFile) {
  const QString input = write("in.fgr", linePicture());
  const QString output = write("out.ild", "old bytes");
  // The ILDA file is 2,120 bytes; the file size limit lets 1,024 through.
  const Outcome r = runProgram("bash", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", LASERPIC_CLI,
                                        "convert", input, output});
  // Under bash, trap '' XFSZ turns the over-limit write into an error instead of a signal that
  // ends the tool. exec "$0" "$@" replaces the shell with the tool, so the status checked is the
  // tool's own: 1, with one line naming the output.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.startsWith("laserpic-cli: " + QDir::toNativeSeparators(output) + ": "))
      << r.err.toStdString();
  EXPECT_EQ(r.err.count('\n'), 1);
  EXPECT_EQ(fakes::readTestFile(output), "old bytes");
  EXPECT_EQ(files(), (QStringList{"in.fgr", "out.ild"}));  // no temporary file left behind

  // A folder that does not exist also fails with exit 1, and the message names the output file.
  const Outcome missingFolder = cli({"convert", input, path("no/such/folder/out.fgr")});
  EXPECT_EQ(missingFolder.exitCode, 1);
  EXPECT_TRUE(missingFolder.err.contains("out.fgr"));
}

// An output that exists and is not a regular file, even behind a link, is
// refused: exit status 1, one line naming it, and it stays what it was. A
// link to a regular file writes that file.
TEST_F(CliTest, ConvertRefusesOutputsThatAreNotRegularFiles) {
  // The outputs are a fifo, a link to it, a link to /dev/null and a link to a regular file. Only
  // the last may be written, and it is written through the link.
  const QString input = write("in.fgr", linePicture());
  ASSERT_EQ(mkfifo(path("pipe.fgr").toLocal8Bit().constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(path("pipe.fgr"), path("to-pipe.ild")));
  ASSERT_TRUE(QFile::link("/dev/null", path("to-null.fgr")));
  write("real.ild", "old bytes");
  ASSERT_TRUE(QFile::link(path("real.ild"), path("to-real.ild")));
  const struct {
    const char* name;
    int exitCode;
  } cases[] = {
      {"pipe.fgr", 1},
      {"to-pipe.ild", 1},
      {"to-null.fgr", 1},
      {"to-real.ild", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = cli({"convert", input, path(c.name)});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    if (c.exitCode == 1) {
      // The refusal is all of stderr: one line that names the path as given, not where a link
      // leads.
      EXPECT_EQ(r.err.toStdString(), ("laserpic-cli: " + QDir::toNativeSeparators(path(c.name)) +
                                      QStringLiteral(": не удалось записать: это не обычный файл\n"))
                                         .toStdString());
    }
  }
  // Afterwards nothing has been replaced. The fifo and the links remain, and /dev/null is still an
  // empty device. real.ild, written through its link, now starts with "ILDA", and to-real.ild is
  // still a link.
  EXPECT_TRUE(QFileInfo(path("pipe.fgr")).exists() && !QFileInfo(path("pipe.fgr")).isFile());
  EXPECT_TRUE(QFileInfo(path("to-pipe.ild")).isSymLink());
  EXPECT_TRUE(QFileInfo(path("to-null.fgr")).isSymLink());
  EXPECT_EQ(QFileInfo("/dev/null").size(), 0);
  EXPECT_FALSE(QFileInfo("/dev/null").isFile());
  EXPECT_TRUE(QFileInfo(path("to-real.ild")).isSymLink());
  EXPECT_EQ(fakes::readTestFile(path("real.ild")).left(4), "ILDA");
}

// For each ILDA format 0, 1, 4 and 5 the picture goes to ILDA and back and must come back byte for
// byte. That includes the 127 in the spare stretches, which the conversion from ILDA must
// therefore write.
TEST_F(CliTest, ConvertsBetweenEveryKind) {
  const QByteArray picture = linePicture();
  const QString fgr = write("line.fgr", picture);
  for (const QString format : {"0", "1", "4", "5"}) {
    SCOPED_TRACE(format.toStdString());
    ASSERT_EQ(cli({"convert", fgr, path("LINE.ILD"), "--ilda-format", format}).exitCode, 0);
    ASSERT_EQ(cli({"convert", path("LINE.ILD"), path("back.fgr")}).exitCode, 0);
    EXPECT_EQ(fakes::readTestFile(path("back.fgr")), picture);
  }
  // The ILDA frame is named after the input.
  EXPECT_EQ(fakes::readTestFile(path("LINE.ILD")).mid(8, 8), "line    ");

  // Picture to picture keeps the spare stretches.
  QByteArray spare = picture;
  // Byte 300 lies in the spare stretch between the X and Y bytes, and converting picture to
  // picture copies it.
  spare[300] = 'S';
  const QString withSpare = write("spare.fgr", spare);
  ASSERT_EQ(cli({"convert", withSpare, path("copy.fgr")}).exitCode, 0);
  EXPECT_EQ(fakes::readTestFile(path("copy.fgr")), spare);

  const QString svg = write("box.svg",
                            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                            "<rect x='2' y='2' width='6' height='6'/></svg>");
  ASSERT_EQ(cli({"convert", svg, path("box.fgr")}).exitCode, 0);
  // The SVG becomes a whole 2,048-byte picture.
  EXPECT_EQ(fakes::readTestFile(path("box.fgr")).size(), 2048);

  // A kept ILDA frame and a fitted one.
  const QString small = write("small.ild", ildaFrame(5, {fieldPoint(100, 120), fieldPoint(150, 120)}));
  ASSERT_EQ(cli({"convert", small, path("kept.fgr")}).exitCode, 0);
  ASSERT_EQ(cli({"convert", small, path("fitted.fgr"), "--fit"}).exitCode, 0);
  EXPECT_EQ(std::uint8_t(fakes::readTestFile(path("kept.fgr"))[0]), 100);
  EXPECT_EQ(std::uint8_t(fakes::readTestFile(path("fitted.fgr"))[0]), 2);
}

// A drawing far too long for 256 points is still written, exit status 0,
// with one warning line that names the input.
TEST_F(CliTest, TooComplexDrawingIsWrittenWithAWarning) {
  // 15 by 15 circles of radius 8, 225 in all and 20 apart on a 300 by 300 view. The output is
  // still a whole picture, and stderr has one warning line that starts with the input's path.
  QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 300 300'>";
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 15; ++j)
      svg += QStringLiteral("<circle cx='%1' cy='%2' r='8'/>").arg(10 + 20 * i).arg(10 + 20 * j).toUtf8();
  svg += "</svg>";
  const QString input = write("dots.svg", svg);
  const Outcome r = cli({"convert", input, path("dots.fgr")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(fakes::readTestFile(path("dots.fgr")).size(), 2048);
  EXPECT_TRUE(r.err.startsWith("laserpic-cli: предупреждение: " + QDir::toNativeSeparators(input) + ": "))
      << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("рисунок слишком сложен для 256 точек: средний шаг")) << r.err.toStdString();
  EXPECT_EQ(r.err.count('\n'), 1);
}

TEST_F(CliTest, InfoPrintsOneValuePerLine) {
  const QString fgr = write("line.fgr", linePicture());
  const Outcome r = cli({"info", fgr});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  // 255 steps of 1 along the line, and one of 255 back to the start. Y
  // counts upward, as the editor's readout: the field's 50 is 205.
  const QStringList expected = {"файл: " + QDir::toNativeSeparators(fgr),
                                "точек: 256",
                                "x: 0..255",
                                "y: 205..205",
                                "длина пути: 510.00",
                                "самый длинный шаг: 255.00",
                                ""};
  // The last element is empty because the output ends with a newline.
  EXPECT_EQ(r.out.split('\n'), expected);

  // The field's lowest Y is the top of the box.
  QByteArray slope = linePicture();
  // Stored Y now runs 20..60 (20 + i % 41). Shown as 255 minus Y, the box is 195..235: 195 comes
  // from the stored 60 and 235 from the stored 20.
  for (int i = 0; i < 256; ++i) slope[1024 + i] = char(20 + i % 41);
  const Outcome sloped = cli({"info", write("slope.fgr", slope)});
  EXPECT_TRUE(sloped.out.contains("\ny: 195..235\n")) << sloped.out.toStdString();

  // A missing input gives exit 1 and a single line.
  const Outcome missing = cli({"info", path("missing.ild")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err.count('\n'), 1);
}

// Every command that writes a file refuses to write over one of its inputs,
// by the same path or through a link: the output would be gone before, or
// while, the input is read.
TEST_F(CliTest, NoCommandWritesOverItsInput) {
  const QString fgr = write("in.fgr", linePicture());
  // A 40 by 40 white image with a black 20 by 20 square in the middle, used as the raster input
  // for trace and merge.
  QImage square(40, 40, QImage::Format_RGB32);
  square.fill(Qt::white);
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) square.setPixel(x, y, qRgb(0, 0, 0));
  ASSERT_TRUE(square.save(path("in.png")));
  const QString png = path("in.png");
  const struct {
    const char* command;
    QString input;       // the one an output may stand for
    QStringList before;  // the arguments before the output
    QStringList after;   // and after it
  } cases[] = {
      {"convert", fgr, {"convert", fgr}, {}},
      {"trace", png, {"trace", png}, {}},
      {"merge", fgr, {"merge", png, fgr}, {}},
      {"transform", fgr, {"transform", fgr}, {"--rotate", "10"}},
      {"preview", fgr, {"preview", fgr}, {}},
  };
  for (const auto& c : cases) {
    const QByteArray original = fakes::readTestFile(c.input);
    QStringList outputs;
    // Only a picture can be named as an output here, so the PNG is tried through the links alone.
    if (shapes::figureFileType(c.input) == shapes::FigureFileType::Picture) outputs << c.input;
    const QString symbolic = path(QStringLiteral("link-%1.fgr").arg(c.command));
    const QString hard = path(QStringLiteral("hard-%1.fgr").arg(c.command));
    ASSERT_TRUE(QFile::link(c.input, symbolic));
    // A hard link is the same file under another name, so comparing paths, even resolved ones,
    // cannot catch it.
    ASSERT_EQ(::link(QFile::encodeName(c.input).constData(), QFile::encodeName(hard).constData()), 0);
    outputs << symbolic << hard;
    for (const QString& output : outputs) {
      SCOPED_TRACE(std::string(c.command) + " into " + output.toStdString());
      const Outcome r = cli(c.before + QStringList{output} + c.after);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(r.err.contains(QStringLiteral("это тот же файл, что и входной"))) << r.err.toStdString();
      EXPECT_TRUE(r.err.contains(QStringLiteral("Использование: laserpic-cli ") + c.command));
      EXPECT_EQ(fakes::readTestFile(c.input), original);
    }
    // The refusal leaves the link as a link; it was not replaced by a file.
    EXPECT_TRUE(QFileInfo(symbolic).isSymLink());
  }
  // A different file is written as ever.
  EXPECT_EQ(cli({"convert", fgr, path("other.fgr")}).exitCode, 0);
}

// A line walked in unit steps and jumping back along itself: a lit green
// line on black, and the readouts the editor's view shows.
TEST_F(CliTest, PreviewDrawsTheLightAndPrintsTheReadouts) {
  const QString fgr = write("in.fgr", linePicture());
  const QString out = path("out.png");
  const Outcome r = cli({"preview", fgr, out, "--size", "256", "--exposure", "0.5"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The readouts use a decimal comma, unlike info's point. 510 over 256 steps gives a mean near 2
  // and the median step is 1. The single jump of 255 is the only step longer than two medians.
  EXPECT_EQ(r.out,
            QStringLiteral("длина пути: 510,0\nсредний шаг: 2,0\nсамый длинный шаг: 255,0 (медиана 1,0)\n"
                           "неравномерность яркости: 255,0×\nточек на месте предыдущей: 0\n"
                           "шагов длиннее двух медиан: 1\nточек в ярких пятнах: 0\n"));
  const QImage shown(out);
  ASSERT_EQ(shown.size(), QSize(256, 256));
  // Row 50 of the 256-pixel image lies on the line at field Y 50. Row 200 is far from it and must
  // be pure black.
  const QRgb line = shown.pixel(100, 50), dark = shown.pixel(100, 200);
  EXPECT_TRUE(qGreen(line) > 200 && qRed(line) < 60 && qBlue(line) < 60) << std::hex << line;
  EXPECT_EQ(dark, qRgb(0, 0, 0));

  // A failed preview writes no image.
  const Outcome missing = cli({"preview", path("missing.fgr"), path("other.png")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.startsWith("laserpic-cli: ")) << missing.err.toStdString();
  EXPECT_EQ(missing.err.count('\n'), 1);
  EXPECT_FALSE(QFile::exists(path("other.png")));
}

// An option given twice is refused by name unless its help says repeats add
// up (transform's --mirror); nothing is written or sent.
TEST_F(CliTest, OptionsGivenTwiceAreUsageErrors) {
  // Each case repeats one option, in separate or joined form, and expects exit 2 with a first line
  // naming the command and the option. The upload and program cases name a missing port, which
  // otherwise gives exit 1. So exit 2 here shows the repeat is refused before any port is opened.
  // Likewise in.png is never written in this test, so trace refuses before reading its input.
  const QString fgr = write("in.fgr", linePicture());
  const QString ild = write("in.ild", ildaFrame(5, {fieldPoint(1, 1)}));
  const QString out = path("out.fgr");
  const struct {
    QStringList args;
    const char* option;
  } cases[] = {
      {{"convert", ild, out, "--frame", "1", "--frame", "2"}, "--frame"},
      {{"convert", ild, out, "--fit", "--fit"}, "--fit"},
      {{"text", "HI", out, "--at", "10,10", "--at=20,20"}, "--at"},
      {{"text", "HI", out, "--font", "hershey:rowmans", "--font", "hershey:timesr"}, "--font"},
      {{"trace", path("in.png"), out, "--threshold", "9", "--threshold", "90"}, "--threshold"},
      {{"transform", fgr, out, "--rotate", "10", "--rotate", "20"}, "--rotate"},
      {{"transform", fgr, out, "--scale-x", "50", "--scale-x", "60"}, "--scale-x"},
      {{"transform", fgr, out, "--move=1,2", "--move", "3,4"}, "--move"},
      {{"transform", fgr, out, "--even", "--even"}, "--even"},
      {{"preview", fgr, path("out.png"), "--exposure", "1", "--exposure", "2"}, "--exposure"},
      {{"upload", fgr, "--port", "/dev/laserpic-no-such-port", "--port", "com1"}, "--port"},
      {{"upload", fgr, "--port", "/dev/laserpic-no-such-port", "--name", "a", "--name", "b"}, "--name"},
      {{"program", "1", "--port", "/dev/laserpic-no-such-port", "--port", "com2"}, "--port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Outcome r = cli(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("laserpic-cli %1: параметр %2 задан дважды\n")
                                     .arg(c.args[0], QString::fromLatin1(c.option))))
        << r.err.toStdString();
    // The output is never created.
    EXPECT_FALSE(QFile::exists(out));
  }
}

}  // namespace
