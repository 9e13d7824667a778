// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "model/russian_numbers.h"

// These are the same number and noun cases, checked here through russian_numbers.h.
TEST(CountedPoints, TheNounAgreesWithTheNumber) {
  const struct {
    int n;
    const char* text;
  } cases[] = {
      {0, "0 точек"},   {1, "1 точка"},     {3, "3 точки"},     {5, "5 точек"},     {12, "12 точек"},
      {21, "21 точка"}, {111, "111 точек"}, {122, "122 точки"}, {256, "256 точек"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(laserpic::model::countedPoints(c.n), QString::fromUtf8(c.text)) << c.n;
}

TEST(DecimalText, CommaAndNoGroups) {
  // decimalText writes a comma, no digit groups and one decimal by default, so 1234.56 becomes
  // 1234,6 and -3.04 becomes -3,0 with its sign kept.
  EXPECT_EQ(laserpic::model::decimalText(1234.56), QStringLiteral("1234,6"));
  EXPECT_EQ(laserpic::model::decimalText(0.25, 2), QStringLiteral("0,25"));
  EXPECT_EQ(laserpic::model::decimalText(-3.04), QStringLiteral("-3,0"));
}
