// SPDX-License-Identifier: GPL-3.0-or-later
// The stray measure: the figure's segments sit in a grid, so each look-up
// along the walk searches only nearby.
#include "shapes/fit/stray.h"

#include <limits>

namespace laserpic::shapes::fit {
namespace {

constexpr int kCells = 32;

// The figure's closed line in a kCells x kCells grid over its bounds.
class SegmentGrid {
 public:
  explicit SegmentGrid(const std::vector<QPointF>& figure)
      : mFigure(figure), mCount(static_cast<int>(figure.size())), mCells(kCells * kCells) {
    const Bounds box = boundsOf(figure);
    mX0 = box.left;
    mY0 = box.top;
    mCell = std::max({box.width(), box.height(), 1.0}) / kCells;
    // Each segment goes into the cells it passes, a piece at a time, so that
    // a long diagonal fills a line of cells rather than a square.
    for (int i = 0; i < mCount; ++i) {
      const QPointF& a = figure[size_t(i)];
      const QPointF& b = figure[size_t((i + 1) % mCount)];
      const int pieces = std::max(1, static_cast<int>(std::ceil(distance(a, b) / mCell)));
      for (int k = 0; k < pieces; ++k) {
        const QPointF from = a + (b - a) * (double(k) / pieces), to = a + (b - a) * (double(k + 1) / pieces);
        for (int cy = cellIndex(std::min(from.y(), to.y()), mY0);
             cy <= cellIndex(std::max(from.y(), to.y()), mY0); ++cy)
          for (int cx = cellIndex(std::min(from.x(), to.x()), mX0);
               cx <= cellIndex(std::max(from.x(), to.x()), mX0); ++cx) {
            std::vector<int>& list = mCells[size_t(cy) * kCells + size_t(cx)];
            if (list.empty() || list.back() != i) list.push_back(i);
          }
      }
    }
  }

  // The distance from p to the nearest segment, searched in growing rings of
  // cells until no nearer one can lie further out.
  double nearest(const QPointF& p) const {
    const int cx = cellIndex(p.x(), mX0), cy = cellIndex(p.y(), mY0);
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r < kCells; ++r) {
      if ((r - 1) * mCell >= best) break;
      for (int y = cy - r; y <= cy + r; ++y) {
        if (y < 0 || y >= kCells) continue;
        const int step = (y == cy - r || y == cy + r || r == 0) ? 1 : 2 * r;
        for (int x = cx - r; x <= cx + r; x += step) {
          if (x < 0 || x >= kCells) continue;
          for (int i : mCells[size_t(y) * kCells + size_t(x)])
            best = std::min(
                best, segmentDistance(p, mFigure[size_t(i)], mFigure[size_t((i + 1) % mCount)], nullptr));
        }
      }
    }
    return best;
  }

 private:
  int cellIndex(double v, double origin) const {
    return std::clamp(static_cast<int>((v - origin) / mCell), 0, kCells - 1);
  }

  const std::vector<QPointF>& mFigure;
  const int mCount;
  double mX0 = 0, mY0 = 0, mCell = 1;
  std::vector<std::vector<int>> mCells;
};

}  // namespace

double strayOf(const Walk& walk, const std::vector<QPointF>& figure) {
  const SegmentGrid grid(figure);
  const int m = static_cast<int>(walk.size());
  double length = 0;
  for (int i = 0; i < m; ++i)
    if (!walk[size_t(i)].next.join) length += distance(walk[size_t(i)].p, walk[size_t((i + 1) % m)].p);
  // Bounded work however long the walk.
  const double spacing = std::max(0.5, length / 5000);
  double worst = 0;
  for (int i = 0; i < m; ++i) {
    if (walk[size_t(i)].next.join) continue;
    const QPointF& a = walk[size_t(i)].p;
    const QPointF& b = walk[size_t((i + 1) % m)].p;
    const int steps = std::max(1, static_cast<int>(distance(a, b) / spacing));
    for (int k = 0; k < steps; ++k) worst = std::max(worst, grid.nearest(a + (b - a) * (double(k) / steps)));
  }
  return worst;
}

std::vector<QPointF> roundedPoints(const std::vector<QPointF>& points) {
  std::vector<QPointF> out;
  out.reserve(points.size());
  for (const QPointF& p : points) out.push_back(QPointF(std::round(p.x()), std::round(p.y())));
  return out;
}

}  // namespace laserpic::shapes::fit
