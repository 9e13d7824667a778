// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Second stage: the strokes as a graph. Ends that meet are one node, an end
// that touches another stroke cuts it there (or is bridged to that stroke's
// end), the strokes cut at their nodes are the edges, and the joins (joins.h)
// connect the parts. Hands on the graph to the walk.
#include <QPointF>

#include <vector>

#include "shapes/drawing.h"
#include "shapes/fit/common.h"

namespace laserpic::shapes::fit {

struct Edge {
  int a = 0, b = 0;
  std::vector<QPointF> points;  // from node a to node b
  double length = 0;
  int loop = -1;      // the closed stroke it belongs to, if any
  bool join = false;  // drawn between parts, not in the source
};

struct Graph {
  std::vector<QPointF> nodes;  // where each node lies
  // Joins first, then the strokes' pieces stroke by stroke, then the
  // bridges between ends that stop short of each other.
  std::vector<Edge> edges;
  std::vector<int> nodePart;      // the part a node lies on
  std::vector<int> strokeDegree;  // degree counted on the source's strokes only
  // The part each stroke lies on (a stroke's number stands for its part),
  // before the joins: what pruning leaves out whole.
  std::vector<int> strokePart;
};

// `spacing` is the most between the strokes' vertices, `joinSpacing` about
// how far apart joins may end.
Graph buildGraph(const Drawing& strokes, double spacing, double joinSpacing, Clock& clock);

}  // namespace laserpic::shapes::fit
