// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Cutting outlines by an area: what a clip path, a mask or the edge of the
// page leaves of a drawing.
#include <QPointF>
#include <QRectF>

#include <vector>

#include "shapes/drawing.h"

namespace laserpic::shapes {

// One filled shape: its rings (the subpaths, each closed) and its fill rule.
struct AreaShape {
  std::vector<std::vector<QPointF>> rings;
  bool evenOdd = false;
};

// The union of the shapes. A point on no shape is outside; an area of no
// shapes at all hides everything.
using Area = std::vector<AreaShape>;

Area rectArea(const QRectF& rect);

// What of a filled outline lies inside a rectangle, as one closed outline
// that runs along the rectangle's edge where the fill is cut: the fill's
// edge as it shows. Parts that meet only along the edge are joined there
// out and back. Empty when nothing lies inside.
std::vector<QPointF> fillInsideRect(const std::vector<QPointF>& outline, const QRectF& rect);

class AreaCutter {
 public:
  // Edge tests a drawing's cuts may spend, all told: enough for clip paths
  // of thousands of points over drawings of 100,000, few enough to end in
  // about a second on a hostile file.
  static constexpr long long kMostWork = 300'000'000;

  // Points within `onEdge` of the area's edge count as inside, so that an
  // outline drawn along the edge of its own clip stays; with a negative
  // `onEdge`, points that near count as outside.
  // `budget` is the work it may spend, at most kMostWork.
  AreaCutter(const Area& area, double onEdge, long long budget = kMostWork);

  // The parts of the stroke inside the area, in the stroke's order. A closed
  // stroke wholly inside stays as it is; one that crosses the edge becomes
  // open pieces, and the piece through its first point is joined across it.
  // Returns nothing once the work is spent: see exhausted().
  std::vector<Stroke> cut(const Stroke& stroke);
  bool exhausted() const { return mWork > mBudget; }
  const QRectF& bounds() const { return mBounds; }
  long long work() const { return mWork; }

 private:
  struct Edge {
    QPointF a, b;
    int shape;
  };
  bool inside(const QPointF& p);
  bool nearEdge(const QPointF& p);
  void crossings(const QPointF& a, const QPointF& b, std::vector<double>& ts);
  int bandOf(double y) const;

  std::vector<Edge> mEdges;
  std::vector<bool> mEvenOdd;
  // Edges by horizontal band of the area's bounds, so that a test looks only
  // at the edges near it.
  std::vector<std::vector<int>> mBands;
  QRectF mBounds;
  double mOnEdge = 0;
  double mBandHeight = 1;
  int mBandCount = 1;
  std::vector<long long> mSeen;  // per edge, the query that last looked at it
  long long mQuery = 0;
  std::vector<int> mWinding;
  std::vector<int> mTouched;
  long long mWork = 0;
  long long mBudget;
};

}  // namespace laserpic::shapes
