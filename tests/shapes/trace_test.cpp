// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <cmath>
#include <functional>
#include <random>

#include "shapes/fitter.h"
#include "shapes/trace.h"

using namespace laserpic;

namespace {

QImage picture(int w, int h, QColor ground, const std::function<void(QPainter&)>& draw,
               QImage::Format format = QImage::Format_ARGB32) {
  QImage image(w, h, format);
  image.fill(ground);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // With no pen, shapes are filled only, so a disc of radius r covers just its circle. The bounds
  // the cases expect depend on this: a disc at (100, 50) of radius 40 spans 60..140 by 10..90.
  p.setPen(Qt::NoPen);
  draw(p);
  return image;
}

auto disc(QPointF centre, double radius, QColor colour = Qt::black) {
  return [=](QPainter& p) {
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
  };
}

// A zero-size QRectF is null, and uniting with a null rect changes nothing, so each point becomes
// a tiny rect. The result is the box around every point of every stroke, and a null rect for an
// empty drawing.
QRectF inkBounds(const shapes::Drawing& d) {
  QRectF box;
  for (const auto& s : d)
    for (const QPointF& p : s.points) box |= QRectF(p, QSizeF(1e-9, 1e-9));
  return box;
}

// The middle of a field whose figure coordinates are std::uint8_t, 0 to 255; fromCentre measures a
// figure point's distance from it.
const QPointF kFieldCentre(127.5, 127.5);

double fromCentre(std::uint8_t x, std::uint8_t y) { return QLineF(kFieldCentre, QPointF(x, y)).length(); }

// A 400 by 400 disc of radius 150 must trace to one closed stroke. After fitting, every figure
// point must lie within 2 of radius 125.5 from the field's middle.
TEST(Trace, FilledDiscIsACircleInTheField) {
  const shapes::TraceResult t = shapes::traceImage(picture(400, 400, Qt::white, disc({200, 200}, 150)));
  ASSERT_TRUE(t.ok) << t.error.toStdString();
  ASSERT_EQ(t.drawing.size(), 1u);
  EXPECT_TRUE(t.drawing[0].closed);

  const shapes::FitResult f = shapes::fitDrawing(t.drawing, shapes::Placement::Fit);
  ASSERT_TRUE(f.ok);
  for (int i = 0; i < model::kPointCount; ++i) EXPECT_NEAR(fromCentre(f.x[i], f.y[i]), 125.5, 2.0) << i;
}

TEST(Trace, RingIsBothContoursJoinedByOneRetracedLine) {
  // QPainterPath fills odd-even by default, so the inner ellipse is a hole, and the ink is a ring
  // with two contours.
  const QImage ring = picture(400, 400, Qt::white, [](QPainter& p) {
    p.setBrush(Qt::black);
    QPainterPath path;
    path.addEllipse(QPointF(200, 200), 150, 150);
    path.addEllipse(QPointF(200, 200), 90, 90);
    p.drawPath(path);
  });
  const shapes::TraceResult t = shapes::traceImage(ring);
  ASSERT_TRUE(t.ok) << t.error.toStdString();
  ASSERT_EQ(t.drawing.size(), 2u);

  const shapes::FitResult f = shapes::fitDrawing(t.drawing, shapes::Placement::Fit);
  ASSERT_TRUE(f.ok);
  // Both circles are scaled by the same factor, so the inner radius is 125.5 × 90 / 150 = 75.3.
  const double outer = 125.5, inner = 125.5 * 90 / 150;
  // Walk pieces off both circles: the join, once out and once back.
  std::vector<QLineF> offCircle;
  const auto& w = f.walk;
  for (size_t i = 0; i < w.size(); ++i) {
    // Each walk point is paired with the next, and the last wraps to the first. A piece whose
    // midpoint is more than 1.5 from both radii can only belong to the join.
    const QLineF piece(w[i], w[(i + 1) % w.size()]);
    const double r = QLineF(kFieldCentre, piece.center()).length();
    if (std::abs(r - outer) > 1.5 && std::abs(r - inner) > 1.5) offCircle.push_back(piece);
  }
  ASSERT_EQ(offCircle.size(), 2u);
  // The two pieces are the same segment, walked in opposite directions.
  EXPECT_EQ(offCircle[0].p1(), offCircle[1].p2());
  EXPECT_EQ(offCircle[0].p2(), offCircle[1].p1());
  // The join runs straight across the gap, about 125.5 − 75.3 = 50.2 long.
  EXPECT_NEAR(offCircle[0].length(), outer - inner, 2.0);
  // Every figure point lies on a circle or on that line.
  for (int i = 0; i < model::kPointCount; ++i) {
    const double r = fromCentre(f.x[i], f.y[i]);
    const QPointF p(f.x[i], f.y[i]);
    const QLineF& join = offCircle[0];
    // This is the perpendicular distance from p to the join's line: the cross product of the
    // join's direction with p − p1, divided by the join's length.
    const double alongJoin =
        std::abs((join.dx() * (p.y() - join.y1()) - join.dy() * (p.x() - join.x1())) / join.length());
    EXPECT_TRUE(std::abs(r - outer) <= 2 || std::abs(r - inner) <= 2 || alongJoin <= 1) << i;
  }
}

TEST(Trace, WhatCountsAsInk) {
  // Two grey levels, 60 and 160. A threshold of 100 takes only the darker square and 200 takes
  // both, so pixels darker than the threshold count as ink.
  const auto squares = [](QPainter& p) {
    p.fillRect(QRect(20, 20, 60, 60), QColor(60, 60, 60));
    p.fillRect(QRect(120, 20, 60, 60), QColor(160, 160, 160));
  };
  const struct {
    const char* name;
    QImage image;
    shapes::TraceOptions options;
    // A disc at (100, 50) of radius 40 gives {60, 10, 80, 80}. The two squares together span x
    // 20..180, giving {20, 20, 160, 60}.
    QRectF bounds;  // of everything traced
    size_t strokes;
  } cases[] = {
      {"dark on light", picture(200, 100, Qt::white, disc({100, 50}, 40)), {}, {60, 10, 80, 80}, 1},
      {"light on dark, inverted",
       picture(200, 100, Qt::black, disc({100, 50}, 40, Qt::white)),
       {-1, true},
       {60, 10, 80, 80},
       1},
      {"light on dark, ground guessed",
       picture(200, 100, Qt::black, disc({100, 50}, 40, Qt::white)),
       {-1, false, true},
       {60, 10, 80, 80},
       1},
      {"dark on light, ground guessed",
       picture(200, 100, Qt::white, disc({100, 50}, 40)),
       {-1, false, true},
       {60, 10, 80, 80},
       1},
      // Without inversion the dark ground is the ink: the frame and its hole.
      {"light on dark",
       picture(200, 100, Qt::black, disc({100, 50}, 40, Qt::white)),
       {},
       {0, 0, 200, 100},
       2},
      // Transparent pixels are background whatever colour they carry.
      {"transparent black ground",
       picture(200, 100, Qt::transparent, disc({100, 50}, 40, Qt::black)),
       {},
       {60, 10, 80, 80},
       1},
      {"transparent ground, inverted",
       picture(200, 100, QColor(255, 255, 255, 0), disc({100, 50}, 40, Qt::white)),
       {-1, true},
       {60, 10, 80, 80},
       1},
      {"low threshold takes the dark square",
       picture(200, 100, Qt::white, squares),
       {100},
       {20, 20, 60, 60},
       1},
      {"high threshold takes both", picture(200, 100, Qt::white, squares), {200}, {20, 20, 160, 60}, 2},
      {"grey picture",
       picture(200, 100, Qt::white, disc({100, 50}, 40), QImage::Format_Grayscale8),
       {},
       {60, 10, 80, 80},
       1},
      {"specks are left out",
       picture(200, 100, Qt::white,
               [](QPainter& p) {
                 // The 1×1 speck at (5, 5) must not widen the bounds or add a stroke.
                 disc({100, 50}, 40)(p);
                 p.fillRect(QRect(5, 5, 1, 1), Qt::black);
               }),
       {},
       {60, 10, 80, 80},
       1},
  };
  // TraceOptions is filled in order: the threshold, then inversion, then the third flag. With that
  // flag, the disc is taken as ink whether it is light on dark or dark on light.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const shapes::TraceResult t = shapes::traceImage(c.image, c.options);
    ASSERT_TRUE(t.ok) << t.error.toStdString();
    EXPECT_EQ(t.drawing.size(), c.strokes);
    const QRectF box = inkBounds(t.drawing);
    EXPECT_NEAR(box.left(), c.bounds.left(), 1.0);
    EXPECT_NEAR(box.top(), c.bounds.top(), 1.0);
    EXPECT_NEAR(box.right(), c.bounds.right(), 1.0);
    EXPECT_NEAR(box.bottom(), c.bounds.bottom(), 1.0);
  }
}

// The formats read in place give what the general way, a converted copy of
// each band, gives: the same grey, so the same outlines to the last point.
TEST(Trace, PixelFormatsReadInPlaceTraceAsConverted) {
  // The rectangle's alpha of 140 gives pixels that are partly transparent on the transparent
  // ground of `semi`.
  const auto drawn = [](QPainter& p) {
    disc({90, 50}, 40)(p);
    p.fillRect(QRect(150, 20, 30, 60), QColor(90, 30, 200, 140));
  };
  const QImage semi = picture(200, 100, Qt::transparent, drawn);
  const struct {
    const char* name;
    QImage image;
  } cases[] = {
      {"RGB32", picture(200, 100, Qt::white, drawn, QImage::Format_RGB32)},
      {"ARGB32 opaque", picture(200, 100, Qt::white, drawn)},
      {"ARGB32 with transparency", semi},
      {"Grayscale8", picture(200, 100, Qt::white, drawn, QImage::Format_Grayscale8)},
      // Wider than the tracer reads: blocks of pixels are averaged.
      {"RGB32 scaled down", picture(2500, 300, Qt::white, disc({1200, 150}, 120), QImage::Format_RGB32)},
      {"RGB32 halved", picture(4096, 300, Qt::white, disc({2000, 150}, 120), QImage::Format_RGB32)},
      {"Indexed8 with transparency", semi.convertToFormat(QImage::Format_Indexed8)},
      // Indices past the table, as a hostile file may hold.
      {"Indexed8 past its table",
       [&] {
         // Halving the colour table leaves some pixel indices with no entry; direct and converted
         // traces must still agree.
         QImage indexed = picture(200, 100, Qt::white, drawn).convertToFormat(QImage::Format_Indexed8);
         QList<QRgb> table = indexed.colorTable();
         table.resize(table.size() / 2);
         indexed.setColorTable(table);
         return indexed;
       }()},
      // 1-bit pictures keep their bits, or count them by block.
      {"Mono", picture(200, 100, Qt::white, drawn).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)},
      {"MonoLSB",
       picture(200, 100, Qt::white, drawn).convertToFormat(QImage::Format_MonoLSB, Qt::ThresholdDither)},
      {"Mono with a transparent colour",
       [&] {
         QImage mono =
             picture(200, 100, Qt::white, drawn).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
         // The light entry of the 1-bit table becomes fully transparent and the dark one becomes
         // grey 100, so the direct read must honour alpha in a Mono table.
         const QRgb clear = qRgba(0, 0, 0, 0), grey = qRgb(100, 100, 100);
         mono.setColorTable(qGray(mono.color(0)) > 128 ? QList<QRgb>{clear, grey} : QList<QRgb>{grey, clear});
         return mono;
       }()},
      {"Mono scaled down", picture(2500, 300, Qt::white, disc({1200, 150}, 120))
                               .convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each picture is traced with the default options and again with pictureTraceOptions(-1,
    // true).
    for (const shapes::TraceOptions& options :
         {shapes::TraceOptions{}, shapes::pictureTraceOptions(-1, true)}) {
      const shapes::TraceResult direct = shapes::traceImage(c.image, options);
      // The RGBA8888 copy is the reference. Threshold, inversion and every point must match
      // exactly, not within a tolerance.
      const shapes::TraceResult converted =
          shapes::traceImage(c.image.convertToFormat(QImage::Format_RGBA8888), options);
      ASSERT_TRUE(direct.ok) << direct.error.toStdString();
      ASSERT_TRUE(converted.ok) << converted.error.toStdString();
      EXPECT_EQ(direct.threshold, converted.threshold);
      EXPECT_EQ(direct.inverted, converted.inverted);
      ASSERT_EQ(direct.drawing.size(), converted.drawing.size());
      for (size_t i = 0; i < direct.drawing.size(); ++i)
        EXPECT_EQ(direct.drawing[i].points, converted.drawing[i].points) << i;
    }
  }
}

// Each grey pixel is the mean of the pixels of its block, whatever way a
// format is read: checked against the plain sum over every block, on
// pictures of random pixels, whose runs start and end anywhere.
TEST(Trace, GreyIsTheMeanOfEachBlock) {
  // The fixed seed makes the random pictures the same on every run.
  std::mt19937 random(7);
  const auto noise = [&](int w, int h, QImage::Format format) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t v = random();
        image.setPixel(
            x, y, qRgba(v & 255, (v >> 8) & 255, (v >> 16) & 255, (v >> 24) & 1 ? 255 : (v >> 24) & 255));
      }
    // ThresholdDither keeps conversion from spreading error into neighbours. Formats without alpha
    // lose the transparency here.
    return image.convertToFormat(format, Qt::ThresholdDither);
  };
  // Runs of ink and gaps a few pixels long, as 1-bit drawings have.
  const auto strokes = [&](int w, int h) {
    QImage image(w, h, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < h; ++y) {
      int bit = 0;
      for (int x = 0; x < w;) {
        // Runs of 1 to 90 pixels alternate between index 0 (white) and index 1 (black), and each
        // row starts white.
        const int run = 1 + int(random() % 90);
        for (int i = 0; i < run && x < w; ++i, ++x) image.setPixel(x, y, uint(bit));
        bit ^= 1;
      }
    }
    return image;
  };
  const struct {
    const char* name;
    QImage image;
  } cases[] = {
      {"RGB32 halved", noise(4096, 6, QImage::Format_RGB32)},
      {"RGB32 by 1.47", noise(3011, 5, QImage::Format_RGB32)},
      {"ARGB32 by 1.47", noise(3011, 5, QImage::Format_ARGB32)},
      {"Grayscale8 tall", noise(3, 2900, QImage::Format_Grayscale8)},
      {"Indexed8", noise(2500, 4, QImage::Format_Indexed8)},
      {"Mono noise halved", noise(4096, 4, QImage::Format_Mono)},
      {"Mono strokes by 1.47", strokes(3011, 9)},
      {"Mono strokes by 3.1", strokes(6400, 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const shapes::TracePicture read = shapes::readForTrace(c.image);
    const shapes::TracePlane& plane = read.plane;
    // Every case is larger than the plane on one side, so the larger side of the plane is exactly
    // kTraceLargestSide.
    ASSERT_EQ(std::max(plane.width, plane.height), shapes::kTraceLargestSide);
    const int w = c.image.width(), h = c.image.height();
    for (int ground = 0; ground < 2; ++ground) {
      // Ground 0 checks the light plane and composites transparency over white. Ground 1 checks
      // the dark plane, if there is one, and composites over black. For grey 100 at alpha 128:
      // (12800 + 255 × 127) / 255 = 177 over white, and 12800 / 255 = 50 over black.
      const std::vector<std::uint8_t>& grey = ground && !plane.dark.empty() ? plane.dark : plane.light;
      std::vector<std::uint64_t> sum(grey.size()), count(grey.size());
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const QRgb p = c.image.pixel(x, y);
          const int a = qAlpha(p), level = (qGray(p) * a + (ground ? 0 : 255) * (255 - a)) / 255;
          // A pixel goes to plane cell floor(x × pw / w). With w = 6 and pw = 4, x = 0..5 gives
          // cells 0, 0, 1, 2, 2, 3, so blocks differ in size and each needs its own count. The
          // qint64 keeps the products from overflowing.
          const size_t at =
              size_t(qint64(y) * plane.height / h) * plane.width + size_t(qint64(x) * plane.width / w);
          sum[at] += std::uint64_t(level);
          ++count[at];
        }
      size_t wrong = 0;
      // The expected grey is the truncated integer mean, and it must match exactly.
      for (size_t i = 0; i < grey.size(); ++i) wrong += grey[i] != sum[i] / count[i];
      EXPECT_EQ(wrong, 0u) << "ground " << ground;
    }
  }
}

TEST(Trace, LargePictureIsScaledDownAndTracedInItsOwnPixels) {
  // The points come back in the picture's own 6000 by 1000 coordinates, not the plane's: the disc
  // at (4500, 500) of radius 400 must span 4100..4900 by 100..900.
  const QImage wide = picture(6000, 1000, Qt::white, disc({4500, 500}, 400), QImage::Format_RGB32);
  const shapes::TraceResult t = shapes::traceImage(wide);
  ASSERT_TRUE(t.ok) << t.error.toStdString();
  const QRectF box = inkBounds(t.drawing);
  // One traced pixel is about three of the picture's.
  EXPECT_NEAR(box.left(), 4100, 4);
  EXPECT_NEAR(box.right(), 4900, 4);
  EXPECT_NEAR(box.top(), 100, 4);
  EXPECT_NEAR(box.bottom(), 900, 4);
}

TEST(Trace, NothingToTraceIsAnError) {
  // Each case must fail the same way: ok false, a non-empty error, and no strokes.
  const struct {
    const char* name;
    QImage image;
    shapes::TraceOptions options;
  } cases[] = {
      {"no picture", QImage(), {}},
      {"all white", picture(50, 50, Qt::white, [](QPainter&) {}), {}},
      {"all black", picture(50, 50, Qt::black, [](QPainter&) {}), {}},
      {"all grey, inverted", picture(50, 50, Qt::gray, [](QPainter&) {}), {-1, true}},
      {"all transparent", picture(50, 50, Qt::transparent, [](QPainter&) {}), {}},
      {"one pixel", picture(1, 1, Qt::black, [](QPainter&) {}), {}},
      {"threshold below every pixel", picture(50, 50, Qt::white, disc({25, 25}, 10)), {0}},
      {"threshold out of range", picture(50, 50, Qt::white, disc({25, 25}, 10)), {256}},
      // Too busy to trace at full size, one flat grey at half size.
      {"a pixel checkerboard",
       picture(1024, 1024, Qt::white,
               [](QPainter& p) {
                 for (int y = 0; y < 1024; ++y)
                   for (int x = y % 2; x < 1024; x += 2) p.fillRect(QRect(x, y, 1, 1), Qt::black);
               }),
       {}},
      {"only specks",
       picture(2000, 2000, Qt::white, [](QPainter& p) { p.fillRect(QRect(100, 100, 2, 2), Qt::black); }),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const shapes::TraceResult t = shapes::traceImage(c.image, c.options);
    EXPECT_FALSE(t.ok);
    EXPECT_FALSE(t.error.isEmpty());
    EXPECT_TRUE(t.drawing.empty());
  }
}

}  // namespace
