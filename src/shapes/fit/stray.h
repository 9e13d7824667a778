// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stray measure: how far a figure's closed line strays from the drawing.
// The spreading and the driver compare placements and walks by it.
#include <QPointF>

#include <limits>
#include <vector>

#include "shapes/fit/common.h"

namespace laserpic::shapes::fit {

// The largest distance from the drawing (the walk without its joins) to the
// closed line through a figure's points, measured every half unit along the
// walk (less finely on very long walks). The samples are made once for a
// walk and measured against each figure that is compared.
class StrayMeter {
 public:
  // `steps` holds the length of each segment of the walk, from the point of
  // the same index to the next.
  StrayMeter(const Walk& walk, const std::vector<double>& steps);
  StrayMeter() = default;

  // The figure's stray. When only whether it lies below `limit` matters,
  // the count stops at the first sample that far away and returns that
  // sample's distance (at least `limit`); below it, the value is exact.
  double measure(const std::vector<QPointF>& figure,
                 double limit = std::numeric_limits<double>::infinity()) const;

 private:
  // The samples of one segment of the walk, `steps` of them from its start
  // towards its end; `first` counts the samples of the runs before.
  struct Run {
    QPointF from, to;
    int steps;
    long long first;
    QPointF sample(int k) const;
  };
  std::vector<Run> mRuns;
  long long mSamples = 0;
  double mScale = 1;  // of the coordinates, for the rounding allowance
};

// The points rounded to whole units, as the field shows them.
std::vector<QPointF> roundedPoints(const std::vector<QPointF>& points);

}  // namespace laserpic::shapes::fit
