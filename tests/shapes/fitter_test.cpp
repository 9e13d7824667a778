// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <set>

#include "shapes/fitter.h"
#include "shapes/outline_text.h"
#include "shapes/sample_drawings.h"
#include "shapes/text.h"

using namespace laserpic;
using namespace laserpic::shapestest;
using shapes::Drawing;
using shapes::Placement;

namespace {

using Polyline = std::vector<QPointF>;

// Largest distance from a point on `from` to the nearest point of `to`,
// both closed polylines, sampled every quarter unit.
double directedDistance(const Polyline& from, const Polyline& to) {
  double worst = 0;
  const size_t n = from.size();
  for (size_t i = 0; i < n; ++i) {
    const QPointF a = from[i], b = from[(i + 1) % n];
    const int steps = std::max(1, static_cast<int>(QLineF(a, b).length() / 0.25));
    for (int s = 0; s < steps; ++s) {
      const QPointF p = a + (b - a) * (double(s) / steps);
      double best = 1e18;
      for (size_t j = 0; j < to.size(); ++j)
        best = std::min(best, distanceToSegment(p, to[j], to[(j + 1) % to.size()]));
      worst = std::max(worst, best);
    }
  }
  return worst;
}

Polyline figureOf(const shapes::FitResult& r) {
  Polyline out;
  for (int i = 0; i < model::kPointCount; ++i) out.push_back(QPointF(r.x[i], r.y[i]));
  return out;
}

// The source as the fitter places it: longer side onto 2..253.
Drawing placedLikeAFit(const Drawing& d) {
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const auto& s : d)
    for (const QPointF& p : s.points) {
      x0 = std::min(x0, p.x()), y0 = std::min(y0, p.y()), x1 = std::max(x1, p.x()), y1 = std::max(y1, p.y());
    }
  const double scale = 251.0 / std::max(x1 - x0, y1 - y0);
  const QPointF c((x0 + x1) / 2, (y0 + y1) / 2);
  Drawing out = d;
  for (auto& s : out)
    for (QPointF& p : s.points) p = (p - c) * scale + QPointF(127.5, 127.5);
  return out;
}

TEST(Fitter, QualityOfTypicalDrawings) {
  const struct {
    const char* name;
    Drawing drawing;
  } cases[] = {
      {"circle", {circle({0, 0}, 50, 100)}},
      {"square", {square({0, 0}, 10)}},
      {"two squares", {square({0, 0}, 10), square({30, 5}, 10)}},
      {"star", {star({0, 0}, 50, 20)}},
      {"letter A", letterA()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const shapes::FitResult r = shapes::fitDrawing(c.drawing, Placement::Fit);
    ASSERT_TRUE(r.ok);
    const Polyline figure = figureOf(r);

    // The walk covers the whole source, and the figure follows the walk.
    for (const auto& s : placedLikeAFit(c.drawing)) {
      Polyline source = s.points;
      if (!s.closed) source.insert(source.end(), s.points.rbegin() + 1, s.points.rend() - 1);
      EXPECT_LT(directedDistance(source, r.walk), 1e-6);
    }
    EXPECT_LE(directedDistance(figure, r.walk), 1.5);
    EXPECT_LE(directedDistance(r.walk, figure), 1.5);

    // Steps along the drawing itself are even; joins get fewer points.
    {
      const Drawing placed = placedLikeAFit(c.drawing);
      auto onDrawing = [&](const QPointF& p) {
        for (const auto& s : placed) {
          Polyline outline = s.points;
          if (s.closed) outline.push_back(s.points.front());
          for (size_t i = 0; i + 1 < outline.size(); ++i)
            if (distanceToSegment(p, outline[i], outline[i + 1]) <= 0.75) return true;
        }
        return false;
      };
      double longest = 0, sum = 0;
      int count = 0;
      for (size_t i = 0; i < figure.size(); ++i) {
        const QPointF a = figure[i], b = figure[(i + 1) % figure.size()];
        if (!onDrawing(a) || !onDrawing(b) || !onDrawing((a + b) / 2)) continue;
        const double step = QLineF(a, b).length();
        longest = std::max(longest, step);
        sum += step;
        ++count;
      }
      ASSERT_GT(count, 0);
      EXPECT_LE(longest, 2 * sum / count + 1);
    }

    // The longer side spans 2..253.
    const auto [xMin, xMax] = std::minmax_element(r.x.begin(), r.x.end());
    const auto [yMin, yMax] = std::minmax_element(r.y.begin(), r.y.end());
    EXPECT_EQ(std::max(*xMax - *xMin, *yMax - *yMin), 251);

    // Every corner of the source is a point of the figure.
    for (const auto& s : placedLikeAFit(c.drawing)) {
      if (s.points.size() > 12) continue;  // the circle has no corners
      for (const QPointF& p : s.points) {
        bool hit = false;
        for (const QPointF& f : figure) hit = hit || QLineF(f, p).length() <= 0.75;
        EXPECT_TRUE(hit) << p.x() << "," << p.y();
      }
    }

    const shapes::FitResult again = shapes::fitDrawing(c.drawing, Placement::Fit);
    EXPECT_EQ(again.x, r.x);
    EXPECT_EQ(again.y, r.y);
  }
}

TEST(Fitter, JoinIsOneLineDrawnOutAndBack) {
  // Two squares side by side: the join runs between their facing corners.
  const shapes::FitResult r = shapes::fitDrawing({square({0, 0}, 10), square({20, 0}, 10)}, Placement::Keep);
  ASSERT_TRUE(r.ok);
  // Every figure point lies on a square or on the join between (10,0)-(20,0)
  // or (10,10)-(20,10); nothing cuts across the gap.
  for (int i = 0; i < model::kPointCount; ++i) {
    const double x = r.x[i], y = r.y[i];
    const bool onSquare = (x <= 10 || x >= 20);
    const bool onJoin = y == 0 || y == 10;
    EXPECT_TRUE(onSquare || onJoin) << x << "," << y;
  }
  EXPECT_NEAR(r.walkLength, 40 + 40 + 2 * 10, 1e-9);
}

TEST(Fitter, OpenStrokeIsWalkedThereAndBack) {
  const shapes::FitResult r = shapes::fitDrawing({polygon({{0, 5}, {100, 5}}, false)}, Placement::Fit);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(r.walkLength, 2 * 251, 1e-9);
  for (int i = 0; i < model::kPointCount; ++i) EXPECT_EQ(r.y[i], 128) << i;
  EXPECT_EQ(*std::min_element(r.x.begin(), r.x.end()), 2);
  EXPECT_EQ(*std::max_element(r.x.begin(), r.x.end()), 253);
}

TEST(Fitter, PlacementAndDegenerateInput) {
  const double nan = std::nan("");
  const struct {
    const char* name;
    Drawing drawing;
    Placement placement;
    bool ok;
    int xMin, xMax, yMin, yMax;
  } cases[] = {
      {"kept as it is", {square({10, 20}, 30)}, Placement::Keep, true, 10, 40, 20, 50},
      {"kept beyond the field is clamped", {square({-50, 200}, 100)}, Placement::Keep, true, 0, 50, 200, 255},
      // A still beam is no picture: one spot, or points that all round to one.
      {"one spot is refused", {polygon({{3, 4}}, false)}, Placement::Fit, false, 0, 0, 0, 0},
      {"kept within a spot is refused",
       {polygon({{10.2, 10.1}, {10.4, 9.8}}, false)},
       Placement::Keep,
       false,
       0,
       0,
       0,
       0},
      {"kept beyond one corner is refused",
       {polygon({{-40, -30}, {-10, -60}}, false)},
       Placement::Keep,
       false,
       0,
       0,
       0,
       0},
      {"a tall shape is centred across",
       {polygon({{0, 0}, {0, 100}}, false)},
       Placement::Fit,
       true,
       128,
       128,
       2,
       253},
      {"nothing at all", {}, Placement::Fit, false, 0, 0, 0, 0},
      {"strokes without points", {shapes::Stroke{}, shapes::Stroke{}}, Placement::Fit, false, 0, 0, 0, 0},
      {"points that are not numbers", {polygon({{nan, 1}, {2, nan}})}, Placement::Fit, false, 0, 0, 0, 0},
      // Huge but finite: the extent overflows, or the points lie too far out.
      {"too wide to measure", {polygon({{-1e308, 0}, {1e308, 9}}, false)}, Placement::Fit, false, 0, 0, 0, 0},
      {"too high to measure", {polygon({{0, 1e308}, {5, -1e308}}, false)}, Placement::Fit, false, 0, 0, 0, 0},
      {"kept far beyond any field",
       {polygon({{0, 0}, {0, -2e6}}, false)},
       Placement::Keep,
       false,
       0,
       0,
       0,
       0},
      {"huge but measurable is fitted",
       {polygon({{0, -1e300}, {0, 1e300}}, false)},
       Placement::Fit,
       true,
       128,
       128,
       2,
       253},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const shapes::FitResult r = shapes::fitDrawing(c.drawing, c.placement);
    ASSERT_EQ(r.ok, c.ok);
    if (!c.ok) {
      EXPECT_FALSE(r.error.isEmpty());
      continue;
    }
    EXPECT_EQ(*std::min_element(r.x.begin(), r.x.end()), c.xMin);
    EXPECT_EQ(*std::max_element(r.x.begin(), r.x.end()), c.xMax);
    EXPECT_EQ(*std::min_element(r.y.begin(), r.y.end()), c.yMin);
    EXPECT_EQ(*std::max_element(r.y.begin(), r.y.end()), c.yMax);
  }
}

TEST(Fitter, ManyStrokesAreAllVisited) {
  const Drawing d = manyStrokes(500);
  const shapes::FitResult r = shapes::fitDrawing(d, Placement::Keep);
  ASSERT_TRUE(r.ok);
  std::set<std::pair<long long, long long>> walked;
  for (const QPointF& p : r.walk) walked.insert({std::llround(p.x() * 1e6), std::llround(p.y() * 1e6)});
  int missing = 0;
  for (const auto& s : d)
    for (const QPointF& p : s.points)
      missing += !walked.count({std::llround(p.x() * 1e6), std::llround(p.y() * 1e6)});
  EXPECT_EQ(missing, 0);
}

}  // namespace

namespace {

// A frame of 65,535 points flung across the whole field, as a damaged or
// hostile file may hold: the walk, and with it time and memory, stays
// bounded instead of growing with the length of the scribble.
TEST(Fitter, LongScribbleStaysBounded) {
  shapes::Stroke scribble;
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return double((seed >> 8) % 25600) / 100.0;
  };
  for (int i = 0; i < 65535; ++i) scribble.points.push_back(QPointF(next(), next()));
  const shapes::FitResult r = shapes::fitDrawing({scribble}, Placement::Keep);
  ASSERT_TRUE(r.ok);
  EXPECT_LT(r.walk.size(), 500000u);
}

}  // namespace

namespace {

int distinctSpots(const shapes::FitResult& r) {
  std::set<std::pair<int, int>> spots;
  for (int i = 0; i < model::kPointCount; ++i) spots.insert({r.x[i], r.y[i]});
  return static_cast<int>(spots.size());
}

// Figure points within reach of a polyline (closed or not).
int pointsNear(const shapes::FitResult& r, const shapes::Stroke& s, double reach) {
  Polyline outline = s.points;
  if (s.closed) outline.push_back(s.points.front());
  std::set<std::pair<int, int>> near;
  for (int i = 0; i < model::kPointCount; ++i)
    for (size_t k = 0; k + 1 < outline.size(); ++k)
      if (distanceToSegment(QPointF(r.x[i], r.y[i]), outline[k], outline[k + 1]) <= reach) {
        near.insert({r.x[i], r.y[i]});
        break;
      }
  return static_cast<int>(near.size());
}

// How much of the walk is spent, for drawings whose best walk is known.
TEST(Fitter, WalksEveryStrokeWithLittleRetracing) {
  const double side = 100;
  const struct {
    const char* name;
    Drawing drawing;
    double walk;
  } cases[] = {
      // Ends within half a unit are one node: a square of four strokes is
      // walked once round.
      {"square of four strokes",
       {polygon({{0, 0}, {side, 0.3}}, false), polygon({{side, 0}, {side, side}}, false),
        polygon({{side + 0.2, side}, {0, side}}, false), polygon({{0, side - 0.4}, {0, 0.2}}, false)},
       4 * side},
      // Open ends of different parts are linked by one line each: two
      // parallel lines become a loop, not two lines walked out and back.
      {"two parallel lines",
       {polygon({{0, 0}, {side, 0}}, false), polygon({{0, 20}, {side, 20}}, false)},
       2 * side + 2 * 20},
      // A line drawn twice, a fraction of a unit apart, is drawn once.
      {"line drawn twice",
       {polygon({{0, 0}, {side, 0}}, false), polygon({{0, 0.3}, {side, 0.3}}, false)},
       2 * side},
      // An end touching the middle of another stroke meets it there: an L
      // of two strokes whose foot starts a little off the stem.
      {"foot touching the stem",
       {polygon({{0, 0}, {0, side}}, false), polygon({{0.6, side}, {side / 2, side}}, false)},
       2 * (side + side / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const shapes::FitResult r = shapes::fitDrawing(c.drawing, Placement::Keep);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.walkLength, c.walk, 2.5);
  }
}

// A single-stroke word needs a shorter path than the same word in an
// outline font, though each of its open strokes would otherwise be walked
// out and back.
TEST(Fitter, SingleStrokeTextIsShorterThanItsOutline) {
  shapes::useOutlineFontsInProcess();
  const shapes::TextDrawing single =
      shapes::textDrawing(QStringLiteral("LASER"), QStringLiteral("hershey:rowmans"));
  const shapes::TextDrawing outline =
      shapes::textDrawing(QStringLiteral("LASER"), QStringLiteral("DejaVu Sans"));
  ASSERT_TRUE(single.ok && outline.ok);
  const shapes::FitResult a = shapes::fitDrawing(single.drawing, Placement::Fit);
  const shapes::FitResult b = shapes::fitDrawing(outline.drawing, Placement::Fit);
  ASSERT_TRUE(a.ok && b.ok);
  // Per unit of letter height, both fitted across the field.
  auto heightOf = [](const shapes::TextDrawing& t) {
    double x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
    for (const auto& s : t.drawing)
      for (const QPointF& p : s.points)
        x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x()), y0 = std::min(y0, p.y()),
        y1 = std::max(y1, p.y());
    return t.capHeight * 251 / std::max(x1 - x0, y1 - y0);
  };
  EXPECT_LE(a.walkLength / heightOf(single), 0.9 * b.walkLength / heightOf(outline));
}

TEST(Fitter, PointsAreBudgeted) {
  // Many closed outlines along a long line: each keeps at least four spots.
  {
    Drawing d{polygon({{0, 0}, {1000, 0}}, false)};
    for (int i = 0; i < 40; ++i) d.push_back(circle(QPointF(25.0 * i, 30), 10, 24));
    const shapes::FitResult r = shapes::fitDrawing(d, Placement::Fit);
    ASSERT_TRUE(r.ok);
    const Drawing placed = placedLikeAFit(d);
    for (size_t i = 1; i < placed.size(); ++i) EXPECT_GE(pointsNear(r, placed[i], 0.75), 4) << "circle " << i;
  }
  // A zigzag of 300 sharp corners, more than the points kept for turns: the
  // corners that get points are spread over the whole drawing.
  {
    shapes::Stroke zigzag;
    for (int i = 0; i <= 300; ++i) zigzag.points.push_back(QPointF(i * 0.8, i % 2 == 0 ? 100 : 102));
    const shapes::FitResult r = shapes::fitDrawing({zigzag}, Placement::Keep);
    ASSERT_TRUE(r.ok);
    int hits[2] = {0, 0};
    for (const QPointF& corner : zigzag.points) {
      bool hit = false;
      for (int i = 0; i < model::kPointCount && !hit; ++i)
        hit = QLineF(QPointF(r.x[i], r.y[i]), corner).length() <= 0.75;
      hits[corner.x() < 120] += hit;
    }
    EXPECT_GT(hits[0], 20);
    EXPECT_GT(hits[1], 20);
  }
  // A line walked out and back: the way back takes other spots than the
  // way out, so the figure shows the line twice as finely.
  {
    const shapes::FitResult r = shapes::fitDrawing({polygon({{0, 100}, {251, 100}}, false)}, Placement::Keep);
    ASSERT_TRUE(r.ok);
    EXPECT_GE(distinctSpots(r), 240);
  }
}

TEST(Fitter, TooLongDrawingsLoseSpecksAndWarn) {
  // Specks far apart cost joins that the big circle's points pay for: they
  // go, and the circle comes out as if alone.
  {
    Drawing d{circle(QPointF(500, 500), 400, 200)};
    for (int i = 0; i < 200; ++i)
      d.push_back(circle(QPointF(100 + 40 * (i % 20), 100 + 80 * (i / 20)), 1.5, 8));
    const shapes::FitResult r = shapes::fitDrawing(d, Placement::Fit);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.droppedStrokes, 200);
    EXPECT_TRUE(r.warning.isEmpty()) << r.warning.toStdString();
    const Drawing placed = placedLikeAFit(d);
    EXPECT_LE(directedDistance(placed[0].points, figureOf(r)), 1.5);
  }
  // Nothing small enough to leave out: the figure comes, with a warning.
  {
    const shapes::FitResult r = shapes::fitDrawing(circleGrid(12), Placement::Fit);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.droppedStrokes, 0);
    EXPECT_TRUE(r.warning.contains(QStringLiteral("слишком сложен для 256 точек")))
        << r.warning.toStdString();
    EXPECT_GT(r.walkLength / model::kPointCount, shapes::kComfortableStep);
  }
  // A drawing made only of specks keeps them all.
  {
    const shapes::FitResult r = shapes::fitDrawing(manyStrokes(500), Placement::Keep);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.droppedStrokes, 0);
  }
}

// The warning's step is compared as it is printed: a walk whose mean step
// reads as 10 is not too long, one that reads as 11 is.
TEST(Fitter, TooLongWarningComparesTheStepItPrints) {
  const struct {
    double step;
    const char* warning;
  } cases[] = {
      {10.3, ""},
      {10.6, "рисунок слишком сложен для 256 точек: средний шаг 11 (лучше не больше 10)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // One closed zigzag, twelve runs across and one straight back up, whose
    // length makes the step.
    const double run = (c.step * model::kPointCount - 48) / 12;
    const double across = std::sqrt(run * run - 16);
    shapes::Stroke zigzag;
    zigzag.closed = true;
    for (int k = 0; k <= 12; ++k) zigzag.points.push_back(QPointF(k % 2 == 1 ? 10 + across : 10, 10 + 4 * k));
    const shapes::FitResult r = shapes::fitDrawing({zigzag}, Placement::Keep);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_NEAR(r.walkLength / model::kPointCount, c.step, 0.01);
    EXPECT_EQ(r.warning, QString::fromUtf8(c.warning));
  }
}

// Hostile layouts: a pile of strokes in one corner with one far away is
// fitted, and a drawing past the time bound fails with a message rather
// than hanging the program.
TEST(Fitter, HostileDrawingsAreBounded) {
  const shapes::FitResult pile = shapes::fitDrawing(cornerCluster(20000), Placement::Fit);
  ASSERT_TRUE(pile.ok);
  EXPECT_GE(*std::max_element(pile.x.begin(), pile.x.end()), 250);

  shapes::FitOptions hurried;
  hurried.timeLimitMs = 1;
  const shapes::FitResult late = shapes::fitDrawing(scatteredLines(20000), Placement::Fit, hurried);
  EXPECT_FALSE(late.ok);
  EXPECT_TRUE(late.error.contains(QStringLiteral("слишком сложный"))) << late.error.toStdString();
}

}  // namespace

namespace {

// Odd drawings of every kind (shapestest::oddDrawing), made by a fixed seed.
// Each gives a figure, the same one twice.
TEST(Fitter, OddDrawingsAlwaysGiveAFigure) {
  unsigned seed = 2024;
  for (int round = 0; round < 150; ++round) {
    const Drawing d = oddDrawing(seed);
    for (const Placement placement : {Placement::Keep, Placement::Fit}) {
      SCOPED_TRACE(round);
      const shapes::FitResult r = shapes::fitDrawing(d, placement);
      ASSERT_TRUE(r.ok) << r.error.toStdString();
      ASSERT_FALSE(r.walk.empty());
      EXPECT_TRUE(std::isfinite(r.walkLength));
      const shapes::FitResult again = shapes::fitDrawing(d, placement);
      EXPECT_EQ(again.x, r.x);
      EXPECT_EQ(again.y, r.y);
    }
  }
}

}  // namespace
