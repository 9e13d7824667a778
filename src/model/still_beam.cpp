// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/still_beam.h"

#include <algorithm>
#include <cmath>

namespace laserpic::model {

BeamMotion measureBeam(const PointArray& x, const PointArray& y) {
  BeamMotion b;
  // minmax_element gives iterators to the smallest and largest value, so width is the spread of X.
  const auto [left, right] = std::minmax_element(x.begin(), x.end());
  const auto [top, bottom] = std::minmax_element(y.begin(), y.end());
  b.width = *right - *left;
  b.height = *bottom - *top;
  for (int i = 0; i < kPointCount; ++i) {
    // The index wraps 255 back to 0, so the closing step from the last point to the first is part
    // of the path.
    const int j = (i + 1) % kPointCount;
    b.pathLength += std::hypot(double(x[size_t(j)]) - x[size_t(i)], double(y[size_t(j)]) - y[size_t(i)]);
  }
  // Either test is enough: 256 points on one spot give path 0; a long scribble within 7 by 7 units
  // is still through its box.
  b.still = b.pathLength < kStillBeamPath || (b.width < kStillBeamBox && b.height < kStillBeamBox);
  return b;
}

QString stillBeamQuestion() {
  return QStringLiteral("Луч почти неподвижен: это опасно для глаз. Всё равно передать?");
}

}  // namespace laserpic::model
