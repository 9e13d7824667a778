// SPDX-License-Identifier: GPL-3.0-or-later
// The stray measure: the figure's segments sit in a grid, so each look-up
// along the walk searches only nearby; and most samples need no look-up at
// all, since a figure segment near enough to both ends of a straight run of
// samples is near enough to every sample between them.
#include "shapes/fit/stray.h"

#include <limits>

namespace laserpic::shapes::fit {
namespace {

constexpr int kCells = 32;
constexpr double kNowhere = std::numeric_limits<double>::infinity();

double squaredDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
  const double abx = b.x() - a.x(), aby = b.y() - a.y();
  const double apx = p.x() - a.x(), apy = p.y() - a.y();
  const double len2 = abx * abx + aby * aby;
  const double t = len2 > 0 ? std::clamp((apx * abx + apy * aby) / len2, 0.0, 1.0) : 0.0;
  const double dx = apx - abx * t, dy = apy - aby * t;
  return dx * dx + dy * dy;
}

// The figure's closed line in a kCells x kCells grid over its bounds, each
// cell's segments in one shared list.
class SegmentGrid {
 public:
  explicit SegmentGrid(const std::vector<QPointF>& figure)
      : mFigure(figure), mCount(static_cast<int>(figure.size())), mStart(kCells * kCells + 1, 0) {
    const Bounds box = boundsOf(figure);
    mX0 = box.left;
    mY0 = box.top;
    mCell = std::max({box.width(), box.height(), 1.0}) / kCells;
    // Listed, counted, then sorted by cell: no list of its own for every cell.
    std::vector<std::pair<int, int>> entries;  // cell, segment
    entries.reserve(size_t(mCount) * 2);
    eachCell([&](int cell, int i) {
      entries.push_back({cell, i});
      ++mStart[size_t(cell) + 1];
    });
    for (size_t c = 1; c < mStart.size(); ++c) mStart[c] += mStart[c - 1];
    mSegments.resize(entries.size());
    std::vector<int> filled(mStart.begin(), mStart.end() - 1);
    for (const auto& [cell, i] : entries) mSegments[size_t(filled[size_t(cell)]++)] = i;
  }

  // The distance from p to the nearest segment, searched in growing rings of
  // cells until no nearer one can lie further out. The search stops early
  // once a segment lies within `enough`: the value is then only a bound (at
  // most `enough`). `segment` is set to the nearest segment seen.
  double nearest(const QPointF& p, double enough, int* segment) const {
    const int cx = cellIndex(p.x(), mX0), cy = cellIndex(p.y(), mY0);
    double best = kNowhere;
    for (int r = 0; r < kCells; ++r) {
      if ((r - 1) * mCell >= best) break;
      for (int y = cy - r; y <= cy + r; ++y) {
        if (y < 0 || y >= kCells) continue;
        const int step = (y == cy - r || y == cy + r || r == 0) ? 1 : 2 * r;
        for (int x = cx - r; x <= cx + r; x += step) {
          if (x < 0 || x >= kCells) continue;
          const int cell = y * kCells + x;
          for (int k = mStart[size_t(cell)]; k < mStart[size_t(cell) + 1]; ++k) {
            const int i = mSegments[size_t(k)];
            const double d =
                segmentDistance(p, mFigure[size_t(i)], mFigure[size_t((i + 1) % mCount)], nullptr);
            if (d < best) {
              best = d;
              *segment = i;
            }
          }
          if (best <= enough) return best;
        }
      }
    }
    return best;
  }

  // The squared distance from p to segment i.
  double squaredTo(const QPointF& p, int i) const {
    return squaredDistance(p, mFigure[size_t(i)], mFigure[size_t((i + 1) % mCount)]);
  }
  int count() const { return mCount; }

  // The largest coordinate of the figure, whatever its sign.
  double scale() const { return std::max(std::abs(mX0), std::abs(mY0)) + kCells * mCell; }

 private:
  int cellIndex(double v, double origin) const {
    return std::clamp(static_cast<int>((v - origin) / mCell), 0, kCells - 1);
  }

  // Each segment goes into the cells it passes, a piece at a time, so that
  // a long diagonal fills a line of cells rather than a square.
  template <typename Visit>
  void eachCell(Visit visit) const {
    std::vector<int> lastIn(kCells * kCells, -1);  // the last segment put in each cell
    for (int i = 0; i < mCount; ++i) {
      const QPointF& a = mFigure[size_t(i)];
      const QPointF& b = mFigure[size_t((i + 1) % mCount)];
      const int pieces = std::max(1, static_cast<int>(std::ceil(distance(a, b) / mCell)));
      for (int k = 0; k < pieces; ++k) {
        const QPointF from = a + (b - a) * (double(k) / pieces), to = a + (b - a) * (double(k + 1) / pieces);
        const int x0 = cellIndex(std::min(from.x(), to.x()), mX0),
                  x1 = cellIndex(std::max(from.x(), to.x()), mX0);
        const int y0 = cellIndex(std::min(from.y(), to.y()), mY0),
                  y1 = cellIndex(std::max(from.y(), to.y()), mY0);
        for (int cy = y0; cy <= y1; ++cy)
          for (int cx = x0; cx <= x1; ++cx)
            if (const int cell = cy * kCells + cx; lastIn[size_t(cell)] != i) {
              visit(cell, i);
              lastIn[size_t(cell)] = i;
            }
      }
    }
  }

  const std::vector<QPointF>& mFigure;
  const int mCount;
  double mX0 = 0, mY0 = 0, mCell = 1;
  std::vector<int> mStart;     // each cell's first entry in mSegments
  std::vector<int> mSegments;  // segment indices, cell by cell
};

}  // namespace

namespace {

// One figure measured: the largest distance so far, and the segment nearest
// the last sample looked at, which is likely near the next ones too.
class Search {
 public:
  Search(const SegmentGrid& grid, double slack, double limit) : mGrid(grid), mSlack(slack), mLimit(limit) {}

  double worst() const { return mWorst; }

  // Sample p searched in full; false once the limit is reached.
  bool exact(const QPointF& p) {
    mWorst = std::max(mWorst, mGrid.nearest(p, mWorst, &mHint));
    return mWorst < mLimit;
  }

  // The samples lo..hi of a run, which lie in a line from `from` to `to`:
  // passed over when a segment lies near enough to both ends, else halved.
  template <typename Run>
  bool along(const Run& run, int lo, int hi, const QPointF& from, const QPointF& to) {
    if (covered(from, to)) return true;
    if (lo == hi) return exact(from);
    const int mid = lo + (hi - lo) / 2;
    const QPointF m = run.sample(mid), n = run.sample(mid + 1);
    return along(run, lo, mid, from, m) && along(run, mid + 1, hi, n, to);
  }

  bool covered(const QPointF& from, const QPointF& to) {
    const int n = mGrid.count();
    const double reach = mWorst - mSlack;
    if (n == 0 || reach <= 0) return false;
    const double reach2 = reach * reach;
    // A point's distance to a segment is convex along a line: no point
    // between two lies further than the further of them.
    if (squaredTo(from, mHint) <= reach2 && squaredTo(to, mHint) <= reach2) return true;
    for (const int i : {mHint + 1 < n ? mHint + 1 : 0, mHint > 0 ? mHint - 1 : n - 1})
      if (mGrid.squaredTo(from, i) <= reach2 && mGrid.squaredTo(to, i) <= reach2) {
        mHint = i;
        return true;
      }
    return false;
  }

 private:
  // One run's end is the next one's start: the distances of the last two
  // points to the hinted segment are kept.
  double squaredTo(const QPointF& p, int i) {
    for (Known& k : mKnown)
      if (k.segment == i && k.point.x() == p.x() && k.point.y() == p.y()) return k.squared;
    mKnown[mNextKnown] = {i, p, mGrid.squaredTo(p, i)};
    const double squared = mKnown[mNextKnown].squared;
    mNextKnown ^= 1;
    return squared;
  }

  struct Known {
    int segment = -1;
    QPointF point;
    double squared = 0;
  };
  const SegmentGrid& mGrid;
  const double mSlack, mLimit;
  double mWorst = 0;
  int mHint = 0;
  Known mKnown[2];
  int mNextKnown = 0;
};

}  // namespace

QPointF StrayMeter::Run::sample(int k) const { return from + (to - from) * (double(k) / steps); }

StrayMeter::StrayMeter(const Walk& walk, const std::vector<double>& steps) {
  const int m = static_cast<int>(walk.size());
  double length = 0;
  for (int i = 0; i < m; ++i)
    if (!walk[size_t(i)].next.join) length += steps[size_t(i)];
  // Bounded work however long the walk.
  const double spacing = std::max(0.5, length / 5000);
  mRuns.reserve(size_t(m));
  for (int i = 0; i < m; ++i) {
    const QPointF& a = walk[size_t(i)].p;
    mScale = std::max({mScale, std::abs(a.x()), std::abs(a.y())});
    if (walk[size_t(i)].next.join) continue;
    const int count = std::max(1, static_cast<int>(steps[size_t(i)] / spacing));
    mRuns.push_back({a, walk[size_t((i + 1) % m)].p, count, mSamples});
    mSamples += count;
  }
}

// Only the samples that no segment near their neighbours' covers are
// searched, each in full, so the largest distance comes out to the last bit
// as if every sample had been. A first pass over every sixteenth sample
// finds a large distance early, which then covers more.
double StrayMeter::measure(const std::vector<QPointF>& figure, double limit) const {
  if (mSamples == 0) return 0;
  const SegmentGrid grid(figure);
  // Far above the rounding of the distances, however far out they lie.
  Search search(grid, 1e-9 * std::max(mScale, grid.scale()), limit);
  constexpr int kFirstEvery = 16;
  for (const Run& r : mRuns)
    for (int k = (kFirstEvery - r.first % kFirstEvery) % kFirstEvery; k < r.steps; k += kFirstEvery)
      if (const QPointF p = r.sample(k); !search.covered(p, p) && !search.exact(p)) return search.worst();
  for (const Run& r : mRuns)
    if (!search.along(r, 0, r.steps - 1, r.from, r.to)) return search.worst();
  return search.worst();
}

std::vector<QPointF> roundedPoints(const std::vector<QPointF>& points) {
  std::vector<QPointF> out;
  out.reserve(points.size());
  for (const QPointF& p : points) out.push_back(QPointF(std::round(p.x()), std::round(p.y())));
  return out;
}

}  // namespace laserpic::shapes::fit
