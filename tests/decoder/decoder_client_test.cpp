// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding through the helper program: the real one, and stand-ins that
// misbehave in every way the editor must survive.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "decoder/decoder_raster.h"
#include "decoder/raster_reply.h"
#include "fixtures/metafiles.h"
#include "fixtures/pictures.h"
#include "shapes/outline_text.h"
#include "shapes/svg.h"
#include "support/scoped_environment.h"
#include "support/temp_files.h"

using namespace laserpic;
using decoder::Failure;
using decoder::PictureResult;
using fakes::ScopedEnvironment;
using fixtures::encoded;
using fixtures::twoColours;

namespace {

// Each test gets its own fresh temporary directory in mDir, so the pictures and scripts one test
// writes never meet another's, and they are removed along with the fixture.
class DecoderClientTest : public ::testing::Test {
 protected:
  // Writes the bytes under the given name inside mDir and returns the path that
  // fakes::writeTestFile gives back; that path is what the decoder calls receive.
  QString write(const QString& name, const QByteArray& bytes) {
    return fakes::writeTestFile(mDir, name, bytes);
  }
  // A shell script standing in for the helper.
  QString standIn(const QString& name, const QByteArray& body) {
    // The body follows a /bin/sh line, so any shell text becomes the helper's behaviour: exec
    // replaces the shell, and $$ in a body is the shell running the script.
    const QString path = write(name, "#!/bin/sh\n" + body + "\n");
    // Read, write and execute for the owner only; without the execute bit the client could not
    // start the script as a program.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
  }
  // QTemporaryDir removes the directory and everything written into it when the fixture is
  // destroyed.
  QTemporaryDir mDir;
};

}  // namespace

TEST_F(DecoderClientTest, EveryFormatLoadsThroughTheHelper) {
  // The upper-case PIC.JPEG checks that extensions are matched without regard to case, and that
  // both jpg and jpeg are taken as JPEG.
  const struct {
    const char* name;
    QByteArray bytes;
    bool metafile;
  } cases[] = {
      {"pic.bmp", encoded(twoColours(), "bmp"), false},  {"pic.ico", encoded(twoColours(), "ico"), false},
      {"pic.jpg", encoded(twoColours(), "jpeg"), false}, {"PIC.JPEG", encoded(twoColours(), "jpeg"), false},
      {"pic.png", encoded(twoColours(), "png"), false},  {"pic.wmf", fixtures::wmfRectangle(), true},
      {"pic.emf", fixtures::emfRectangle(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 500 is the largest side asked for: a metafile is drawn so that its longer side is exactly
    // 500, while the 40 by 30 rasters come back at their own size and are not enlarged.
    const PictureResult r = decoder::decodePicture(write(c.name, c.bytes), 500);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.failure, Failure::None);
    EXPECT_TRUE(r.error.isEmpty());
    // A metafile has no pixel size of its own, so only its scale and the red at its centre are
    // checked; each raster is checked on both colour halves.
    if (c.metafile) {
      EXPECT_EQ(qMax(r.image.width(), r.image.height()), 500);
      EXPECT_TRUE(fixtures::nearlyRed(r.image.pixel(r.image.width() / 2, r.image.height() / 2)));
    } else {
      EXPECT_EQ(r.image.size(), QSize(40, 30));
      EXPECT_TRUE(fixtures::nearlyRed(r.image.pixel(5, 15)));
      EXPECT_TRUE(fixtures::nearlyBlue(r.image.pixel(35, 15)));
    }
  }
}

TEST_F(DecoderClientTest, BigPhotoLoadsScaledInBoundedMemory) {
  // Decoded in full at 4 bytes a pixel, 9000 by 6000 is 216,000,000 bytes, most of the 256 MiB of
  // memory the options below allow.
  QImage photo(9000, 6000, QImage::Format_RGB32);
  photo.fill(Qt::blue);
  // The left half is red and the right half blue, so after scaling the split at x = 4500 lands at
  // x = 512.
  QPainter(&photo).fillRect(0, 0, 4500, 6000, Qt::red);
  decoder::DecoderOptions options;
  options.memoryBytes = qint64(256) * 1024 * 1024;
  const PictureResult r = decoder::decodePicture(write("photo.jpg", encoded(photo, "jpeg")), 1024, options);
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  // With a largest side of 1024 the scale is 1024 / 9000, which turns 6000 into 682.67, returned
  // as 683; x = 200 lies in the red half and x = 800 in the blue, either side of 512.
  EXPECT_EQ(r.image.size(), QSize(1024, 683));
  EXPECT_TRUE(fixtures::nearlyRed(r.image.pixel(200, 300)));
  EXPECT_TRUE(fixtures::nearlyBlue(r.image.pixel(800, 300)));
}

// Every way a load can fail, with the reason the user reads.
TEST_F(DecoderClientTest, EveryFailureHasItsRussianReason) {
  // This is the path a script case tries to write to; the check after the loop requires the file
  // to be empty or absent.
  const QString marker = mDir.filePath("written-by-helper");
  QByteArray smashed = encoded(twoColours(), "jpeg");
  // Overwrites bytes 4 to 159 with one fixed value and leaves the first four bytes as encoded, so
  // the file keeps its opening but its contents no longer decode.
  for (int i = 4; i < 160 && i < smashed.size(); ++i) smashed[i] = char(0x5A);
  const QByteArray bmp = encoded(twoColours({200, 150}), "bmp");
  const QByteArray jpeg = encoded(twoColours({200, 150}), "jpeg");
  QByteArray cutWmf = fixtures::wmfRectangle();
  // Removing the last ten bytes means the metafile ends before its records do.
  cutWmf.chop(10);
  const QByteArray emf = fixtures::emfRectangle();
  // 17 MiB of zero bytes is turned away for its size alone, so the answer is FileTooLarge and not
  // Damaged.
  const QByteArray tooBig = QByteArray(17 * 1024 * 1024, '\0');
  // Builds a script body that prints a single failure line on standard error and exits with 1; the
  // client turns the word after "failure" into the Failure value each case expects.
  auto says = [](const char* line) {
    return QByteArray("echo 'laserpic-decoder: failure ") + line + "' >&2; exit 1";
  };

  const struct {
    const char* name;
    std::optional<QByteArray> bytes;  // none: no such file
    QByteArray standIn;               // empty: the real helper
    Failure failure;
    const char* reason;
    // Five seconds unless a case sets a deadline of its own.
    int timeoutMs = 5000;
  } cases[] = {
      {"missing.bmp", std::nullopt, {}, Failure::Missing, "файл не найден"},
      {"picture.gif",
       encoded(twoColours(), "png"),
       {},
       Failure::UnknownType,
       "картинки такого типа не открываются (подходят BMP, ICO, EMF, WMF, JPEG и PNG)"},
      {"damaged.jpg", smashed, {}, Failure::Damaged, "файл повреждён или это не картинка JPEG"},
      {"png-inside.bmp",
       encoded(twoColours(), "png"),
       {},
       Failure::Damaged,
       "файл повреждён или это не картинка BMP"},
      {"cut.wmf", cutWmf, {}, Failure::Damaged, "файл повреждён или это не картинка WMF"},
      {"header-only.emf",
       fixtures::emfHeaderOnly(),
       {},
       Failure::Damaged,
       "файл повреждён или это не картинка EMF"},
      {"truncated.bmp",
       bmp.left(bmp.size() / 2),
       {},
       Failure::Truncated,
       "файл обрезан: части картинки в нём нет"},
      {"truncated.jpg",
       jpeg.left(jpeg.size() / 2),
       {},
       Failure::Truncated,
       "файл обрезан: части картинки в нём нет"},
      {"huge.bmp",
       fixtures::bitmapClaiming(60000, 60000),
       {},
       Failure::TooLarge,
       "картинка слишком большая (60000 × 60000 точек)"},
      {"huge.emf", tooBig, {}, Failure::FileTooLarge, "файл слишком большой"},
      {"locked.emf", emf, says("cannot-open"), Failure::CannotOpen, "не могу открыть файл (нет доступа?)"},
      {"unreadable.emf", emf, says("read-error"), Failure::ReadError, "ошибка чтения файла"},
      {"greedy.emf", emf, says("no-memory"), Failure::NoMemory,
       "файл слишком сложный: разбору не хватило памяти"},
      {"hang.emf", emf, "exec sleep 30", Failure::TimedOut,
       "файл слишком сложный: разбор занял слишком много времени", 1500},
      // The helper's own timer ends it at the deadline when the client's
      // has not yet.
      {"alarm.emf", emf, "kill -ALRM $$", Failure::TimedOut,
       "файл слишком сложный: разбор занял слишком много времени"},
      // Only the processor time limit can stop this one in time.
      {"spin.emf", emf, "while :; do :; done", Failure::TimedOut,
       "файл слишком сложный: разбор занял слишком много времени", 30000},
      {"flood.emf", emf, "exec head -c 20000000 /dev/zero", Failure::OutputTooLarge,
       "файл слишком сложный: разбор дал слишком много данных"},
      {"crash.emf", emf, "kill -SEGV $$", Failure::HelperCrashed,
       "программа разбора картинок аварийно завершилась на этом файле (сигнал 11, SIGSEGV)"},
      {"garbage.emf", emf, "echo nonsense-nonsense-nonsense", Failure::BadReply,
       "программа разбора картинок дала неверный ответ"},
      {"silent.emf", emf, "exit 0", Failure::BadReply, "программа разбора картинок дала неверный ответ"},
      // A write the helper may not make fails; it does not kill the helper.
      {"writes-file.emf", emf, QByteArray("echo data > ") + marker.toUtf8() + "; exit 0", Failure::BadReply,
       "программа разбора картинок дала неверный ответ"},
      {"odd-exit.emf", emf, "echo 'something else' >&2; exit 7", Failure::HelperFailed,
       "программа разбора картинок завершилась с ошибкой (код 7)"},
      {"no-helper.emf", emf, "/no/such/helper", Failure::HelperMissing,
       "не запускается программа разбора картинок laserpic-decoder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // When bytes is empty nothing is written, so the path points into mDir at a file that does not
    // exist.
    const QString path = c.bytes ? write(c.name, *c.bytes) : mDir.filePath(c.name);
    decoder::DecoderOptions options;
    options.timeoutMs = c.timeoutMs;
    // Every case gets one second of processor time, and spin.emf is the case that actually uses it
    // up.
    options.cpuSeconds = 1;
    // A body beginning with a slash is used as the program path as it stands, which is how
    // /no/such/helper becomes a program that cannot start.
    if (c.standIn.startsWith('/'))
      options.program = QString::fromUtf8(c.standIn);
    else if (!c.standIn.isEmpty())
      options.program = standIn(QString::fromLatin1(c.name) + ".sh", c.standIn);
    // The clock is read only for spin.emf, to show that the processor limit ended it well before
    // the deadline.
    QElapsedTimer clock;
    clock.start();
    const PictureResult r = decoder::decodePicture(path, 1024, options);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.failure, c.failure);
    EXPECT_EQ(r.reason, QString::fromUtf8(c.reason)) << r.reason.toStdString();
    // The full error is three lines: a fixed first line, the file's absolute path, and the same
    // reason that r.reason holds.
    EXPECT_EQ(r.error, QStringLiteral("Не могу загрузить картинку\n") + QFileInfo(path).absoluteFilePath() +
                           QLatin1Char('\n') + QString::fromUtf8(c.reason));
    // The failures tell the other ends apart. The spin's deadline lies far
    // beyond its second of processor time, which even a busy machine gives
    // within seconds: ending before the deadline shows the limit stopped it.
    if (QByteArrayView(c.name) == "spin.emf") {
      EXPECT_LT(clock.elapsed(), c.timeoutMs);
    }
  }
  // QFile::size gives 0 both for an empty file and for a missing one, so this passes only if the
  // script's echo wrote nothing into the marker.
  EXPECT_EQ(QFile(marker).size(), 0);
}

// SVG documents and traces go through the helper as pictures do: the
// reader's own refusals come back word for word, and a helper that fails
// in any other way gives the reason a picture would.
TEST_F(DecoderClientTest, SvgAndTracesAreReadInTheHelper) {
  // A single 80 by 80 rectangle in a 100 by 100 view box gives exactly one closed stroke.
  const shapes::svg::DrawingResult square = decoder::svgDrawing(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'><rect x='10' y='10' width='80' "
      "height='80'/></svg>");
  ASSERT_TRUE(square.ok) << square.error.toStdString();
  ASSERT_EQ(square.drawing.size(), 1u);
  EXPECT_TRUE(square.drawing[0].closed);
  // An svg with no shapes is refused in the reader's own words, and not as a failure of the
  // helper.
  const shapes::svg::DrawingResult empty = decoder::svgDrawing("<svg xmlns='http://www.w3.org/2000/svg'/>");
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.error, QStringLiteral("в рисунке нет ни одной фигуры"));

  // A black disc on white is traced here and is used again as the input for the misbehaving
  // helpers below.
  QImage disc(200, 200, QImage::Format_RGB32);
  disc.fill(Qt::white);
  {
    QPainter painter(&disc);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPoint(100, 100), 60, 60);
  }
  // The empty braces pass default trace options.
  const shapes::TraceResult traced = decoder::traceDrawing(disc, {});
  ASSERT_TRUE(traced.ok) << traced.error.toStdString();
  ASSERT_FALSE(traced.drawing.empty());
  EXPECT_TRUE(traced.drawing[0].closed);
  // For black on white the threshold the tracer picks lies strictly between 0 and 255.
  EXPECT_GT(traced.threshold, 0);
  EXPECT_LT(traced.threshold, 255);
  QImage blank(50, 50, QImage::Format_RGB32);
  blank.fill(Qt::white);
  EXPECT_TRUE(decoder::traceDrawing(blank, {}).error.startsWith(QStringLiteral("Обводить нечего")));
  // 2049 pixels is past the width the tracer takes; the raster reply test below turns away the
  // same width.
  EXPECT_FALSE(decoder::traceDrawing(QImage(2049, 10, QImage::Format_RGB32), {}).ok);

  // Each misbehaving script is tried for both an svg read and a trace, and only a distinctive
  // piece of each svg reason is matched.
  const struct {
    const char* name;
    QByteArray standIn;
    const char* reason;
  } helpers[] = {
      {"crashing", "kill -SEGV $$", "аварийно завершилась"},
      {"babbling", "echo nonsense", "неверный ответ"},
      {"silent", "exit 7", "с ошибкой (код 7)"},
      {"stuck", "exec sleep 30", "слишком много времени"},
  };
  for (const auto& h : helpers) {
    SCOPED_TRACE(h.name);
    decoder::DecoderOptions options;
    options.program = standIn(QStringLiteral("%1.sh").arg(h.name), h.standIn);
    // One second, so that the stuck script is ended by the client's deadline and not left to its
    // 30-second sleep.
    options.timeoutMs = 1000;
    const shapes::svg::DrawingResult read = decoder::svgDrawing("<svg/>", options);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.error.contains(QString::fromUtf8(h.reason))) << read.error.toStdString();
    // For traces the test asks only that the error is not empty.
    const shapes::TraceResult trace = decoder::traceDrawing(disc, {}, options);
    EXPECT_FALSE(trace.ok);
    EXPECT_FALSE(trace.error.isEmpty());
  }
}

// The helper reads a document as this process does, text included: it
// starts the GUI application and opens the fonts for a document whose bytes
// may hold text, and for no other.
TEST_F(DecoderClientTest, SvgIsReadInTheHelperAsInProcess) {
  // Wraps a body in an svg root with a 400 by 100 view box.
  const auto svg = [](const QByteArray& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 100'>" + body + "</svg>";
  };
  const QByteArray square = "<rect x='10' y='10' width='80' height='80' fill='#000'/>";
  const QByteArray word = "<text x='100' y='80' font-family='DejaVu Sans' font-size='60'>Laser</text>";
  // The same document as the text case, made into a QString so that its UTF-16 code units can be
  // sent below as raw bytes.
  const QString inUtf16 = QString::fromUtf8(svg(square + word));
  // The text flag says whether letters should add strokes; the UTF-16 bytes are in the machine's
  // own byte order, as utf16() gives them.
  const struct {
    const char* name;
    QByteArray document;
    bool text;
  } cases[] = {
      {"shapes", svg(square + "<circle cx='200' cy='50' r='40'/>"), false},
      {"text", svg(square + word), true},
      {"a span",
       svg("<text x='10' y='80' font-family='DejaVu Sans' font-size='60'><tspan>ЛАЗЕР</tspan></text>"), true},
      {"UTF-16", QByteArray(reinterpret_cast<const char*>(inUtf16.utf16()), inUtf16.size() * 2), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // here reads the document in this process and there reads it through the helper; the two must
    // agree stroke by stroke.
    const shapes::svg::DrawingResult here = shapes::svg::readDrawing(c.document);
    const shapes::svg::DrawingResult there = decoder::svgDrawing(c.document);
    ASSERT_TRUE(here.ok) << here.error.toStdString();
    ASSERT_TRUE(there.ok) << there.error.toStdString();
    // The letters give outlines of their own beside the square.
    EXPECT_EQ(here.drawing.size() > 2, c.text);
    ASSERT_EQ(there.drawing.size(), here.drawing.size());
    for (size_t i = 0; i < here.drawing.size(); ++i) {
      EXPECT_EQ(there.drawing[i].points, here.drawing[i].points) << i;
      EXPECT_EQ(there.drawing[i].closed, here.drawing[i].closed) << i;
    }
  }
  // A document said to hold no text that may hold some is refused, not
  // drawn without its letters.
  QProcess helper;
  // Runs the built helper directly with the arguments svg and plain, which tell it the document
  // holds no text, and then hands it a document that does.
  helper.start(QStringLiteral(DECODER_PROGRAM), {QStringLiteral("svg"), QStringLiteral("plain")});
  ASSERT_TRUE(helper.waitForStarted());
  helper.write(svg(square + word));
  // Closing the write channel ends the helper's standard input, so it has the whole document
  // before it answers.
  helper.closeWriteChannel();
  ASSERT_TRUE(helper.waitForFinished());
  // Exit code 1 with a message on standard error, and not an empty or letterless drawing.
  EXPECT_EQ(helper.exitCode(), 1);
  EXPECT_TRUE(helper.readAllStandardError().contains(QStringLiteral("может быть текст").toUtf8()));
}

// Outline text for a program without the GUI library: the helper lays it
// out exactly as the editor does in its own process, and its refusals are
// the layout's own words.
TEST_F(DecoderClientTest, OutlineTextIsLaidOutInTheHelperAsInProcess) {
  const QString family = QStringLiteral("DejaVu Sans");
  // Latin, Cyrillic over two lines, and a Han letter both mixed with Latin and on its own; the
  // missing list must match whatever letters the font lacks.
  for (const char* text : {"Laser", "ЛАЗЕР\nшоу", "A中B", "中"}) {
    SCOPED_TRACE(text);
    const shapes::TextDrawing here = shapes::layOutOutlineText(QString::fromUtf8(text), family);
    const shapes::TextDrawing there = decoder::outlineTextDrawing(QString::fromUtf8(text), family);
    ASSERT_TRUE(there.ok) << there.error.toStdString();
    // The comparison is exact: the helper must give bit-identical cap heights and points, not
    // merely close ones.
    EXPECT_EQ(there.capHeight, here.capHeight);
    EXPECT_EQ(there.missing, here.missing);
    ASSERT_EQ(there.drawing.size(), here.drawing.size());
    for (size_t i = 0; i < here.drawing.size(); ++i) {
      EXPECT_EQ(there.drawing[i].points, here.drawing[i].points) << i;
      EXPECT_EQ(there.drawing[i].closed, here.drawing[i].closed) << i;
    }
  }

  // An empty standIn uses the real helper with its default deadline, so the first two refusals
  // come from the layout itself.
  const struct {
    const char* name;
    QString text;
    QString family;
    QByteArray standIn;  // empty for the real helper
    QString error;
  } failures[] = {
      {"unknown family", "Laser", "No Such Family", {}, "Шрифт «No Such Family» не найден"},
      {"text too long",
       QString(shapes::kMaxTextLength + 1, QLatin1Char('A')),
       family,
       {},
       "Текст длиннее 1000 знаков: 256 точек его не покажут"},
      {"crashing", "Laser", family, "kill -SEGV $$",
       "Не могу написать текст шрифтом «DejaVu Sans»: программа разбора картинок аварийно завершилась на "
       "этом "
       "файле (сигнал 11, SIGSEGV)"},
      {"babbling", "Laser", family, "echo nonsense",
       "Не могу написать текст шрифтом «DejaVu Sans»: программа разбора картинок дала неверный ответ"},
      {"stuck", "Laser", family, "exec sleep 30",
       "Текст шрифтом «DejaVu Sans» слишком сложный: программа разбора с ним не справилась"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    decoder::DecoderOptions options;
    if (!f.standIn.isEmpty()) {
      // Spaces in the case name become dashes in the script's file name.
      options.program =
          standIn(QStringLiteral("%1.sh").arg(QString::fromLatin1(f.name).replace(' ', '-')), f.standIn);
      // The deadline is shortened only for scripts, so the stuck one is ended after one second.
      options.timeoutMs = 1000;
    }
    const shapes::TextDrawing d = decoder::outlineTextDrawing(f.text, f.family, options);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, f.error);
  }
}

TEST_F(DecoderClientTest, ComplexJpegIsStoppedForTime) {
  // Decoding this takes many seconds: one scan of a 3000 by 3000 picture,
  // repeated 2000 times, in 120 KB.
  const QString path = write("complex.jpg", fixtures::jpegWithRepeatedScan(3000, 2000));
  decoder::DecoderOptions options;
  options.timeoutMs = 1500;
  // Out of reach, so that only the deadline can end the decoding early.
  options.cpuSeconds = 600;
  const PictureResult r = decoder::decodePicture(path, 1024, options);
  // TimedOut here can only come from the client's 1.5-second deadline, because 600 seconds of
  // processor time is never reached.
  EXPECT_EQ(r.failure, Failure::TimedOut) << r.error.toStdString();
}

#if defined(__SANITIZE_ADDRESS__)
// GCC marks an AddressSanitizer build with __SANITIZE_ADDRESS__, while Clang reports it through
// __has_feature.
#define UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// __has_feature is tested in a nested #if of its own, because a preprocessor without it could not
// read the call inside the same expression that checks whether it exists.
#define UNDER_ASAN 1
#endif
#endif

TEST_F(DecoderClientTest, HelperWithoutMemoryFailsCleanly) {
#ifdef UNDER_ASAN
  GTEST_SKIP() << "no address space limit under AddressSanitizer";
#endif
  decoder::DecoderOptions options;
  // 8 MiB is too little for the helper; the test asks only that the load fails with some reason,
  // not with which one.
  options.memoryBytes = 8 * 1024 * 1024;
  const PictureResult r = decoder::decodePicture(write("a.wmf", fixtures::wmfRectangle()), 1024, options);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.reason.isEmpty());
}

// fontconfig rewrites a cache it finds out of date or missing. The helper
// may not write files, and must decode all the same, leaving nothing behind.
TEST_F(DecoderClientTest, StaleOrMissingFontCacheDoesNotStopMetafiles) {
  // Looks for fc-cache on PATH; an empty result means it is not installed.
  const QString fcCache = QStandardPaths::findExecutable(QStringLiteral("fc-cache"));
  ASSERT_FALSE(fcCache.isEmpty()) << "fc-cache (Debian package fontconfig) is needed";
  const QString fonts = mDir.filePath("fonts");
  const QString cache = mDir.filePath("cache");
  ASSERT_TRUE(QDir().mkpath(fonts) && QDir().mkpath(cache));
  // A single font in a folder of its own, so the fontconfig cache covers only this folder.
  ASSERT_TRUE(
      QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), fonts + "/f.ttf"));
  // A fontconfig file naming only that folder for fonts and mDir/cache for caches, so any cache
  // write lands where the test can look.
  const QString config = write("fonts.conf", QStringLiteral("<?xml version=\"1.0\"?><fontconfig><dir>%1</dir>"
                                                            "<cachedir>%2</cachedir></fontconfig>")
                                                 .arg(fonts, cache)
                                                 .toUtf8());
  // FONTCONFIG_FILE points to that file for as long as fontConfig stays in scope.
  ScopedEnvironment fontConfig("FONTCONFIG_FILE", config.toLocal8Bit());
  const QString emf = write("logo.emf", fixtures::emfRectangle());
  const QString wmf = write("plan.wmf", fixtures::wmfRectangle());
  // Lists files in the cache folder with TMP in their names, the form fontconfig's temporary cache
  // files take; none may be left after a decode.
  auto leftovers = [&] { return QDir(cache).entryList({QStringLiteral("*TMP*")}, QDir::Files); };

  // The missing case has to run first, while the cache folder is still empty; the stale case then
  // builds a cache and makes it out of date.
  for (const char* state : {"missing", "stale"}) {
    SCOPED_TRACE(state);
    if (QByteArray(state) == "stale") {
      // fc-cache writes a fresh cache for the font folder, and the next line checks that it did.
      ASSERT_EQ(QProcess::execute(fcCache, {fonts}), 0);
      ASSERT_FALSE(QDir(cache).isEmpty());
      // Any other time on the folder than the cache recorded makes it stale.
      ASSERT_EQ(QProcess::execute(QStringLiteral("touch"),
                                  {QStringLiteral("-d"), QStringLiteral("2001-01-01"), fonts}),
                0);
    }
    for (const QString& path : {emf, wmf}) {
      // Default options, so the real helper decodes each metafile with a largest side of 200.
      const PictureResult r = decoder::decodePicture(path, 200);
      EXPECT_TRUE(r.ok()) << r.error.toStdString();
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
  }
}

TEST_F(DecoderClientTest, HelperIsFoundInTheBuildTreeAndInAnInstalledTree) {
  const QString picture = write("pic.png", encoded(twoColours(), "png"));
  // DECODER_PROBE is a built program that decodes the path it is given and prints either the size
  // or the reason; copies of it in different layouts show how the helper is found from where the
  // caller sits.
  const QString probe = QStringLiteral(DECODER_PROBE);
  const QString helper = QStringLiteral(DECODER_PROGRAM);
  // Each case places the probe as an installed tree or a build tree would, with the helper under
  // libexec, beside it, or nowhere.
  const struct {
    const char* layout;
    const char* probeAt;
    const char* helperAt;  // null: no helper anywhere
    const char* expected;
  } cases[] = {
      {"installed", "prefix/bin/probe", "prefix/libexec/laserpic/laserpic-decoder", "40x30"},
      {"build tree", "build/probe", "build/laserpic-decoder", "40x30"},
      {"without helper", "alone/bin/probe", nullptr,
       "не запускается программа разбора картинок laserpic-decoder"},
  };
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Removing kDecoderEnvironment from the probe's environment means the layout alone decides where
  // the helper is found.
  environment.remove(QString::fromLatin1(decoder::kDecoderEnvironment));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    // Every layout gets its own subfolder of mDir, so copies from one case never help another.
    const QString probeCopy = mDir.filePath(c.probeAt);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(probeCopy).path()));
    ASSERT_TRUE(QFile::copy(probe, probeCopy));
    if (c.helperAt) {
      const QString helperCopy = mDir.filePath(c.helperAt);
      ASSERT_TRUE(QDir().mkpath(QFileInfo(helperCopy).path()));
      ASSERT_TRUE(QFile::copy(helper, helperCopy));
    }
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(probeCopy, {picture});
    ASSERT_TRUE(run.waitForFinished(30000));
    // trimmed drops the whitespace around the probe's output before comparing.
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()).trimmed(), QString::fromUtf8(c.expected));
  }
}

// laserpic-cli's trace: one run that decodes and traces gives what a decode
// and a trace of the raster give, and the reasons of either.
TEST_F(DecoderClientTest, PictureFileIsDecodedAndTracedInOneRun) {
  // An antialiased black ellipse on a transparent background; opaque, below, is the same ellipse
  // drawn over white.
  QImage disc(300, 200, QImage::Format_ARGB32);
  disc.fill(Qt::transparent);
  {
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPoint(150, 100), 70, 60);
  }
  QImage opaque(disc.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  // drawImage composites the disc over white, so opaque has no transparency and its edges are
  // grey.
  QPainter(&opaque).drawImage(0, 0, disc);
  const struct {
    const char* name;
    QByteArray bytes;
    shapes::TraceOptions options;
  } cases[] = {
      {"disc.png", encoded(opaque, "png"), shapes::pictureTraceOptions()},
      {"clear.png", encoded(disc, "png"), shapes::pictureTraceOptions()},
      {"light.png", encoded(opaque, "png"), shapes::pictureTraceOptions(128, true)},
      {"disc.bmp", encoded(opaque, "bmp"), {}},
      {"disc.jpg", encoded(opaque, "jpeg"), shapes::pictureTraceOptions()},
      {"rectangle.emf", fixtures::emfRectangle(), shapes::pictureTraceOptions()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = write(c.name, c.bytes);
    // once decodes and traces in a single helper run; twice decodes at kTraceLargestSide and then
    // traces that raster. The threshold, the inversion and every point must match.
    const shapes::TraceResult once = decoder::traceFileDrawing(path, c.options);
    const PictureResult picture = decoder::decodePicture(path, shapes::kTraceLargestSide);
    ASSERT_TRUE(picture.ok()) << picture.error.toStdString();
    const shapes::TraceResult twice = decoder::traceDrawing(picture.image, c.options);
    ASSERT_TRUE(once.ok) << once.error.toStdString();
    ASSERT_TRUE(twice.ok) << twice.error.toStdString();
    EXPECT_EQ(once.threshold, twice.threshold);
    EXPECT_EQ(once.inverted, twice.inverted);
    ASSERT_EQ(once.drawing.size(), twice.drawing.size());
    for (size_t i = 0; i < once.drawing.size(); ++i)
      EXPECT_EQ(once.drawing[i].points, twice.drawing[i].points);
  }

  // A picture of one colour throughout, which leaves nothing to trace.
  QImage white(50, 50, QImage::Format_RGB32);
  white.fill(Qt::white);
  const struct {
    const char* name;
    std::optional<QByteArray> bytes;  // none: no such file
    QByteArray standIn;               // empty: the real helper
    const char* message;  // a sentence of its own, as the window shows it
  } failures[] = {
      {"missing.png", std::nullopt, {}, "Файл не найден"},
      {"picture.gif",
       encoded(opaque, "png"),
       {},
       "Картинки такого типа не открываются (подходят BMP, ICO, EMF, WMF, JPEG и PNG)"},
      {"damaged.png",
       QByteArray("\x89PNG\r\n\x1a\nnot really"),
       {},
       "Файл повреждён или это не картинка PNG"},
      {"huge.bmp",
       fixtures::bitmapClaiming(60000, 60000),
       {},
       "Картинка слишком большая (60000 × 60000 точек)"},
      {"white.png", encoded(white, "png"), {}, "Обводить нечего: картинка вся одного цвета"},
      // Cut short: refused, never traced as far as the bytes go.
      {"cut.png", encoded(opaque, "png").left(300), {}, "Файл повреждён или это не картинка PNG"},
      {"cut.jpg",
       encoded(opaque, "jpeg").chopped(int(encoded(opaque, "jpeg").size() / 2)),
       {},
       "Файл обрезан: части картинки в нём нет"},
      {"cut-1-bit.png",
       encoded(opaque.convertToFormat(QImage::Format_Mono), "png").left(150),
       {},
       "Файл повреждён или это не картинка PNG"},
      {"damaged.jpg",
       QByteArray("\xff\xd8\xff\xdb\x00\x04\x00\x00\xff\xd9", 10),
       {},
       "Файл повреждён или это не картинка JPEG"},
      {"crash.png", encoded(opaque, "png"), "kill -SEGV $$",
       "Программа разбора картинок аварийно завершилась на этом файле (сигнал 11, SIGSEGV)"},
      {"stuck.png", encoded(opaque, "png"), "exec sleep 30",
       "Картинка слишком сложная: обводка заняла слишком много времени"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    // Every failure is traced with pictureTraceOptions() and a one-second deadline, so stuck.png
    // ends quickly.
    const QString path = f.bytes ? write(f.name, *f.bytes) : mDir.filePath(f.name);
    decoder::DecoderOptions options;
    options.timeoutMs = 1000;
    if (!f.standIn.isEmpty()) options.program = standIn(QString::fromLatin1(f.name) + ".sh", f.standIn);
    const shapes::TraceResult r = decoder::traceFileDrawing(path, shapes::pictureTraceOptions(), options);
    EXPECT_FALSE(r.ok);
    // These messages start with a capital letter, unlike the lower-case reasons that decodePicture
    // gives.
    EXPECT_EQ(r.error, QString::fromUtf8(f.message)) << r.error.toStdString();
  }
}

// A 1-bit picture larger than the tracer reads is averaged by blocks and
// thresholded, never spread into colour and dithered back: a rectangle at
// no whole traced pixel comes back with straight sides.
TEST_F(DecoderClientTest, OneBitPictureTracesWithStraightEdges) {
  // With about 1.47 picture pixels to each traced pixel, the left side at 701 falls near 476.9
  // traced pixels, not on a whole one.
  const QRect ink(701, 503, 1600, 1001);
  QImage page(3001, 2003, QImage::Format_Mono);
  // Colour index 0 is white and 1 is black: fill(0) makes the page white, and setPixel with 1 inks
  // the rectangle.
  page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  page.fill(0);
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left(); x <= ink.right(); ++x) page.setPixel(x, y, 1);
  for (const char* format : {"png", "bmp"}) {
    SCOPED_TRACE(format);
    const QString path = write(QStringLiteral("page.") + QLatin1String(format), encoded(page, format));
    const shapes::TraceResult r = decoder::traceFileDrawing(path, shapes::pictureTraceOptions());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // One stroke, the outline of the rectangle and nothing else.
    ASSERT_EQ(r.drawing.size(), 1u);
    // Every point on a side, each side at one place: one traced pixel is
    // about 1.47 of the picture's, so a side may move by that much.
    std::vector<double> left, right, top, bottom;
    // A QRectF of the same numbers ends at 2301 and 1504, the outer edges of the last inked
    // pixels, where the traced outline belongs.
    const QRectF edges(ink.left(), ink.top(), ink.width(), ink.height());
    for (const QPointF& p : r.drawing[0].points) {
      const double dl = std::abs(p.x() - edges.left()), dr = std::abs(p.x() - edges.right());
      const double dt = std::abs(p.y() - edges.top()), db = std::abs(p.y() - edges.bottom());
      // Each point is filed under the side it lies nearest; a point equally near two sides, such
      // as a corner, goes into both lists.
      const double nearest = std::min({dl, dr, dt, db});
      // 1.5 allows for one traced pixel of displacement, about 1.47 picture pixels.
      ASSERT_LT(nearest, 1.5) << p.x() << ", " << p.y();
      if (nearest == dl) left.push_back(p.x());
      if (nearest == dr) right.push_back(p.x());
      if (nearest == dt) top.push_back(p.y());
      if (nearest == db) bottom.push_back(p.y());
    }
    for (const std::vector<double>* side : {&left, &right, &top, &bottom}) {
      ASSERT_FALSE(side->empty());
      // All the values for one side must be equal, so a side that wanders even slightly fails
      // here.
      EXPECT_NEAR(*std::min_element(side->begin(), side->end()),
                  *std::max_element(side->begin(), side->end()), 1e-6);
    }
  }
}

TEST_F(DecoderClientTest, CancelledJobStopsTheHelperAtOnce) {
  decoder::DecoderOptions options;
  // sleep 600 keeps the helper running for ten minutes unless something ends it.
  options.program = standIn("sleeper.sh", "exec sleep 600");
  const QString path = write("a.emf", fixtures::emfRectangle());
  QElapsedTimer clock;
  clock.start();
  {
    // Destroyed right after start without being cancelled; the time check at the end requires its
    // destructor to end the helper, not wait for it.
    decoder::PictureDecodeJob deleted(path, 100, options);
    deleted.start();
  }
  decoder::PictureDecodeJob cancelled(path, 100, options);
  bool reported = false;
  // A finished signal from either job sets reported.
  QObject::connect(&cancelled, &decoder::PictureDecodeJob::finished, [&] { reported = true; });
  cancelled.start();
  cancelled.cancel();
  // A job that failed before any helper ran keeps quiet once cancelled too.
  decoder::PictureDecodeJob early(mDir.filePath("missing.bmp"), 100, options);
  QObject::connect(&early, &decoder::PictureDecodeJob::finished, [&] { reported = true; });
  early.start();
  early.cancel();
  // Delivers any queued signal, so a finished signal posted after cancel would be caught here.
  QCoreApplication::processEvents();
  EXPECT_FALSE(reported);
  // A cancelled job does not count as finished.
  EXPECT_FALSE(cancelled.isFinished());
  // Waiting for either helper would take the sleeper's ten minutes; one is
  // room enough for process starts on a busy machine.
  EXPECT_LT(clock.elapsed(), 60000);
}

TEST(DecoderReply, RasterRoundTripAndDamagedReplies) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(qRgba(10, 20, 30, 255));
  image.setPixel(2, 1, qRgba(200, 100, 50, 255));
  const QByteArray reply = decoder::encodeRasterReply(image);
  EXPECT_EQ(decoder::decodeRasterReply(reply), image);
  EXPECT_TRUE(decoder::decodeRasterReply(reply, 2).isNull());  // wider than asked for

  QByteArray wrongSize = reply;
  // The byte after the magic is the low byte of the width, so 3 becomes 4 and the pixel data no
  // longer fits the size.
  wrongSize[decoder::kRasterMagicSize] = char(4);
  QByteArray tooWide = reply;
  tooWide.replace(decoder::kRasterMagicSize, 4, QByteArray("\x01\x08\0\0", 4));  // 2049
  QByteArray zero = reply;
  // The four bytes after the width hold the height, set here to 0.
  zero.replace(decoder::kRasterMagicSize + 4, 4, QByteArray(4, '\0'));
  const QByteArray bad[] = {reply.left(reply.size() - 1), reply + "x",   wrongSize, tooWide, zero,
                            "XXRASTER" + reply.mid(8),    reply.left(10)};
  for (const QByteArray& b : bad) EXPECT_TRUE(decoder::decodeRasterReply(b).isNull());
}

TEST(DecoderReply, DrawingRoundTripAndDamagedReplies) {
  const shapes::Stroke triangle{{{0, 0}, {10.5, -2}, {5, 8.25}}, true};
  const shapes::Stroke line{{{1, 1}, {2, 3}}, false};
  // Three strokes, the last with no points, plus threshold 117 and the inverted flag set.
  const decoder::DrawingReply drawing{{triangle, line, shapes::Stroke{}}, 117, true};
  const QByteArray reply = decoder::encodeDrawingReply(drawing);
  const auto back = decoder::decodeDrawingReply(reply);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->threshold, 117);
  EXPECT_TRUE(back->inverted);
  ASSERT_EQ(back->drawing.size(), 3u);
  EXPECT_EQ(back->drawing[0].points, triangle.points);
  EXPECT_TRUE(back->drawing[0].closed);
  EXPECT_EQ(back->drawing[1].points, line.points);
  EXPECT_FALSE(back->drawing[1].closed);
  // An empty stroke survives the round trip as a stroke with no points.
  EXPECT_TRUE(back->drawing[2].points.empty());

  // Writes value as four little-endian bytes at offset at in a copy of the reply, forging a single
  // field.
  const auto patched = [&](qsizetype at, quint32 value) {
    QByteArray b = reply;
    for (int i = 0; i < 4; ++i) b[at + i] = char((value >> (8 * i)) & 0xFF);
    return b;
  };
  // A drawing with one point far out.
  const auto farOut = [](double x, double y) {
    // A single open stroke of two points, with threshold 0 and no inversion.
    return decoder::encodeDrawingReply({{shapes::Stroke{{{0, 0}, {x, y}}, false}}, 0, false});
  };
  // After the magic come the threshold, the inverted flag and the stroke count, 4 bytes each, then
  // the first stroke's point count and closed flag, so its first coordinate starts at header + 20.
  const qsizetype header = decoder::kDrawingMagicSize;
  QByteArray notANumber = reply;
  // Overwrites the eight bytes of the first point's x.
  notANumber.replace(header + 20, 8, QByteArray("\0\0\0\0\0\0\xf8\x7f", 8));
  // Each of these must be refused as a whole: cut short, padded, wrong magic, counts beyond the
  // data, flags other than 0 or 1, or a coordinate out of range.
  const QByteArray bad[] = {
      reply.left(reply.size() - 1),
      reply + "x",
      "XXDRAWNG" + reply.mid(8),
      reply.left(10),
      patched(header, 256),    // threshold beyond 255
      patched(header + 4, 2),  // a flag that is neither 0 nor 1
      patched(header + 8, 4),  // more strokes than there are
      patched(header + 8, 0xFFFFFFFF),
      patched(header + 12, 0x10000000),  // more points than there are
      patched(header + 16, 5),           // a closed flag that is neither 0 nor 1
      notANumber,
      farOut(1e308, 0),
      farOut(0, -1e308),
      farOut(0, 1.01e9),
  };
  for (const QByteArray& b : bad)
    EXPECT_FALSE(decoder::decodeDrawingReply(b).has_value()) << b.toHex().left(80).constData();
  // Coordinates of magnitude 1e9 are accepted while 1.01e9 is not, so the accepted range ends
  // somewhere between the two.
  EXPECT_TRUE(decoder::decodeDrawingReply(farOut(-1e9, 1e9)).has_value());
}

TEST(DecoderReply, TextRoundTripAndDamagedReplies) {
  const shapes::Stroke ring{{{0, 0}, {10.5, -2}, {5, 8.25}}, true};
  // One closed stroke, a cap height of 72.5 and the names of two missing letters.
  const decoder::TextReply text{{ring}, 72.5, {QStringLiteral("«中» (U+4E2D)"), QStringLiteral("U+0007")}};
  const auto back = decoder::decodeTextReply(decoder::encodeTextReply(text));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->capHeight, 72.5);
  EXPECT_EQ(back->missing, text.missing);
  ASSERT_EQ(back->drawing.size(), 1u);
  EXPECT_EQ(back->drawing[0].points, ring.points);
  EXPECT_TRUE(back->drawing[0].closed);
  // A default, empty text reply also survives the round trip.
  EXPECT_TRUE(decoder::decodeTextReply(decoder::encodeTextReply({})).has_value());

  // A reply put together by hand: the capital's height, the names as they
  // are sent (the count given apart, so that it can lie), the drawing.
  const auto made = [](double capHeight, const QList<QByteArray>& names, qsizetype count,
                       const QByteArray& drawing) {
    // The layout as built here: magic, then the cap height as the 8 little-endian bytes of the
    // double, the name count, each name as a 4-byte length followed by its UTF-8 bytes, and
    // finally a drawing reply.
    QByteArray b(decoder::kTextMagic, decoder::kTextMagicSize);
    char bytes[8];
    qToLittleEndian<quint64>(std::bit_cast<quint64>(capHeight), bytes);
    b.append(bytes, 8);
    qToLittleEndian<quint32>(quint32(count), bytes);
    b.append(bytes, 4);
    for (const QByteArray& name : names) {
      qToLittleEndian<quint32>(quint32(name.size()), bytes);
      b.append(bytes, 4).append(name);
    }
    return b + drawing;
  };
  // A drawing with threshold 0 and no inversion, the only kind the good reply below carries.
  const QByteArray drawing = decoder::encodeDrawingReply({{ring}, 0, false});
  const QByteArray han = QStringLiteral("«中» (U+4E2D)").toUtf8();
  // A reply that must be accepted, so that each bad case differs from it in a single respect.
  const QByteArray good = made(72.5, {han}, 1, drawing);
  ASSERT_TRUE(decoder::decodeTextReply(good).has_value());
  // header only keeps the magic and 4 of the 8 height bytes; in the name-longer case, magic + 16
  // covers the height, the count and the name's length, and 3 more bytes fall short of the name;
  // han.left(1) is the first of the two UTF-8 bytes of the opening quote.
  const struct {
    const char* name;
    QByteArray reply;
  } bad[] = {
      {"cut short", good.left(good.size() - 1)},
      {"trailing byte", good + "x"},
      {"other magic", decoder::encodeDrawingReply({{ring}, 0, false})},
      {"header only", good.left(decoder::kTextMagicSize + 4)},
      {"height not a number", made(std::nan(""), {han}, 1, drawing)},
      {"height below 0", made(-1, {han}, 1, drawing)},
      {"height far out", made(2e9, {han}, 1, drawing)},
      {"more names than sent", made(72.5, {han}, 2, drawing)},
      {"more names than a text has", made(72.5, {}, shapes::kMaxTextLength + 1, drawing)},
      {"empty name", made(72.5, {""}, 1, drawing)},
      {"name too long", made(72.5, {QByteArray(decoder::kMostNameBytes + 1, 'A')}, 1, drawing)},
      {"name longer than the reply", made(72.5, {han}, 1, {}).left(decoder::kTextMagicSize + 16 + 3)},
      {"name not UTF-8", made(72.5, {"\xff (U+00FF)"}, 1, drawing)},
      {"name cut inside a letter", made(72.5, {han.left(1)}, 1, drawing)},
      {"other words", made(72.5, {"see U+4E2D"}, 1, drawing)},
      {"name with a byte-order mark", made(72.5, {"\xef\xbb\xbf" + han}, 1, drawing)},
      {"a trace's threshold", made(72.5, {han}, 1, decoder::encodeDrawingReply({{ring}, 9, false}))},
      {"no drawing", made(72.5, {han}, 1, {})},
      {"coordinate far out",
       made(72.5, {han}, 1,
            decoder::encodeDrawingReply({{shapes::Stroke{{{0, 0}, {0, 2e9}}, false}}, 0, false}))},
  };
  for (const auto& b : bad) EXPECT_FALSE(decoder::decodeTextReply(b.reply).has_value()) << b.name;
}

TEST(DecoderReply, FailureLines) {
  const struct {
    QByteArray standardError;
    Failure failure;
    QSize size;
  } cases[] = {
      {decoder::encodeFailureLine(Failure::TooLarge, {60000, 70000}), Failure::TooLarge, {60000, 70000}},
      {"library noise\n" + decoder::encodeFailureLine(Failure::Truncated) + "more noise",
       Failure::Truncated,
       {}},
      {decoder::encodeFailureLine(Failure::Damaged) + decoder::encodeFailureLine(Failure::NoMemory),
       Failure::NoMemory,
       {}},
      {"laserpic-decoder: failure too-large -5 x", Failure::TooLarge, {}},
      // Words that quote a failure line are words all the same.
      {decoder::encodeRefusalLine(QStringLiteral("«laserpic-decoder: failure too-large 5 5»")),
       Failure::Refused,
       {}},
      {"noise\n" + decoder::encodeRefusalLine(QStringLiteral("в рисунке нет\nни одной фигуры")),
       Failure::Refused,
       {}},
      {"laserpic-decoder: failure timed-out", Failure::None, {}},  // not the helper's to say
      {"laserpic-decoder: failure", Failure::None, {}},
      {"", Failure::None, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.standardError.toStdString());
    // parseFailureLine finds failure and refusal lines anywhere in standard error and ignores the
    // text around them; when two appear it takes the later one, and a size that does not parse is
    // left empty while the failure is kept.
    const decoder::HelperFailure parsed = decoder::parseFailureLine(c.standardError);
    EXPECT_EQ(parsed.failure, c.failure);
    EXPECT_EQ(parsed.size, c.size);
  }
  // A refusal carries the reader's words, on one line.
  EXPECT_EQ(
      decoder::parseFailureLine(decoder::encodeRefusalLine(QStringLiteral("в рисунке нет\nни одной фигуры")))
          .words,
      QStringLiteral("в рисунке нет ни одной фигуры"));
  // Nothing encodes TimedOut, just as the parser ignores a timed-out line: the client alone
  // decides that a helper ran out of time.
  EXPECT_TRUE(decoder::encodeFailureLine(Failure::TimedOut).isEmpty());
}
