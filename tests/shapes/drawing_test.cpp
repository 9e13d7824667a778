// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shapes/drawing.h"

using namespace laserpic;

namespace {

// Every caller (the fitter, the transforms, the even spreading) rounds onto
// the field through this one function.
TEST(Drawing, CoordinatesOntoTheField) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    int field;
    bool cut;
  } cases[] = {
      {0.49, 0, false},
      {0.5, 1, false},
      {127.5, 128, false},
      {-0.4, 0, false},
      {-0.6, 0, true},
      {254.6, 255, false},
      {255.4, 255, false},
      {255.5, 255, true},
      {std::nan(""), 0, true},
      // Far beyond any long integer: still the high edge, never wrapped.
      {1e300, 255, true},
      {inf, 255, true},
      {-inf, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    bool cut = false;
    EXPECT_EQ(shapes::toField(c.v, &cut), c.field);
    EXPECT_EQ(cut, c.cut);
    EXPECT_EQ(shapes::toField(c.v), c.field);
  }
}

TEST(Drawing, BoundsKeepTheirEdgesExactly) {
  // Left plus width is not the right edge for these two: a QRectF would
  // move the right edge off the rightmost point.
  const double left = -146.82357594761643, right = 205.0468993644576;
  ASSERT_NE(left + (right - left), right);
  const shapes::Drawing drawing{{{{right, 3}, {0, -2}}, false}, {{{left, 7}}, false}, {{}, true}};
  const shapes::Bounds b = shapes::boundsOf(drawing);
  EXPECT_FALSE(b.empty);
  EXPECT_EQ(b.left, left);
  EXPECT_EQ(b.right, right);
  EXPECT_EQ(b.top, -2);
  EXPECT_EQ(b.bottom, 7);
  EXPECT_EQ(shapes::boundsOf(drawing[0].points).right, right);

  const shapes::Bounds none = shapes::boundsOf(shapes::Drawing{{{}, false}});
  EXPECT_TRUE(none.empty);
  EXPECT_TRUE(none.rect().isNull());
}

}  // namespace
