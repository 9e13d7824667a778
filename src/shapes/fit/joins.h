// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Part of the graph stage: the shortest joins that connect the parts of a
// drawing. Hands on, for each join, the stroke and vertex at either end; the
// graph makes them nodes and edges.
#include <vector>

#include "shapes/drawing.h"
#include "shapes/fit/common.h"

namespace laserpic::shapes::fit {

struct Join {
  int lineA, vertexA, lineB, vertexB;
};

// `strokePart` names each stroke's part by one of its strokes; joins end at
// vertices about `spacing` apart, each refined to the shortest nearby.
std::vector<Join> joinParts(const Drawing& strokes, const std::vector<int>& strokePart, double spacing,
                            Clock& clock);

}  // namespace laserpic::shapes::fit
