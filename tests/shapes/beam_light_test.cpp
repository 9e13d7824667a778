// SPDX-License-Identifier: GPL-3.0-or-later
// The light of the beam as the device draws a figure, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shapes/beam_light.h"

using namespace laserpic;
using model::kPointCount;
using model::PointArray;

namespace {

struct Figure {
  PointArray x{}, y{};
  int count = 0;
  void add(int px, int py) {
    x[count] = std::uint8_t(px);
    y[count] = std::uint8_t(py);
    ++count;
  }
};

// Two lines of the same length: the upper one (y 60) walked in steps of 10
// units with (120, 60) shown twice, the lower one (y 180) in steps of 40.
// The points left over wait at (20, 240), out of the way.
Figure twoLines() {
  Figure f;
  for (int x = 20; x <= 220; x += 10) {
    f.add(x, 60);
    if (x == 120) f.add(x, 60);
  }
  for (int x = 220; x >= 20; x -= 40) f.add(x, 180);
  while (f.count < kPointCount) f.add(20, 240);
  return f;
}

class BeamLightTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 512;  // two pixels a field unit
  Figure figure = twoLines();
  shapes::BeamExposure exposure = shapes::beamExposure(figure.x, figure.y, kSize);

  // The light across a line at field column x, over the rows within 6 units
  // of field row y.
  double across(int x, int y) const {
    double sum = 0;
    const int column = 2 * x + 1;
    for (int row = 2 * (y - 6); row <= 2 * (y + 6); ++row)
      sum += exposure.light[std::size_t(row) * kSize + column];
    return sum;
  }
  double at(int x, int y) const { return exposure.light[std::size_t(2 * y + 1) * kSize + 2 * x + 1]; }
};

TEST_F(BeamLightTest, LightPerUnitOfLengthFallsAsTheStepGrows) {
  // Columns halfway between the short steps' points and far from the long
  // steps' ones, so only the lines count.
  for (int x : {45, 85, 125, 165}) {
    SCOPED_TRACE(x);
    const double shortSteps = across(x, 60), longSteps = across(x, 180);
    ASSERT_GT(longSteps, 0);
    EXPECT_NEAR(shortSteps / longSteps, 4.0, 0.2);
  }
}

TEST_F(BeamLightTest, ARepeatedPointGlaresAboveASingleOne) {
  EXPECT_GT(at(120, 60), 1.5 * at(80, 60));
  EXPECT_GT(at(80, 60), at(85, 60));  // every point leaves a spot on its line
  const std::vector<std::uint32_t> pixels = shapes::beamPixels(exposure, 1.0);
  const auto red = [&](int x, int y) {
    return (pixels[std::size_t(2 * y + 1) * kSize + 2 * x + 1] >> 16) & 0xff;
  };
  EXPECT_GT(red(120, 60), red(80, 60));  // the glare goes white
  EXPECT_EQ(pixels[0], 0xff000000u);     // black where no light falls
}

TEST_F(BeamLightTest, ExposureBrightensWithoutChangingTheColour) {
  const std::vector<std::uint32_t> dim = shapes::beamPixels(exposure, 0.25, {255, 0, 0});
  const std::vector<std::uint32_t> bright = shapes::beamPixels(exposure, 1.0, {255, 0, 0});
  const std::size_t onLine = std::size_t(2 * 180 + 1) * kSize + 2 * 45 + 1;
  EXPECT_LT(dim[onLine], bright[onLine]);
  EXPECT_EQ(bright[onLine] & 0xffff, 0u);  // no glare on a line of long steps
}

TEST(BeamSpotTest, TheRunVisitsThePointsInOrder) {
  const Figure f = twoLines();
  const struct {
    double phase;
    int point;
    double x, y;
  } cases[] = {
      {0.0, 0, 20, 60},
      {0.5 / kPointCount, 0, 25, 60},
      {1.0, 0, 20, 60},
      {-0.5 / kPointCount, 255, 20, 150},  // the way back from the last point to the first
      {23.25 / kPointCount, 23, 170, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    const shapes::BeamSpot s = shapes::beamSpot(f.x, f.y, c.phase);
    EXPECT_EQ(s.point, c.point);
    EXPECT_NEAR(s.x, c.x, 1e-9);
    EXPECT_NEAR(s.y, c.y, 1e-9);
  }
  int last = 0;
  for (int k = 0; k < 4 * kPointCount; ++k) {
    const int point = shapes::beamSpot(f.x, f.y, k / (4.0 * kPointCount)).point;
    ASSERT_TRUE(point == last || point == last + 1) << k;
    last = point;
  }
  EXPECT_EQ(last, kPointCount - 1);
}

TEST(BeamReadoutsTest, MeasureTheStepsAsTheLightFollowsThem) {
  Figure oneSpot;
  while (oneSpot.count < kPointCount) oneSpot.add(127, 127);
  Figure toAndFro;  // every step 20 units
  while (toAndFro.count < kPointCount) toAndFro.add(toAndFro.count % 2 ? 120 : 100, 50);
  const Figure lines = twoLines();
  const int waiting = kPointCount - 28;  // the points at (20, 240)
  const struct {
    const char* label;
    Figure figure;
    double length, median, longest, unevenness;
    int shared;
    std::vector<int> dim;
    int bright;
  } cases[] = {
      {"one spot", oneSpot, 0, 0, 0, 0, kPointCount, {}, 0},
      {"to and fro", toAndFro, 20.0 * kPointCount, 20, 20, 1, 0, {}, 0},
      // 20 steps of 10, 5 of 40, a join of 120 and the way round the
      // waiting points, 60 down and 180 up.
      {"two lines",
       lines,
       200 + 200 + 120 + 60 + 180,
       10,
       180,
       18,
       1 + waiting - 1,
       {21, 22, 23, 24, 25, 26, 27, 255},
       1 + 1 + waiting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const shapes::BeamReadouts r = shapes::beamReadouts(c.figure.x, c.figure.y);
    EXPECT_NEAR(r.length, c.length, 1e-9);
    EXPECT_NEAR(r.meanStep, c.length / kPointCount, 1e-9);
    EXPECT_NEAR(r.medianStep, c.median, 1e-9);
    EXPECT_NEAR(r.longestStep, c.longest, 1e-9);
    EXPECT_NEAR(r.unevenness, c.unevenness, 1e-9);
    EXPECT_EQ(r.sharedSpots, c.shared);
    EXPECT_EQ(r.dimSteps, c.dim);
    EXPECT_EQ(int(r.brightPoints.size()), c.bright);
  }
}

TEST(BeamReadoutsTest, LinesUseADecimalComma) {
  shapes::BeamReadouts r;
  r.length = 1234.56;
  r.meanStep = 4.82;
  r.medianStep = 2;
  r.longestStep = 7;
  r.unevenness = 3.5;
  r.sharedSpots = 3;
  r.dimSteps = {4, 9};
  r.brightPoints = {7};
  EXPECT_EQ(
      shapes::beamReadoutLines(r),
      QStringList(
          {QStringLiteral("длина пути: 1234,6"), QStringLiteral("средний шаг: 4,8"),
           QStringLiteral("самый длинный шаг: 7,0 (медиана 2,0)"),
           QStringLiteral("неравномерность яркости: 3,5×"), QStringLiteral("точек на месте предыдущей: 3"),
           QStringLiteral("шагов длиннее двух медиан: 2"), QStringLiteral("точек в ярких пятнах: 1")}));
  r.medianStep = 0;
  EXPECT_EQ(shapes::beamReadoutLines(r)[3], QStringLiteral("неравномерность яркости: —"));
}

}  // namespace
