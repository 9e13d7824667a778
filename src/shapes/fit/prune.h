// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pruning, between the walk and the spreading when the walk is too long for
// 256 points: leaves out what the drawing can spare. Hands on fewer strokes,
// from which the graph and the walk are built again.
#include <vector>

#include "shapes/drawing.h"
#include "shapes/fit/common.h"

namespace laserpic::shapes::fit {

// Outlines that nearly repeat others, and parts smaller than a hundredth of
// the drawing's `extent`, the smallest first, as long as they make up less
// than half of its length: a drawing made only of specks keeps them, since
// they are all it shows. `strokePart` is the graph's. Returns how many
// strokes went; none unless that shortens the drawing by a twentieth.
int pruneForLength(Drawing& strokes, const std::vector<int>& strokePart, double extent, Clock& clock);

}  // namespace laserpic::shapes::fit
