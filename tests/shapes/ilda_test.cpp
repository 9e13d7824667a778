#include "shapes/ilda.h"

#include <gtest/gtest.h>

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
  // X right and Y up, 256 units to a field unit; colours and Z are ignored.
  const std::vector<IldaPoint> points = {
      {0, 0}, {256 * 10, 256 * 20}, {-256 * 100, -256 * 50}, {-32768, 32767}};
  const std::vector<QPointF> field = {{127, 127}, {137, 107}, {27, 177}, {-1, 127 - 32767 / 256.0}};
  for (const int format : {0, 1, 4, 5}) {
    SCOPED_TRACE(format);
    const FrameResult r = readFrame(ildaFrame(format, points) + ildaEnd(), 1);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.frameCount, 1);
    ASSERT_EQ(r.drawing.size(), 1u);
    EXPECT_FALSE(r.drawing[0].closed);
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

TEST(IldaRead, BlankedPointsEndStrokes) {
  const FrameResult r = readFrame(
      ildaFrame(5,
                {
                    fieldPoint(0, 0, true),  // the beam moves in blanked
                    fieldPoint(10, 10), fieldPoint(20, 10), fieldPoint(99, 99, true),
                    fieldPoint(50, 50),  // a loop back to its start
                    fieldPoint(60, 50), fieldPoint(60, 60), fieldPoint(50, 50), fieldPoint(99, 99, true),
                    fieldPoint(99, 99, true), fieldPoint(80, 80),  // a single dot
                }),
      1);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  ASSERT_EQ(r.drawing.size(), 3u);
  EXPECT_EQ(pointsOf(r.drawing[0]), (std::vector<QPointF>{{10, 10}, {20, 10}}));
  EXPECT_FALSE(r.drawing[0].closed);
  EXPECT_EQ(pointsOf(r.drawing[1]), (std::vector<QPointF>{{50, 50}, {60, 50}, {60, 60}}));
  EXPECT_TRUE(r.drawing[1].closed);
  EXPECT_EQ(pointsOf(r.drawing[2]), std::vector<QPointF>{QPointF(80, 80)});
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
