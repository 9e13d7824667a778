// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLineF>

#include <algorithm>
#include <cmath>

#include "editing/transform.h"
#include "fixtures.h"
#include "shapes/fitter.h"
#include "shapes/sample_drawings.h"

using namespace laserpic;
using namespace laserpic::editing;

namespace {

// A comparable pair, so a whole corner is checked in one EXPECT_EQ; PrintTo lets gtest print it on
// failure.
struct Pt {
  int x, y;
  bool operator==(const Pt&) const = default;
};

void PrintTo(const Pt& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

// A 40 x 20 rectangle, its four corners repeated round the list; the centre
// of mass is (120, 110).
model::FigureModel rectangle() {
  model::FigureModel m;
  const Pt corners[] = {{100, 100}, {140, 100}, {140, 120}, {100, 120}};
  // Point i takes corner i % 4, so each expected result below is listed once per corner.
  for (int i = 0; i < model::kPointCount; ++i) fixtures::place(m, i, corners[i % 4].x, corners[i % 4].y);
  return m;
}

// A mask selecting every point.
model::PointArray all() {
  model::PointArray a;
  a.fill(1);
  return a;
}

Pt at(const TransformResult& r, int i) { return {r.x[size_t(i)], r.y[size_t(i)]}; }

// Fits the drawing with Placement::Fit and copies the fitted points into an otherwise default
// model.
model::FigureModel fitted(const shapes::Drawing& d) {
  const shapes::FitResult fit = shapes::fitDrawing(d, shapes::Placement::Fit);
  EXPECT_TRUE(fit.ok);
  model::FigureModel m;
  m.PicX = fit.x;
  m.PicY = fit.y;
  return m;
}

// Shortest distance from p to the closed path through the points. The modulo adds the segment from
// the last point back to the first.
double distanceToPath(const QPointF& p, const model::PointArray& x, const model::PointArray& y) {
  double best = 1e9;
  for (int i = 0; i < model::kPointCount; ++i) {
    const int j = (i + 1) % model::kPointCount;
    best = std::min(best, shapestest::distanceToSegment(p, QPointF(x[size_t(i)], y[size_t(i)]),
                                                        QPointF(x[size_t(j)], y[size_t(j)])));
  }
  return best;
}

}  // namespace

// Transforms act about the centre of mass, (120,110). The quarter turn maps an offset (dx,dy) to
// (-dy,dx), so corner (100,100), offset (-20,-10), lands on (130,90). Centring puts that centre on
// (127,127), so (100,100) goes to (107,117) whatever move came first. Fill scales the 40-wide side
// to 254 and the 20-high one to 127, giving y values of 127 ± 63.5.
TEST(Transform, QuarterTurnsMirrorsAndMovesAreExact) {
  const model::FigureModel m = rectangle();
  auto params = [](auto set) {
    TransformParams p;
    set(p);
    return p;
  };
  const struct {
    const char* label;
    TransformParams params;
    Pt corners[4];
  } cases[] = {
      {"nothing", {}, {{100, 100}, {140, 100}, {140, 120}, {100, 120}}},
      {"90 clockwise",
       params([](auto& p) { p.rotateDegrees = 90; }),
       {{130, 90}, {130, 130}, {110, 130}, {110, 90}}},
      {"-90 is 270",
       params([](auto& p) { p.rotateDegrees = -90; }),
       {{110, 130}, {110, 90}, {130, 90}, {130, 130}}},
      {"180",
       params([](auto& p) { p.rotateDegrees = 180; }),
       {{140, 120}, {100, 120}, {100, 100}, {140, 100}}},
      {"450 is 90",
       params([](auto& p) { p.rotateDegrees = 450; }),
       {{130, 90}, {130, 130}, {110, 130}, {110, 90}}},
      {"mirror left to right",
       params([](auto& p) { p.mirrorX = true; }),
       {{140, 100}, {100, 100}, {100, 120}, {140, 120}}},
      {"mirror top to bottom",
       params([](auto& p) { p.mirrorY = true; }),
       {{100, 120}, {140, 120}, {140, 100}, {100, 100}}},
      {"half size",
       params([](auto& p) { p.scaleXPercent = p.scaleYPercent = 50; }),
       {{110, 105}, {130, 105}, {130, 115}, {110, 115}}},
      {"X doubled",
       params([](auto& p) { p.scaleXPercent = 200; }),
       {{80, 100}, {160, 100}, {160, 120}, {80, 120}}},
      // Scaled before turned: the doubled width stands upright.
      {"X doubled, then 90",
       params([](auto& p) { p.scaleXPercent = 200, p.rotateDegrees = 90; }),
       {{130, 70}, {130, 150}, {110, 150}, {110, 70}}},
      {"moved",
       params([](auto& p) { p.moveX = 5, p.moveY = -7; }),
       {{105, 93}, {145, 93}, {145, 113}, {105, 113}}},
      // Moved first, then centred: the move is undone.
      {"moved, centred",
       params([](auto& p) { p.moveX = 50, p.centre = true; }),
       {{107, 117}, {147, 117}, {147, 137}, {107, 137}}},
      // The longer side spans 0..254; 63.5 and 190.5 round away from zero.
      {"fill", params([](auto& p) { p.fill = true; }), {{0, 64}, {254, 64}, {254, 191}, {0, 191}}},
      {"turned about a typed point",
       params([](auto& p) { p.rotateDegrees = 90, p.pivot = QPointF(100, 100); }),
       {{100, 100}, {100, 140}, {80, 140}, {80, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case stays inside the field, so no point may be counted as clamped.
    const TransformResult r = transformFigure(m.PicX, m.PicY, all(), c.params);
    for (int i = 0; i < model::kPointCount; ++i) ASSERT_EQ(at(r, i), c.corners[i % 4]) << "point " << i;
    EXPECT_EQ(r.clamped, 0);
  }
}

// Angles far beyond a turn are taken modulo 360 exactly (fmod): above 2^53
// every double is whole, which once passed them off as quarter turns.
TEST(Transform, HugeAnglesTurnByTheirExactRemainder) {
  // Each label is the fmod remainder to apply. It keeps the sign of the angle, so -1e308 turns by
  // -296 degrees, and 720 leaves the rectangle as it was.
  const model::FigureModel m = rectangle();
  const struct {
    double degrees;
    const char* remainder;
    Pt first, third;  // points 0 and 2
  } cases[] = {
      {1e308, "296", {102, 124}, {138, 96}}, {-1e308, "-296", {120, 88}, {120, 132}},
      {720, "0", {100, 100}, {140, 120}},    {8e17, "80", {126, 89}, {114, 131}},
      {1e18, "280", {107, 128}, {133, 92}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remainder);
    TransformParams p;
    p.rotateDegrees = c.degrees;
    const TransformResult r = transformFigure(m.PicX, m.PicY, all(), p);
    EXPECT_EQ(at(r, 0), c.first);
    EXPECT_EQ(at(r, 2), c.third);
    EXPECT_EQ(r.clamped, 0);
  }
}

// The fitted figure is first shrunk to 60% so no turn pushes it off the field. Ten 10-degree turns
// fed the unrounded points must match one 100-degree turn exactly. Fed the rounded points, each
// step rounds again and the figure may drift, here by at most 5 units.
TEST(Transform, TurnsAddUpWithOneRounding) {
  const model::FigureModel m =
      fitted({shapestest::star({0, 0}, 100, 40), shapestest::circle({30, 10}, 20, 40)});
  TransformParams small;
  small.scaleXPercent = small.scaleYPercent = 60;  // stays inside the field however it turns
  const TransformResult start = transformFigure(m.PicX, m.PicY, all(), small);
  TransformParams ten, hundred;
  ten.rotateDegrees = 10;
  hundred.rotateDegrees = 100;

  TransformResult step = start;
  // This overload takes the unrounded coordinates of the previous result.
  for (int n = 0; n < 10; ++n) step = transformFigure(step.exact, all(), ten);
  const TransformResult once = transformFigure(start.exact, all(), hundred);
  EXPECT_EQ(once.clamped, 0);
  // From the unrounded points: the same figure.
  EXPECT_EQ(step.x, once.x);
  EXPECT_EQ(step.y, once.y);

  // From the rounded figure each time: off by the roundings, no more.
  TransformResult rounded = start;
  for (int n = 0; n < 10; ++n) rounded = transformFigure(rounded.x, rounded.y, all(), ten);
  int worst = 0;
  for (int i = 0; i < model::kPointCount; ++i)
    worst = std::max({worst, std::abs(rounded.x[size_t(i)] - once.x[size_t(i)]),
                      std::abs(rounded.y[size_t(i)] - once.y[size_t(i)])});
  EXPECT_LE(worst, 5);
}

// The area is spanned backwards (left 45, right 15), yet the points at (20,30) and (40,30) must
// count as inside, so selection cannot depend on which corner came first. Their own centre (30,30)
// is the pivot: (20,30) turns to (30,20), while every unselected point stays at (200,200).
TEST(Transform, OnlyThePointsInTheRectangleShownMoveAboutTheirOwnCentre) {
  model::FigureModel m = fixtures::parkedFigure();
  fixtures::place(m, 10, 20, 30);
  fixtures::place(m, 11, 40, 30);
  // Spanned backwards, from the lower right corner.
  m.State.AreaLeft = 45;
  m.State.AreaTop = 35;
  m.State.AreaRight = 15;
  m.State.AreaBottom = 25;
  // Marks of an earlier group shift elsewhere do not count.
  m.AreaMark.fill(0);
  m.AreaMark[200] = 1;
  TransformParams p;
  p.rotateDegrees = 90;

  // The rectangle counts only in area mode, where the drawing area shows it.
  EXPECT_EQ(transformedPoints(m), all());
  m.State.AreaMode = model::EditMode::Area;
  const model::PointArray selected = transformedPoints(m);
  model::PointArray expected{};
  expected[10] = expected[11] = 1;
  EXPECT_EQ(selected, expected);

  const TransformResult r = transformFigure(m.PicX, m.PicY, selected, p);
  EXPECT_EQ(at(r, 10), (Pt{30, 20}));
  EXPECT_EQ(at(r, 11), (Pt{30, 40}));
  EXPECT_EQ(r.pivot, QPointF(30, 30));
  for (int i = 0; i < model::kPointCount; ++i) {
    if (i == 10 || i == 11) continue;
    EXPECT_EQ(at(r, i), (Pt{200, 200})) << i;
  }

  // A rectangle holding no point: the whole figure.
  m.State.AreaLeft = m.State.AreaRight = 100;
  // A zero-width rectangle at x 100 covers none of the points, which lie at x 20, 40 and 200, so
  // the selection falls back to all points.
  EXPECT_EQ(transformedPoints(m), all());
}

// Results are held to 0..255 and each held point is counted. Moving 116 right takes the 140
// corners to 256, so half the points (128) clamp while (100,100) lands on (216,100). 115 right and
// 135 down reach exactly 255 and clamp nothing. A scale of 1e300 pushes every point out, with
// corner 0 on the low side.
TEST(Transform, PointsBeyondTheFieldAreClampedAndCounted) {
  const model::FigureModel m = rectangle();
  const struct {
    const char* label;
    double moveX, moveY, scale;
    int clamped;
    Pt first;
  } cases[] = {
      // Corners at x 140 go past 255; those at 100 land on 215.
      {"half out to the right", 116, 0, 100, 128, {216, 100}},
      {"all out at the top", 0, -130, 100, 256, {100, 0}},
      {"just inside", 115, 135, 100, 0, {215, 235}},
      {"huge", 0, 0, 1e300, 256, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TransformParams p;
    p.moveX = c.moveX;
    p.moveY = c.moveY;
    p.scaleXPercent = p.scaleYPercent = c.scale;
    const TransformResult r = transformFigure(m.PicX, m.PicY, all(), p);
    EXPECT_EQ(r.clamped, c.clamped);
    EXPECT_EQ(at(r, 0), c.first);
    for (int i = 0; i < model::kPointCount; ++i) ASSERT_LE(r.x[size_t(i)], 255);
  }
}

// Respacing a fitted figure must keep the longest step within twice the mean step (sum over point
// count) and every new point within 1 unit of the original closed path.
TEST(EvenSpacing, FittedFiguresGetEvenStepsOnTheirOwnPath) {
  const struct {
    const char* label;
    shapes::Drawing drawing;
  } cases[] = {
      {"circle", {shapestest::circle({0, 0}, 100, 90)}},
      {"star", {shapestest::star({0, 0}, 100, 40)}},
      {"letter A", shapestest::letterA()},
      {"wavy outline", shapestest::denseCurve(400)},
      {"circle and square", {shapestest::circle({0, 0}, 30, 60), shapestest::square({60, -30}, 100)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const model::FigureModel m = fitted(c.drawing);
    const RespaceResult r = respaceEvenly(m.PicX, m.PicY);
    double sum = 0, longest = 0, stray = 0;
    for (int i = 0; i < model::kPointCount; ++i) {
      const int j = (i + 1) % model::kPointCount;
      const double step = std::hypot(r.x[size_t(j)] - r.x[size_t(i)], r.y[size_t(j)] - r.y[size_t(i)]);
      sum += step;
      longest = std::max(longest, step);
      stray = std::max(stray, distanceToPath(QPointF(r.x[size_t(i)], r.y[size_t(i)]), m.PicX, m.PicY));
    }
    EXPECT_LE(longest, 2 * sum / model::kPointCount);
    EXPECT_LE(stray, 1.0);
  }
}

TEST(EvenSpacing, CornersKeepTheirPoints) {
  // A square drawn with its points bunched on one side.
  model::FigureModel m;
  const Pt corners[] = {{50, 50}, {200, 50}, {200, 200}, {50, 200}};
  for (int i = 0; i < model::kPointCount; ++i) {
    // Points 0..199 run along the top edge; the last 56 sit on the three other corners. For
    // example, i = 219 gives side 19 * 3 / 56 + 1 = 2 and t = 0, placing it on (200,200), so those
    // three sides are single long steps.
    const int side = i < 200 ? 0 : 1 + (i - 200) * 3 / 56;
    const Pt a = corners[side], b = corners[(side + 1) % 4];
    const double t = i < 200 ? i / 200.0 : 0;
    fixtures::place(m, i, int(std::lround(a.x + (b.x - a.x) * t)), int(std::lround(a.y + (b.y - a.y) * t)));
  }
  const RespaceResult r = respaceEvenly(m.PicX, m.PicY);
  // Each corner must survive as an exact point, so respacing may not cut across a corner.
  for (const Pt& c : corners) {
    bool found = false;
    for (int i = 0; i < model::kPointCount; ++i) found = found || (Pt{r.x[size_t(i)], r.y[size_t(i)]} == c);
    EXPECT_TRUE(found) << c.x << "," << c.y;
  }
  // The list starts where it did.
  EXPECT_EQ((Pt{r.x[0], r.y[0]}), (Pt{50, 50}));
  // About 600 units over 256 points: no step far from 2.3.
  for (int i = 0; i < model::kPointCount; ++i) {
    const int j = (i + 1) % model::kPointCount;
    EXPECT_LE(std::hypot(r.x[size_t(j)] - r.x[size_t(i)], r.y[size_t(j)] - r.y[size_t(i)]), 4.0) << i;
  }
}

// clearFigure is expected to leave a path of zero length, so with no length to share out,
// respacing must return the points unchanged.
TEST(EvenSpacing, AFigureOnOneSpotStays) {
  model::FigureModel m;
  model::clearFigure(m);
  const RespaceResult r = respaceEvenly(m.PicX, m.PicY);
  EXPECT_EQ(r.x, m.PicX);
  EXPECT_EQ(r.y, m.PicY);
}
