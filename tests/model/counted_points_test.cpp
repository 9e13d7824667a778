// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "model/counted_points.h"

// The cases tie the noun to the number's ending: 1 and 21 take точка, 3 and 122 take точки, and 0,
// 5, 12 and 111 take точек.
TEST(CountedPoints, TheNounAgreesWithTheNumber) {
  const struct {
    int n;
    const char* text;
  } cases[] = {
      {0, "0 точек"},   {1, "1 точка"},     {3, "3 точки"},     {5, "5 точек"},
      {12, "12 точек"}, {21, "21 точка"},   {111, "111 точек"}, {122, "122 точки"},
      {256, "256 точек"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(laserpic::model::countedPoints(c.n), QString::fromUtf8(c.text)) << c.n;
}
