// SPDX-License-Identifier: GPL-3.0-or-later
// laserpic-cli text with a height and a place, and laserpic-cli merge.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include "cli/run_cli.h"
#include "model/figure_model.h"
#include "shapes/figure_files.h"
#include "shapes/text.h"
#include "support/temp_files.h"

using namespace laserpic;
using namespace laserpic::clitest;

namespace {

// Projects p onto the line through a and b and clamps the parameter t to 0..1, so a point beyond
// either end measures to that end; a segment of zero length gets t = 0 and measures to a. Example:
// p (5, 5), a (0, 0), b (10, 0) give t = 50 / 100 = 0.5, nearest point (5, 0), distance 5; p (15,
// 0) gives t = 1.5, clamped to 1, so the distance is 5 from b.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
  const QPointF ab = b - a;
  const double len2 = QPointF::dotProduct(ab, ab);
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return QLineF(p, a + ab * t).length();
}

// Each test gets a fresh temporary folder in mDir, and write and path name files inside it, so no
// test sees another's outputs.
class CliMergeTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    return fakes::writeTestFile(mDir, name, bytes);
  }
  QString path(const QString& name) const { return mDir.filePath(name); }

  // Reads what the tool wrote with the library's own importer. A failed import is recorded as a
  // non-fatal failure carrying the importer's error, and the figure is still returned so the test
  // goes on.
  shapes::ImportedFigure figureIn(const QString& name) {
    const shapes::ImportedFigure f = shapes::importFigure(path(name));
    EXPECT_TRUE(f.ok) << f.error.toStdString();
    return f;
  }

  // How far p lies from the closed path of a figure.
  static double distanceTo(const QPointF& p, const shapes::ImportedFigure& f) {
    // Every real distance is smaller, so the first segment always replaces this start value.
    double best = 1e18;
    for (int i = 0; i < model::kPointCount; ++i) {
      // j wraps to 0 after the last point, so the segment from the last point back to the first
      // counts too: the figure is measured as a closed loop.
      const int j = (i + 1) % model::kPointCount;
      best = std::min(best, distanceToSegment(p, QPointF(f.x[i], f.y[i]), QPointF(f.x[j], f.y[j])));
    }
    return best;
  }

  // A black square on white filling the middle half of a 100 x 100 picture.
  QString squarePng(const QString& name) {
    // The square covers pixels 25..74 on both axes. The painter is ended before the image is
    // encoded, so the PNG holds the finished square.
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(25, 25, 50, 50, Qt::black);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return write(name, bytes);
  }

  QTemporaryDir mDir;
};

// Each case compares the written points exactly with shapes::textFigure for the expected placement
// and the default font. That holds the tool's reading of --height and --at to the library's
// placement, not to fixed numbers. The field's Y is 255 minus people's Y: 200 becomes 55 and 40
// becomes 215. A case without --height expects a height of 0, and one without --at expects no
// centre.
TEST_F(CliMergeTest, TextTakesAHeightAndACentre) {
  const struct {
    QStringList options;
    shapes::TextPlacement placement;
  } cases[] = {
      {{"--height", "30"}, {30, std::nullopt}},
      // Y counts upward: people's 200 is the field's 55.
      {{"--at", "60,200"}, {0, QPointF(60, 55)}},
      {{"--height=12.5", "--at=200, 40"}, {12.5, QPointF(200, 215)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.join(' ').toStdString());
    const Outcome r = cli(QStringList{"text", "HI", path("word.fgr")} << c.options);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const shapes::ImportedFigure written = figureIn("word.fgr");
    const shapes::TextFigure expected =
        shapes::textFigure(QStringLiteral("HI"), shapes::kDefaultTextFont, c.placement);
    EXPECT_EQ(written.x, expected.fit.x);
    EXPECT_EQ(written.y, expected.fit.y);
  }
  // Text at people's Y 200 stands in the upper part of the field, and info
  // reads its box back in the same terms.
  ASSERT_EQ(cli({"text", "HI", path("up.fgr"), "--height", "20", "--at", "127,200"}).exitCode, 0);
  const shapes::ImportedFigure up = figureIn("up.fgr");
  // The field's Y grows downward, so a highest field Y below 127 puts every point in the upper
  // half.
  EXPECT_LT(*std::max_element(up.y.begin(), up.y.end()), 127);
  const Outcome info = cli({"info", path("up.fgr")});
  // info prints the Y range in people's terms, and the middle of that range must come within 1 of
  // the 200 that was asked for.
  const QRegularExpressionMatch box =
      QRegularExpression(QStringLiteral("\ny: (\\d+)\\.\\.(\\d+)\n")).match(info.out);
  ASSERT_TRUE(box.hasMatch()) << info.out.toStdString();
  EXPECT_NEAR((box.captured(1).toInt() + box.captured(2).toInt()) / 2.0, 200, 1.0) << info.out.toStdString();

  // Past the field's edge: written all the same, with a warning.
  const Outcome past = cli({"text", "LASER SHOW", path("wide.fgr"), "--height", "100"});
  EXPECT_EQ(past.exitCode, 0);
  EXPECT_TRUE(past.err.contains("предупреждение: Текст не помещается в поле")) << past.err.toStdString();
  EXPECT_TRUE(QFile::exists(path("wide.fgr")));
}

// Two parts placed apart, one stored as .fgr and one as .ild, are merged into each output kind.
// Every point of each part must lie within 2.5 of the merged closed path. The check allows extra
// points in between, but a part that was moved or rescaled would fail it.
TEST_F(CliMergeTest, MergeKeepsEveryPartWhereItStands) {
  ASSERT_EQ(cli({"text", "HI", path("top.fgr"), "--height", "40", "--at", "127,200"}).exitCode, 0);
  ASSERT_EQ(cli({"text", "LO", path("bottom.ild"), "--height", "40", "--at", "127,50"}).exitCode, 0);
  const shapes::ImportedFigure top = figureIn("top.fgr");
  const shapes::ImportedFigure bottom = figureIn("bottom.ild");
  for (const char* out : {"both.fgr", "both.ild"}) {
    SCOPED_TRACE(out);
    const Outcome r = cli({"merge", path("top.fgr"), path("bottom.ild"), path(out)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A merge of parts that fit in the field writes nothing to stderr, not even a warning.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const shapes::ImportedFigure both = figureIn(out);
    for (const auto* part : {&top, &bottom})
      for (int i = 0; i < model::kPointCount; ++i)
        EXPECT_LT(distanceTo(QPointF(part->x[i], part->y[i]), both), 2.5) << i;
  }
}

TEST_F(CliMergeTest, MergeReadsDrawingsAndPictures) {
  ASSERT_EQ(cli({"text", "HI", path("small.fgr"), "--height", "20", "--at", "30,30"}).exitCode, 0);
  const shapes::ImportedFigure small = figureIn("small.fgr");
  // Both fitted into the field: the SVG square and the traced one span the
  // field's middle half.
  const QString svg = write("square.svg",
                            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                            "<rect x='25' y='25' width='50' height='50' fill='none' stroke='black'/></svg>");
  for (const QString& square : {svg, squarePng("square.png")}) {
    SCOPED_TRACE(square.toStdString());
    const Outcome r = cli({"merge", path("small.fgr"), square, path("out.fgr")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const shapes::ImportedFigure out = figureIn("out.fgr");
    for (int i = 0; i < model::kPointCount; ++i)
      EXPECT_LT(distanceTo(QPointF(small.x[i], small.y[i]), out), 2.5) << i;
    // The four corners checked lie 2 in from the field's 0..255 edges. So the square from either
    // source is expected to reach nearly the whole field, while the text's points stay where they
    // were.
    for (const QPointF corner : {QPointF(2, 2), QPointF(253, 2), QPointF(253, 253), QPointF(2, 253)})
      EXPECT_LT(distanceTo(corner, out), 3.0) << corner.x() << "," << corner.y();
  }
}

// Each case either breaks the command line or names an input that cannot be read. Breaking it
// gives exit 2: too few inputs, an SVG output, a text file as input, or --fit, which merge
// refuses. An unreadable input gives exit 1, with a message that starts with that input's native
// path. In every case out.fgr must stay as it was.
TEST_F(CliMergeTest, MergeFailuresAndWrongCommandLines) {
  ASSERT_EQ(cli({"text", "HI", path("a.fgr")}).exitCode, 0);
  const QString a = path("a.fgr");
  const QString out = path("out.fgr");
  const struct {
    QStringList args;
    int exitCode;
    QString says;  // the start of stderr
  } cases[] = {
      {{"merge"}, 2, "laserpic-cli merge: "},
      {{"merge", a, out}, 2, "laserpic-cli merge: "},
      {{"merge", a, a, path("out.svg")}, 2, "laserpic-cli merge: "},
      {{"merge", a, write("notes.txt", "x"), out}, 2, "laserpic-cli merge: "},
      {{"merge", a, a, out, "--fit"}, 2, "laserpic-cli merge: "},
      {{"merge", a, path("missing.ild"), out},
       1,
       "laserpic-cli: " + QDir::toNativeSeparators(path("missing.ild")) + ": "},
      {{"merge", write("bad.svg", "<svg"), a, out},
       1,
       "laserpic-cli: " + QDir::toNativeSeparators(path("bad.svg")) + ": "},
      {{"merge", a, write("damaged.png", "\x89PNG\r\n\x1a\nnot really"), out},
       1,
       "laserpic-cli: " + QDir::toNativeSeparators(path("damaged.png")) + ": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // out.fgr is rewritten before each case, so the last check compares against known bytes
    // whatever an earlier case did.
    write("out.fgr", "old bytes");
    const Outcome r = cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_TRUE(r.err.startsWith(c.says)) << r.err.toStdString();
    // Only usage errors print merge's usage text; read failures give just the message.
    if (c.exitCode == 2) {
      EXPECT_TRUE(r.err.contains("Использование: laserpic-cli merge ")) << r.err.toStdString();
    }
    EXPECT_EQ(fakes::readTestFile(out), "old bytes");
  }
}

// Each line must be refused with exit 2 and the text command's usage before anything is written.
// The heights refused are 0, 300, 0.0001 and a word. The places refused are one number, a Y of
// 300, a negative X, letters and three numbers.
TEST_F(CliMergeTest, TextPlacementUsageErrors) {
  const QString out = path("out.fgr");
  const QStringList cases[] = {
      {"text", "HI", out, "--height", "0"},    {"text", "HI", out, "--height", "300"},
      {"text", "HI", out, "--height", "0.0001"},  // letters that would be a dot
      {"text", "HI", out, "--height", "tall"}, {"text", "HI", out, "--at", "10"},
      {"text", "HI", out, "--at", "10,300"},   {"text", "HI", out, "--at", "-1,10"},
      {"text", "HI", out, "--at", "a,b"},      {"text", "HI", out, "--at", "1,2,3"},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Outcome r = cli(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("Использование: laserpic-cli text")) << r.err.toStdString();
    // The output is never created, not even empty.
    EXPECT_FALSE(QFile::exists(out));
  }
}

}  // namespace
