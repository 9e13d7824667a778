// SPDX-License-Identifier: GPL-3.0-or-later
#include "counted_points.h"

namespace laserpic::model {

QString countedPoints(int count) {
  // Teens take the many form whatever their last digit: 112 gives tens 12, so "точек", though ones
  // is 2; a negative count also gets "точек".
  const int tens = count % 100, ones = count % 10;
  const char* noun = (tens >= 11 && tens <= 14) ? "точек"
                     : ones == 1                ? "точка"
                     : (ones >= 2 && ones <= 4) ? "точки"
                                                : "точек";
  return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(noun));
}

}  // namespace laserpic::model
