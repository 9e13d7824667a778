// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fitter's stages share: the sizes every stage counts with, the
// clock that bounds the work, distances, the union-find, and the walk point
// that the walk hands on to the spreading.
#include <QElapsedTimer>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "model/figure_model.h"
#include "shapes/drawing.h"

namespace laserpic::shapes::fit {

constexpr int kPoints = model::kPointCount;
// Ends closer than this are one node; a line this close to a stroke's end
// touches it. Half a field unit is below what the device shows.
constexpr double kSameSpot = 0.5;
// A turn sharper than this deserves a point of its own.
constexpr double kCornerDegrees = 30.0;
// A closed outline with fewer points is no longer recognisable.
constexpr int kLoopPoints = 4;
// Outlines get their minimum only while this many points stay free of it
// (and half of them of all anchors), so that the runs between anchors still
// follow the curves.
constexpr int kFreePoints = 64;
// A leaner way of placing the points, or another walk, must bring the
// drawing this much closer to be taken over the first one.
constexpr double kClearlyBetter = 0.85;

// Thrown by Clock::tick past the time limit; fitDrawing catches it.
struct Timeout {};

// Ticked in the loops that grow with the drawing (see docs/architecture.md
// for which): every 1024th tick looks at the time.
class Clock {
 public:
  explicit Clock(int limitMs) : mLimit(limitMs) { mTimer.start(); }
  void tick() {
    if (mLimit > 0 && (++mTicks & 1023) == 0 && mTimer.elapsed() > mLimit) throw Timeout{};
  }

 private:
  QElapsedTimer mTimer;
  qint64 mLimit;
  unsigned mTicks = 0;
};

inline bool samePoint(const QPointF& a, const QPointF& b) {
  return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

inline double distance(const QPointF& a, const QPointF& b) {
  const double dx = a.x() - b.x(), dy = a.y() - b.y();
  return std::sqrt(dx * dx + dy * dy);
}

// Turn in degrees at b on the way a -> b -> c; 0 for a straight run.
inline double turnDegrees(const QPointF& a, const QPointF& b, const QPointF& c) {
  const double ux = b.x() - a.x(), uy = b.y() - a.y();
  const double wx = c.x() - b.x(), wy = c.y() - b.y();
  const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
  if (lu == 0 || lw == 0) return 0;
  const double cosine = std::clamp((ux * wx + uy * wy) / (lu * lw), -1.0, 1.0);
  return std::acos(cosine) * 180.0 / M_PI;
}

// Distance from p to the segment a-b, and where along it (0..1) the nearest
// point lies.
inline double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b, double* at) {
  const QPointF ab = b - a;
  const double len2 = QPointF::dotProduct(ab, ab);
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  if (at) *at = t;
  return distance(p, a + ab * t);
}

inline double strokeLength(const Stroke& s) {
  double total = 0;
  const size_t n = s.points.size();
  for (size_t i = 1; i < n; ++i) total += distance(s.points[i - 1], s.points[i]);
  if (s.closed && n > 2) total += distance(s.points[n - 1], s.points[0]);
  return total;
}

inline double drawingLength(const Drawing& strokes) {
  double total = 0;
  for (const Stroke& s : strokes) total += strokeLength(s);
  return total;
}

// Cells of a uniform grid keyed by their coordinates.
inline long long cellKey(long long cx, long long cy) { return (cx << 32) ^ (cy & 0xFFFFFFFFLL); }

class UnionFind {
 public:
  explicit UnionFind(int n) : mParent(size_t(n)) { std::iota(mParent.begin(), mParent.end(), 0); }
  int find(int x) {
    while (mParent[size_t(x)] != x) {
      mParent[size_t(x)] = mParent[size_t(mParent[size_t(x)])];
      x = mParent[size_t(x)];
    }
    return x;
  }
  // Keeps the lower root, so that results never depend on the order of
  // unions.
  bool unite(int a, int b) {
    a = find(a), b = find(b);
    if (a == b) return false;
    if (b < a) std::swap(a, b);
    mParent[size_t(b)] = a;
    return true;
  }

 private:
  std::vector<int> mParent;
};

// What the walk knows of the segment from one walk point to the next (the
// last point's leads back to the first).
struct Segment {
  // The closed stroke it runs along, or -1. A tour's join keeps the outline
  // it leaves (tourWalk), so that outline's points count it as its own.
  int loop = -1;
  // Drawn between parts (or back to the start of a tour), not in the
  // source: it gets fewer points and is not measured by strayOf.
  bool join = false;
  // Walked a second time, to pair odd nodes: a point landing on a spot the
  // first pass took moves on (spread.cpp).
  bool twice = false;
};

// One point of the closed walk, as the walk stage (walk.cpp) hands it to the
// spreading. Only the walk stage writes these; anchors, spreading and the
// stray measure read them.
struct WalkPoint {
  QPointF p;
  Segment next;  // the segment that starts here
  // A join starts or ends here: the figure must pass exactly, so even a
  // gentle turn here gets an anchor (anchors.cpp).
  bool joinEnd = false;
};

using Walk = std::vector<WalkPoint>;

}  // namespace laserpic::shapes::fit
