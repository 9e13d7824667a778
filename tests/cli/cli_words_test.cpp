// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include "cli/run_cli.h"
#include "shapes/outline_text.h"
#include "shapes/text.h"
#include "support/temp_files.h"

using namespace laserpic;
using namespace laserpic::clitest;

namespace {

// Saves the image into an in-memory buffer in the named format and returns whatever bytes the
// image writer produced; the result of save is not checked.
QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A disc of radius 80 in the middle of a 200 x 200 picture.
QByteArray discPng(QColor ground, QColor ink) {
  // ARGB32 keeps the alpha channel, so the transparent ground of the clear.png case reaches the
  // file as transparency rather than as a colour.
  QImage image(200, 200, QImage::Format_ARGB32);
  image.fill(ground);
  QPainter p(&image);
  // Antialiasing leaves intermediate shades along the disc's edge, so the traced outline has to
  // come through a soft boundary, and the threshold cases cut through those shades.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(100, 100), 80, 80);
  p.end();
  return encoded(image, "png");
}

// Only the header of a 30000 x 30000 bitmap; the pixels are not there.
QByteArray hugeBmpHeader() {
  // The 54 bytes are the 14-byte file header followed by the 40-byte info header; no pixel data
  // follows.
  QByteArray b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
  // The size field claims 54 + 30000 × 30000 × 3 = 2,700,000,054 bytes, which still fits in 32
  // bits, though only 54 are present.
  put32(2, 54 + 30000u * 30000u * 3u);
  put32(10, 54);
  put32(14, 40);
  // Width and height are both 30000, which makes a 900-million-pixel picture for any decoder that
  // believes the header.
  put32(18, 30000);
  put32(22, 30000);
  // One colour plane at 24 bits per pixel, the usual values for an uncompressed bitmap.
  b[26] = 1;
  b[28] = 24;
  return b;
}

// Each test gets its own temporary directory, which holds the inputs it writes and the outputs the
// tool produces.
class CliWordsTest : public ::testing::Test {
 protected:
  // The figures laserpic-cli writes are compared with the editor's, which
  // lays outline fonts out in its own process.
  static void SetUpTestSuite() { shapes::useOutlineFontsInProcess(); }

  QString write(const QString& name, const QByteArray& bytes) {
    return fakes::writeTestFile(mDir, name, bytes);
  }
  QString path(const QString& name) const { return mDir.filePath(name); }

  // The figure of a picture file the tool wrote.
  std::pair<model::PointArray, model::PointArray> figureIn(const QString& name) {
    // A picture file is expected to be 2048 bytes: the x bytes first, then the y bytes from offset
    // 1024.
    const QByteArray b = fakes::readTestFile(path(name));
    EXPECT_EQ(b.size(), 2048);
    model::PointArray x{}, y{};
    // The size guard stops the copy when the file is the wrong size, so the test gets all-zero
    // arrays and the failed expectation above rather than reads past the end.
    for (int i = 0; i < model::kPointCount && b.size() == 2048; ++i) {
      x[i] = std::uint8_t(b[i]);
      y[i] = std::uint8_t(b[1024 + i]);
    }
    return {x, y};
  }

  QTemporaryDir mDir;
};

TEST_F(CliWordsTest, TextIsWrittenAsTheFittedFigure) {
  const struct {
    QStringList args;
    QString font;
    // An empty string means stderr must stay empty; otherwise stderr must be exactly one warning
    // line that contains this text.
    const char* warning;  // part of the one warning line; empty for none
  } cases[] = {
      {{"Laser"}, shapes::kDefaultTextFont, ""},
      {{"Laser", "--font", "DejaVu Sans"}, QStringLiteral("DejaVu Sans"), ""},
      {{"ЛАЗЕР\nшоу", "--font", "DejaVu Sans"}, QStringLiteral("DejaVu Sans"), ""},
      {{"A中B", "--font", "DejaVu Sans"}, QStringLiteral("DejaVu Sans"), "«中» (U+4E2D)"},
      {{"OK", "--font=hershey:timesr"}, QStringLiteral("hershey:timesr"), ""},
      {{"A☺"}, shapes::kDefaultTextFont, "«☺» (U+263A)"},
      {{"№ 5 — 10 €"}, shapes::kDefaultTextFont, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // The first argument is the text itself, the output path follows it, and any options come
    // after.
    const Outcome r = cli(QStringList{"text", c.args[0], path("word.fgr")} << c.args.mid(1));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The first character is tested, so an empty warning string takes the branch that requires no
    // output on stderr.
    if (*c.warning) {
      EXPECT_EQ(r.err.count('\n'), 1);
      EXPECT_TRUE(r.err.startsWith("laserpic-cli: предупреждение: ")) << r.err.toStdString();
      EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.warning))) << r.err.toStdString();
    } else {
      EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    const auto [x, y] = figureIn("word.fgr");
    // The tool's points must match, byte for byte, the fitted figure the editor's own layout gives
    // for the same text and font.
    const shapes::TextFigure expected = shapes::textFigure(c.args[0], c.font);
    EXPECT_EQ(x, expected.fit.x);
    EXPECT_EQ(y, expected.fit.y);
  }
  // Several lines, as an ILDA frame.
  EXPECT_EQ(cli({"text", "ЛАЗЕР\nШОУ", path("show.ild")}).exitCode, 0);
  // The ILDA output only has to be larger than 2048 bytes, which is 256 × 8.
  EXPECT_GT(fakes::readTestFile(path("show.ild")).size(), 256 * 8);
}

TEST_F(CliWordsTest, TraceWritesTheOutlineFittedIntoTheField) {
  const struct {
    const char* name;
    QByteArray picture;
    QStringList options;
  } cases[] = {
      {"dark.png", discPng(Qt::white, Qt::black), {}},
      // A light disc on a dark ground is the disc, as "Обвести фон" sees it.
      {"light.png", discPng(Qt::black, Qt::white), {}},
      {"light.png", discPng(Qt::black, Qt::white), {"--invert"}},
      {"grey.png", discPng(QColor(40, 40, 40), QColor(200, 200, 200)), {"--threshold", "128"}},
      {"clear.png", discPng(Qt::transparent, Qt::black), {}},
      {"dark.bmp", encoded(QImage::fromData(discPng(Qt::white, Qt::black)), "bmp"), {"--threshold", "100"}},
  };
  // For every case, each written point must lie within 2 of a distance of 125.5 from the field's
  // centre (127.5, 127.5), so the disc's outline is fitted to fill the field.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = cli(QStringList{"trace", write(c.name, c.picture), path("disc.fgr")} << c.options);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const auto [x, y] = figureIn("disc.fgr");
    for (int i = 0; i < model::kPointCount; ++i)
      EXPECT_NEAR(QLineF(QPointF(127.5, 127.5), QPointF(x[i], y[i])).length(), 125.5, 2.0) << i;
  }
}

// --invert traces the light parts whatever the ground: on a light ground
// that is the ground itself, a frame round the dark disc.
TEST_F(CliWordsTest, InvertForcesTheLightPartsToBeTraced) {
  const Outcome r =
      cli({"trace", write("dark.png", discPng(Qt::white, Qt::black)), path("ground.fgr"), "--invert"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const auto [x, y] = figureIn("ground.fgr");
  // An outline fitted into the field reaches at most about 127.5 from the centre, but the corners
  // of a square frame reach about 127.5 × √2 ≈ 180, so a farthest point above 160 means the
  // ground's frame was traced.
  double farthest = 0;
  for (int i = 0; i < model::kPointCount; ++i)
    farthest = std::max(farthest, QLineF(QPointF(127.5, 127.5), QPointF(x[i], y[i])).length());
  EXPECT_GT(farthest, 160);  // the frame's corners, beyond any circle in the field
}

TEST_F(CliWordsTest, FailuresSayOneLineAndLeaveTheOutputAlone) {
  // A white disc on a white ground leaves nothing to trace.
  const QString blank = write("blank.png", discPng(Qt::white, Qt::white));
  // These bytes are a real PNG signature followed by bytes that are not valid PNG data.
  const QString damaged = write("damaged.png", "\x89PNG\r\n\x1a\nnot really");
  const QString huge = write("huge.bmp", hugeBmpHeader());
  const struct {
    QStringList args;
    QString names;  // what the line starts with, after "laserpic-cli: "
  } cases[] = {
      {{"text", ""}, "Текст пуст"},
      {{"text", "☺"}, "В шрифте"},
      {{"text", "Laser", "--font", "hershey:nope"}, "Шрифт «hershey:nope»"},
      {{"text", "Laser", "--font", "No Such Family"}, "Шрифт «No Such Family» не найден"},
      {{"text", "中", "--font", "DejaVu Sans"},
       "В шрифте «DejaVu Sans» нет ни одного знака этого текста: «中» (U+4E2D)"},
      {{"trace", path("missing.png")}, QDir::toNativeSeparators(path("missing.png")) + ": "},
      {{"trace", blank}, QDir::toNativeSeparators(blank) + ": "},
      {{"trace", damaged}, QDir::toNativeSeparators(damaged) + ": "},
      {{"trace", huge}, QDir::toNativeSeparators(huge) + ": "},
  };
  for (const auto& c : cases) {
    // Each failure runs twice, once with no output file and once with an existing one, to check
    // that a failure neither creates the output nor overwrites it.
    for (const bool outputExists : {false, true}) {
      SCOPED_TRACE((c.args.join(' ') + (outputExists ? ", output exists" : "")).toStdString());
      // Removing the file first keeps a leftover from the previous pass from counting as output.
      QFile::remove(path("out.fgr"));
      if (outputExists) write("out.fgr", "old bytes");
      QStringList args = c.args;
      // Index 2 puts the output path right after the command's first argument; for a trace case
      // that has only a picture, it goes at the end.
      args.insert(2, path("out.fgr"));
      const Outcome r = cli(args);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_TRUE(r.err.startsWith("laserpic-cli: " + c.names)) << r.err.toStdString();
      EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
      EXPECT_EQ(QFile::exists(path("out.fgr")), outputExists);
      if (outputExists) {
        EXPECT_EQ(fakes::readTestFile(path("out.fgr")), "old bytes");
      }
    }
  }
}

// Outline fonts are laid out by the decoder helper; the Hershey faces are
// the tool's own and need none.
TEST_F(CliWordsTest, OnlyOutlineFontsNeedTheHelper) {
  // This extra environment entry points the helper variable at a path that does not exist, so the
  // helper cannot be started.
  const QStringList noHelper{"LASERPIC_DECODER=" + path("no-such-helper")};
  const Outcome outline = cli({"text", "Laser", path("outline.fgr"), "--font", "DejaVu Sans"}, noHelper);
  EXPECT_EQ(outline.exitCode, 1);
  EXPECT_EQ(outline.err,
            "laserpic-cli: Не могу написать текст шрифтом «DejaVu Sans»: не запускается программа разбора "
            "картинок laserpic-decoder\n");
  EXPECT_FALSE(QFile::exists(path("outline.fgr")));
  // With the same missing helper, the default font still writes its figure, so it does not need
  // the helper.
  const Outcome single = cli({"text", "Laser", path("single.fgr")}, noHelper);
  EXPECT_EQ(single.exitCode, 0) << single.err.toStdString();
  EXPECT_TRUE(QFile::exists(path("single.fgr")));
}

TEST_F(CliWordsTest, UsageErrorsExitWith2) {
  const QString picture = write("disc.png", discPng(Qt::white, Qt::black));
  const QString out = path("out.fgr");
  const QStringList cases[] = {
      {"text"},
      {"text", "Laser"},
      {"text", "Laser", path("out.svg")},
      {"text", "Laser", out, "--font"},
      {"text", "Laser", out, "--size", "3"},
      {"trace", picture},
      {"trace", picture, path("out.png")},
      {"trace", picture, out, "--threshold", "256"},
      {"trace", picture, out, "--threshold", "-1"},
      {"trace", picture, out, "--threshold", "dark"},
      {"trace", picture, out, "--invert=yes"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Outcome r = cli(args);
    EXPECT_EQ(r.exitCode, 2);
    // The usage message names the command that was given, args[0], and it must appear for each
    // malformed line.
    EXPECT_TRUE(r.err.contains("Использование: laserpic-cli " + args[0])) << r.err.toStdString();
    // None of these cases may create the output file.
    EXPECT_FALSE(QFile::exists(out));
  }
}

}  // namespace
