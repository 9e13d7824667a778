// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "model/still_beam.h"

using namespace laserpic;
using namespace laserpic::model;

namespace {

// 256 points from a function of the index.
FigureModel figure(const std::function<std::pair<double, double>(int)>& at) {
  FigureModel m;
  for (int i = 0; i < kPointCount; ++i) {
    const auto [x, y] = at(i);
    // std::lround rounds halves away from zero, so 123.5 becomes 124 before the cast to a byte.
    m.PicX[size_t(i)] = static_cast<std::uint8_t>(std::lround(x));
    m.PicY[size_t(i)] = static_cast<std::uint8_t>(std::lround(y));
  }
  return m;
}

FigureModel circle(double radius) {
  return figure([radius](int i) {
    // The angle steps by 2π/256, so the points go once round a circle centred on 127.
    const double a = 2 * M_PI * i / kPointCount;
    return std::pair{127 + radius * std::cos(a), 127 + radius * std::sin(a)};
  });
}

// Out along X and back, `length` units each way.
FigureModel line(int length) {
  return figure([length](int i) {
    const int half = kPointCount / 2;
    // Indices 0 to 127 go out from 100 and indices 128 to 255 come back; index 128 reaches 100 +
    // length, so the path there and back is 2 × length.
    return std::pair{100.0 + (i < half ? i : kPointCount - i) * length / double(half), 127.0};
  });
}

}  // namespace

// The cases mark the edges: a path of 38 is still and one of 40 is not, and a 7 x 7 box is still
// however long its path, while an 8 x 7 box is not.
TEST(StillBeam, ShortPathsAndSmallBoxesAreStill) {
  FigureModel start;
  clearFigure(start);
  const struct {
    const char* label;
    FigureModel m;
    bool still;
  } cases[] = {
      {"the start figure", start, true},
      {"a circle", circle(60), false},
      {"a circle in an 8 x 8 box, path under 40", circle(4), true},
      {"a line 19 there and back", line(19), true},
      {"a line 20 there and back, path 40", line(20), false},
      {"a 7 x 7 scribble with a long path", figure([](int i) {
         // After rounding, x alternates between 120 and 127 and y takes 120, 124 and 127, so the
         // box is 7 x 7 while nearly every step moves.
         return std::pair{120.0 + (i % 2) * 7, 120.0 + (i % 3) * 3.5};
       }),
       true},
      {"an 8 x 7 scribble", figure([](int i) {
         return std::pair{120.0 + (i % 2) * 8, 120.0 + (i % 3) * 3.5};
       }),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(measureBeam(c.m.PicX, c.m.PicY).still, c.still);
  }
  const BeamMotion l = measureBeam(line(20).PicX, line(20).PicY);
  // The path is 20 out plus 20 back, and all y stay at 127, so the height is 0.
  EXPECT_DOUBLE_EQ(l.pathLength, 40.0);
  EXPECT_EQ(l.width, 20);
  EXPECT_EQ(l.height, 0);
}
