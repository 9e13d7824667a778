// SPDX-License-Identifier: GPL-3.0-or-later
#include "shapes/ilda.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "shapes/fitter.h"

#include "shapes/ilda_fixtures.h"

using namespace laserpic;
using namespace laserpic::shapestest;
using shapes::ilda::FrameResult;
using shapes::ilda::readFrame;
using shapes::ilda::writeFigure;

namespace {

std::vector<QPointF> pointsOf(const shapes::Stroke& s) { return s.points; }

// A figure with every coordinate from 0 to 255 on both axes, so that the
// clamped ends take part in a round trip.
void diagonal(model::PointArray& x, model::PointArray& y) {
  for (int i = 0; i < model::kPointCount; ++i) {
    x[i] = std::uint8_t(i);
    y[i] = std::uint8_t(255 - (i * 7) % 256);
  }
}

int u16(const QByteArray& b, int at) { return (std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]); }

TEST(IldaRead, EachFrameFormatMapsIntoTheField) {
  // X right and Y up, 256 units to a field unit; Z is ignored. Every record
  // is lit, so the frame is one loop.
  const std::vector<IldaPoint> points = {
      {0, 0}, {256 * 10, 256 * 20}, {-256 * 100, -256 * 50}, {-32768, 32767}};
  const std::vector<QPointF> field = {{127, 127}, {137, 107}, {27, 177}, {-1, 127 - 32767 / 256.0}};
  for (const int format : {0, 1, 4, 5}) {
    SCOPED_TRACE(format);
    const FrameResult r = readFrame(ildaFrame(format, points) + ildaEnd(), 1);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.frameCount, 1);
    ASSERT_EQ(r.drawing.size(), 1u);
    EXPECT_TRUE(r.drawing[0].closed);
    EXPECT_EQ(pointsOf(r.drawing[0]), field);
    EXPECT_FALSE(r.exact);
  }
}

TEST(IldaRead, SectionsPalettesAndTheEnd) {
  // palette, frame 1, palette, frame 2, end, then bytes that are no section.
  const QByteArray file = ildaPalette(64) + ildaFrame(1, {fieldPoint(10, 10)}) + ildaPalette(3) +
                          ildaFrame(4, {fieldPoint(20, 30), fieldPoint(40, 30)}) + ildaEnd() +
                          "garbage after the end";
  const FrameResult first = readFrame(file, 1);
  ASSERT_TRUE(first.ok) << first.error.toStdString();
  EXPECT_EQ(first.frameCount, 2);
  EXPECT_EQ(pointsOf(first.drawing.at(0)), std::vector<QPointF>{QPointF(10, 10)});

  const FrameResult second = readFrame(file, 2);
  ASSERT_TRUE(second.ok) << second.error.toStdString();
  EXPECT_EQ(pointsOf(second.drawing.at(0)), (std::vector<QPointF>{{20, 30}, {40, 30}}));

  // A file without the end section ends with its last section.
  EXPECT_TRUE(readFrame(ildaFrame(5, {fieldPoint(1, 1)}), 1).ok);
}

// How a record of a test frame is drawn to.
enum class Beam { Lit, Dark };

struct Expected {
  std::vector<QPointF> points;
  bool closed = false;
};

// Frames as a player draws them: the beam goes to each record with that
// record's own status, and from the last record back to the first with the
// first one's. Each case runs in every frame format, dark once by the status
// bit and once by a black colour.
TEST(IldaRead, TheBeamGoesToEachRecordWithItsOwnStatus) {
  struct Record {
    int x, y;
    Beam beam;
  };
  constexpr Beam L = Beam::Lit, D = Beam::Dark;
  const struct {
    const char* name;
    std::vector<Record> records;
    std::vector<Expected> strokes;
  } cases[] = {
      {"a dark record starts the stroke that follows",
       {{200, 200, D}, {200, 70, L}, {60, 70, L}, {60, 200, L}},
       {{{{200, 200}, {200, 70}, {60, 70}, {60, 200}}}}},
      {"dark at one place, lit at another is a line",
       {{40, 127, D}, {215, 127, L}},
       {{{{40, 127}, {215, 127}}}}},
      {"a dark record ends a stroke",
       {{10, 10, D}, {20, 10, L}, {30, 10, L}, {50, 50, D}, {60, 50, L}, {90, 90, D}},
       {{{{10, 10}, {20, 10}, {30, 10}}}, {{{50, 50}, {60, 50}}}}},
      {"a stroke back to its start is a loop",
       {{50, 50, D}, {60, 50, L}, {60, 60, L}, {50, 50, L}},
       {{{{50, 50}, {60, 50}, {60, 60}}, true}}},
      {"dwelling draws nothing more",
       {{10, 10, D}, {20, 20, D}, {20, 20, L}, {20, 20, L}, {30, 20, L}, {30, 20, L}},
       {{{{20, 20}, {30, 20}}}}},
      {"lit where the beam already is: a spot", {{80, 80, D}, {80, 80, L}}, {{{{80, 80}}}}},
      {"a single lit record is a spot", {{80, 80, L}}, {{{{80, 80}}}}},
      {"all lit is one loop",
       {{10, 10, L}, {100, 10, L}, {100, 100, L}},
       {{{{10, 10}, {100, 10}, {100, 100}}, true}}},
      {"all lit, the first repeated at the end",
       {{10, 10, L}, {100, 10, L}, {100, 100, L}, {10, 10, L}},
       {{{{10, 10}, {100, 10}, {100, 100}}, true}}},
      {"the move back to a dark first record is dark",
       {{10, 10, D}, {100, 10, L}, {100, 100, L}},
       {{{{10, 10}, {100, 10}, {100, 100}}}}},
      {"the move back to a lit first record joins the last stroke to the first",
       {{10, 10, L}, {50, 10, L}, {90, 90, D}, {90, 50, L}, {60, 60, L}},
       {{{{90, 90}, {90, 50}, {60, 60}, {10, 10}, {50, 10}}}}},
      {"the stroke through the first record stays first",
       {{10, 10, L}, {50, 10, D}, {50, 50, L}, {90, 90, D}, {90, 50, L}},
       {{{{90, 90}, {90, 50}, {10, 10}}}, {{{50, 10}, {50, 50}}}}},
  };
  // Formats 0 and 1 name black through the file's palette: entry 0 black,
  // entry 1 white.
  const QByteArray palette = ildaPalette(std::vector<int>{0x000000, 0xFFFFFF});
  for (const int format : {0, 1, 4, 5}) {
    const bool indexed = format == 0 || format == 1;
    for (const bool byColour : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", format " << format << (byColour ? ", black" : ", blanked"));
        std::vector<IldaPoint> points;
        for (const Record& rec : c.records) {
          IldaPoint p = fieldPoint(rec.x, rec.y);
          const bool dark = rec.beam == Beam::Dark;
          p.blanked = dark && !byColour;
          p.colour = indexed ? (dark && byColour ? 0 : 1) : (dark && byColour ? 0x000000 : 0xFFFFFF);
          points.push_back(p);
        }
        const FrameResult r = readFrame((indexed ? palette : QByteArray()) + ildaFrame(format, points), 1);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.drawing.size(), c.strokes.size());
        for (size_t i = 0; i < c.strokes.size(); ++i) {
          EXPECT_EQ(pointsOf(r.drawing[i]), c.strokes[i].points) << i;
          EXPECT_EQ(r.drawing[i].closed, c.strokes[i].closed) << i;
        }
      }
    }
  }
}

// Which colours are dark. The probe frame starts with the record in
// question; the other two are lit, so the frame is one loop exactly when
// the first record is lit too.
TEST(IldaRead, BlackIsDark) {
  const auto probe = [](int format, int colour, bool blanked) {
    IldaPoint first = fieldPoint(10, 10, blanked);
    first.colour = colour;
    return ildaFrame(format, {first, fieldPoint(100, 10), fieldPoint(100, 100)});
  };
  const QByteArray blackFirst = ildaPalette(std::vector<int>{0x000000, 0x00FF00});
  const QByteArray greenFirst = ildaPalette(std::vector<int>{0x00FF00, 0x000000});
  const QByteArray otherFrame = ildaFrame(1, {fieldPoint(5, 5)});
  const struct {
    const char* name;
    std::vector<int> formats;
    int colour;
    bool blanked;
    bool lit;
    QByteArray before = {};  // sections before the probe
    QByteArray after = {};   // sections after it
  } cases[] = {
      {"black", {4, 5}, 0x000000, false, false},
      {"a little red", {4, 5}, 0x010000, false, true},
      {"a little green", {4, 5}, 0x000100, false, true},
      {"a little blue", {4, 5}, 0x000001, false, true},
      {"white, blanked", {4, 5}, 0xFFFFFF, true, false},
      {"a black palette entry", {0, 1}, 0, false, false, blackFirst},
      {"a green palette entry", {0, 1}, 1, false, true, blackFirst},
      {"a green palette entry, blanked", {0, 1}, 1, true, false, blackFirst},
      {"beyond the palette", {0, 1}, 2, false, true, blackFirst},
      {"beyond the palette, blanked", {0, 1}, 2, true, false, blackFirst},
      {"no palette in the file", {0, 1}, 0, false, true},
      {"the latest palette counts", {0, 1}, 0, false, true, blackFirst + greenFirst},
      {"the latest palette counts, black", {0, 1}, 0, false, false, greenFirst + blackFirst},
      {"a palette from before an earlier frame", {0, 1}, 0, false, false, blackFirst + otherFrame},
      {"a palette after the frame", {0, 1}, 0, false, true, {}, blackFirst + otherFrame},
  };
  for (const auto& c : cases) {
    for (const int format : c.formats) {
      SCOPED_TRACE(testing::Message() << c.name << ", format " << format);
      const QByteArray file = c.before + probe(format, c.colour, c.blanked) + c.after + ildaEnd();
      const FrameResult r = readFrame(file, c.before.contains(otherFrame) ? 2 : 1);
      ASSERT_TRUE(r.ok) << r.error.toStdString();
      ASSERT_EQ(r.drawing.size(), 1u);
      EXPECT_EQ(r.drawing[0].closed, c.lit);
      EXPECT_EQ(r.drawing[0].points.size(), 3u);
    }
  }
}

// A frame that is lit all round is a loop, even when its first point is
// not repeated at the end: the fit goes round it once, closing move and all,
// rather than out and back along it.
TEST(IldaRead, ALitFrameIsALoopAllRound) {
  constexpr int kRecords = 1000;
  constexpr double kRadius = 100;
  std::vector<IldaPoint> circle;
  for (int i = 0; i < kRecords; ++i) {
    const double a = 2 * M_PI * i / kRecords;
    circle.push_back(
        {int(std::lround(kRadius * 256 * std::cos(a))), int(std::lround(kRadius * 256 * std::sin(a)))});
  }
  for (const int format : {0, 1, 4, 5}) {
    SCOPED_TRACE(format);
    const FrameResult r = readFrame(ildaFrame(format, circle), 1);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.exact);
    ASSERT_EQ(r.drawing.size(), 1u);
    EXPECT_TRUE(r.drawing[0].closed);
    EXPECT_EQ(r.drawing[0].points.size(), size_t(kRecords));

    const shapes::FitResult fit = shapes::fitDrawing(r.drawing, shapes::Placement::Keep);
    ASSERT_TRUE(fit.ok);
    std::set<std::pair<int, int>> distinct;
    for (int i = 0; i < model::kPointCount; ++i) distinct.insert({fit.x[i], fit.y[i]});
    EXPECT_EQ(distinct.size(), size_t(model::kPointCount));
    // Once round: 256 steps of about 2.5 units, none across the circle.
    EXPECT_LE(fit.longestStep, 2 * M_PI * kRadius / model::kPointCount + 1.5);
  }
}

TEST(IldaWrite, OneClosedFrameAndTheEnd) {
  model::PointArray x{}, y{};
  diagonal(x, y);
  const struct {
    int format;
    int recordSize;
  } formats[] = {{0, 8}, {1, 6}, {4, 10}, {5, 8}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    const QByteArray b = writeFigure(x, y, QStringLiteral("star"), f.format);
    ASSERT_EQ(b.size(), 32 + 257 * f.recordSize + 32);
    EXPECT_EQ(b.left(4), "ILDA");
    EXPECT_EQ(int(b[7]), f.format);
    EXPECT_EQ(b.mid(8, 8), "star    ");
    EXPECT_EQ(b.mid(16, 8), "laserpic");
    EXPECT_EQ(u16(b, 24), 257);
    const int statusAt = (f.format == 0 || f.format == 4) ? 6 : 4;
    for (int k = 0; k < 257; ++k) {
      const int rec = 32 + k * f.recordSize;
      EXPECT_EQ(std::uint8_t(b[rec + statusAt]), k == 256 ? 0x80 : 0) << k;    // lit; the last one marked
      EXPECT_EQ(b.mid(rec, 4), b.mid(32 + (k % 256) * f.recordSize, 4)) << k;  // point 1 again at the end
    }
    // X = (x - 127) * 256 and Y = (127 - y) * 256, clamped to 16 bits.
    EXPECT_EQ(std::int16_t(u16(b, 32)), -127 * 256);                  // x = 0
    EXPECT_EQ(std::int16_t(u16(b, 32 + 255 * f.recordSize)), 32767);  // x = 255
    EXPECT_EQ(std::int16_t(u16(b, 32 + 2)), -32768);                  // y = 255
    const QByteArray end = b.right(32);
    EXPECT_EQ(end.left(4), "ILDA");
    EXPECT_EQ(u16(end, 24), 0);

    // Read back, the frame is our closed path, point for point.
    const FrameResult r = readFrame(b, 1);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.exact);
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
  }
  // Names are cut to 8 characters, and only ASCII is kept.
  EXPECT_EQ(writeFigure(x, y, QStringLiteral("a-very-long-name")).mid(8, 8), "a-very-l");
  EXPECT_EQ(writeFigure(x, y, QStringLiteral("ёлка")).mid(8, 8), "____    ");
}

TEST(IldaRead, OnlyOurClosedPathIsTakenAsItIs) {
  std::vector<IldaPoint> closed;
  for (int i = 0; i < 256; ++i) closed.push_back(fieldPoint(i % 200 + 20, 127));
  closed.push_back(closed.front());
  std::vector<IldaPoint> open = closed;
  open[256] = fieldPoint(5, 5);
  std::vector<IldaPoint> blanked = closed;
  blanked[100].blanked = true;
  std::vector<IldaPoint> shorter(closed.begin() + 1, closed.end());
  shorter[255] = shorter[0];
  const struct {
    const char* name;
    std::vector<IldaPoint> points;
    bool exact;
  } cases[] = {
      {"257 points, the last the first", closed, true},
      {"the last differs", open, false},
      {"a blanked point", blanked, false},
      {"256 points, the last the first", shorter, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameResult r = readFrame(ildaFrame(5, c.points), 1);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.exact, c.exact);
  }
}

TEST(IldaRead, BadInputIsRefusedWithAReason) {
  const QByteArray frame = ildaFrame(5, {fieldPoint(1, 1), fieldPoint(2, 2)});
  QByteArray wrongMagic = frame;
  wrongMagic[0] = 'X';
  QByteArray unknownFormat = frame;
  unknownFormat[7] = 3;
  QByteArray tooMany = frame;
  tooMany[25] = 3;  // three records promised, two there
  const struct {
    const char* name;
    QByteArray bytes;
    int frame;
    const char* reason;
  } cases[] = {
      {"empty", {}, 1, "пуст"},
      {"wrong magic", wrongMagic, 1, "не файл ILDA"},
      {"wrong magic of a later section", frame + "JUNK" + QByteArray(28, '\0'), 1, "на байте 48"},
      {"truncated header", frame + ildaEnd().left(20), 1, "обрезан"},
      {"truncated record", frame.left(frame.size() - 3), 1, "записей"},
      {"count beyond the file", tooMany, 1, "обещает 3"},
      {"unknown format", unknownFormat, 1, "формата 3"},
      {"no lit point", ildaFrame(1, {fieldPoint(1, 1, true), fieldPoint(2, 2, true)}), 1, "светящейся"},
      {"no such frame", frame + ildaEnd(), 2, "кадра 2 нет"},
      {"frame 0", frame, 0, "с 1"},
      {"only a palette", ildaPalette(4) + ildaEnd(), 1, "ни одного кадра"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameResult r = readFrame(c.bytes, c.frame);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << r.error.toStdString();
    EXPECT_EQ(r.error.count(QLatin1Char('\n')), 0);
    EXPECT_TRUE(r.drawing.empty());
  }
}

}  // namespace
