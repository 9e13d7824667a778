// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stray measure: how far a figure's closed line strays from the drawing.
// The spreading and the driver compare placements and walks by it.
#include <QPointF>

#include <vector>

#include "shapes/fit/common.h"

namespace laserpic::shapes::fit {

// The largest distance from the drawing (the walk without its joins) to the
// closed line through the points, measured every half unit along it (less
// finely on very long walks).
double strayOf(const Walk& walk, const std::vector<QPointF>& figure);

// The points rounded to whole units, as the field shows them.
std::vector<QPointF> roundedPoints(const std::vector<QPointF>& points);

}  // namespace laserpic::shapes::fit
