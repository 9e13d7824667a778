// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Part of the spreading: which walk points get a figure point of their own.
// Hands on their indices, ascending, to the spreading (spread.cpp), which
// puts points exactly there and shares the rest out between them.
#include <set>
#include <vector>

#include "shapes/fit/common.h"

namespace laserpic::shapes::fit {

// Which turns get a point of their own: all of them (the joins then show as
// single lines), the drawing's own only, or none, leaving every point to
// follow the curves.
enum class Anchoring { Turns, DrawingTurns, None };

// The walk's positions: `at` each walk point along the walk (joins weighed
// less), `total` the whole, and the turn at every walk point in degrees.
struct WalkMeasure {
  std::vector<double> at;
  double total = 0;
  std::vector<double> turnDegrees;
};

// The sharpest turns first (where the walk turns back, 180 degrees), spread
// over the whole drawing, at most half the points; then enough on each of
// the closed outlines named in `anchorLoops` that it keeps at least
// kLoopPoints, the longest outlines first.
std::vector<int> chooseAnchors(const Walk& walk, const WalkMeasure& measure, const std::set<int>& anchorLoops,
                               Anchoring anchoring);

}  // namespace laserpic::shapes::fit
