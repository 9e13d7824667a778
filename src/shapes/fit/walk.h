// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Third stage: the closed walk. Over the graph, every edge once and the
// fewest and shortest twice; or, for a drawing of closed outlines only, a
// tour of the outlines. Hands on the walk (WalkPoint, common.h) to the
// spreading: the only stage that sets the walk points' segments and join
// ends.
#include "shapes/drawing.h"
#include "shapes/fit/common.h"
#include "shapes/fit/graph.h"

namespace laserpic::shapes::fit {

// Odd nodes are paired up a shortest-edge spanning tree, each pair along the
// tree (drawn twice) or, for open ends of different parts, by a straight
// line when that is shorter (added to the graph as a join); then an Euler
// circuit walks it all. Tidied (tidyWalk).
Walk walkGraph(Graph& graph, Clock& clock);

// Each outline walked round from where the nearest join reaches it, one join
// to the next outline, one back to the start: joins then cost no anchors at
// both ends twice. Empty when the drawing has open strokes, fewer than two
// or too many outlines. Tidied.
Walk tourWalk(const Drawing& strokes, Clock& clock);

// Joins repeats and makes the walk cyclic (the last point leads to the first).
Walk tidyWalk(const Walk& walk);

}  // namespace laserpic::shapes::fit
