// SPDX-License-Identifier: GPL-3.0-or-later
// The spreading: points are spread evenly in effort, a segment's weighted
// length plus kTurnEffort for every radian the walk turns at its unanchored
// ends, so curves and unanchored corners get shorter steps than straight
// runs; each gap between anchors gets points by how far its chords would
// stray.
#include "shapes/fit/spread.h"

#include <queue>
#include <set>
#include <unordered_map>
#include <utility>

#include "shapes/fit/anchors.h"
#include "shapes/fit/stray.h"
#include "shapes/fitter.h"

namespace laserpic::shapes::fit {
namespace {

// A radian of turning counts as this many units of length when the points
// are spread, so curves get shorter steps than straight runs.
constexpr double kTurnEffort = 24.0;
// A straight run gets points once its steps, times this, are longer than
// the curves' chords stray.
constexpr double kStepWeight = 0.02;
// Joins are not the drawing: they get this share of the points their length
// would, and so show dimmer.
constexpr double kJoinWeight = 0.25;

// Points along the walk at the given positions (in the measure `at`, whose
// whole is `total`), which ascend.
std::vector<QPointF> sampleAt(const Walk& walk, const std::vector<double>& at, double total,
                              const std::vector<double>& positions) {
  std::vector<QPointF> out;
  out.reserve(positions.size());
  const int m = static_cast<int>(walk.size());
  int seg = 0;
  for (double s : positions) {
    s = std::fmod(s, total);
    if (s < 0) s += total;
    while (seg + 1 < m && at[size_t(seg) + 1] <= s) ++seg;
    const double from = at[size_t(seg)];
    const double to = seg + 1 < m ? at[size_t(seg) + 1] : total;
    const QPointF& a = walk[size_t(seg)].p;
    const QPointF& b = walk[size_t((seg + 1) % m)].p;
    const double t = to > from ? (s - from) / (to - from) : 0.0;
    out.push_back(a + (b - a) * t);
  }
  return out;
}

// Where the points go, in effort along the walk.
struct Allocation {
  std::vector<double> effort;  // at each vertex
  double total = 0;
  std::vector<double> positions;  // of the kPoints points, in effort
  std::vector<char> fixed;        // which of them are anchors
};

// How the points between the anchors are shared out.
enum class Spacing {
  // Where chords would stray most from the walk, curves weighed by turning.
  FollowCurves,
  // Evenly by length: no weight for turning, and each next point to the gap
  // with the longest steps.
  EvenLength,
};

class Spreader {
 public:
  Spreader(const Walk& walk, Spacing spacing)
      : mWalk(walk),
        mCount(static_cast<int>(walk.size())),
        mEven(spacing == Spacing::EvenLength),
        mTurnEffort(mEven ? 0.0 : kTurnEffort) {
    measure();
  }

  double walkLength() const { return mRealLength; }
  StrayMeter takeStray() { return std::move(mStray); }

  std::vector<QPointF> spread() {
    if (mMeasure.total <= 0) return std::vector<QPointF>(kPoints, mWalk[0].p);
    for (int i = 0; i < mCount; ++i)
      if (mWalk[size_t(i)].next.loop >= 0) mLoops.insert(mWalk[size_t(i)].next.loop);
    const Allocation allocation = bestAllocation();
    return separateRepeats(allocation, sampleAll(allocation, allocation.positions));
  }

 private:
  // Positions along the walk, joins counted at kJoinWeight of their length
  // (anchors are chosen in these), and the turns.
  void measure() {
    const int m = mCount;
    mMeasure.at.assign(size_t(m), 0.0);
    mSegment.assign(size_t(m), 0.0);
    std::vector<double> steps(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
      const double step = steps[size_t(i)] = distance(mWalk[size_t(i)].p, mWalk[size_t((i + 1) % m)].p);
      mRealLength += step;
      mSegment[size_t(i)] = step * (mWalk[size_t(i)].next.join ? kJoinWeight : 1.0);
      if (i + 1 < m) mMeasure.at[size_t(i) + 1] = mMeasure.at[size_t(i)] + mSegment[size_t(i)];
    }
    mStray = StrayMeter(mWalk, steps);
    mMeasure.total = mMeasure.at[size_t(m) - 1] + mSegment[size_t(m) - 1];
    // In degrees for choosing anchors and in radians for spreading points.
    mMeasure.turnDegrees.assign(size_t(m), 0.0);
    mTurn.assign(size_t(m), 0.0);
    if (m < 3) return;
    for (int i = 0; i < m; ++i) {
      mMeasure.turnDegrees[size_t(i)] =
          turnDegrees(mWalk[size_t((i + m - 1) % m)].p, mWalk[size_t(i)].p, mWalk[size_t((i + 1) % m)].p);
      mTurn[size_t(i)] = mMeasure.turnDegrees[size_t(i)] * M_PI / 180.0;
    }
  }

  // The effort at each vertex: anchored turns aside, their point is exact.
  void effortOf(Allocation& a, const std::vector<int>& anchors) const {
    std::vector<char> anchored(static_cast<size_t>(mCount), 0);
    for (int v : anchors) anchored[size_t(v)] = 1;
    a.effort.assign(static_cast<size_t>(mCount), 0.0);
    for (int i = 0; i < mCount; ++i) {
      const int next = (i + 1) % mCount;
      const double bend = ((anchored[size_t(i)] ? 0 : mTurn[size_t(i)]) +
                           (anchored[size_t(next)] ? 0 : mTurn[size_t(next)])) /
                          2 * mTurnEffort;
      const double e = mSegment[size_t(i)] + (mWalk[size_t(i)].next.join ? 0 : bend);
      if (i + 1 < mCount)
        a.effort[size_t(i) + 1] = a.effort[size_t(i)] + e;
      else
        a.total = a.effort[size_t(i)] + e;
    }
  }

  // How many points each gap between anchors gets inside it, each next one
  // to the gap that needs it most. A gap's chords stray from a curve by its
  // length times its turning over eight times the square of its steps;
  // straight gaps get points once their steps are long against that
  // (kStepWeight).
  std::vector<int> shareOut(const std::vector<int>& anchors, const std::vector<double>& length) const {
    const int k = static_cast<int>(anchors.size());
    std::vector<double> bendOf(static_cast<size_t>(k), 0.0);
    for (int i = anchors[0] + 1, j = 0; i < anchors[0] + mCount; ++i) {
      const int v = i % mCount;
      if (j + 1 < k && v == anchors[size_t(j) + 1]) {
        ++j;
        continue;
      }
      if (!mEven && !mWalk[size_t(v)].next.join && !mWalk[size_t((v + mCount - 1) % mCount)].next.join)
        bendOf[size_t(j)] += mTurn[size_t(v)];
    }
    auto need = [&](int j, int points) {
      const double steps = points + 1;
      return std::max(bendOf[size_t(j)] * length[size_t(j)] / (8 * steps * steps),
                      kStepWeight * length[size_t(j)] / steps);
    };
    std::vector<int> inner(static_cast<size_t>(k), 0);
    using Gap = std::pair<double, int>;  // need, gap; ties go to the earlier gap
    auto worse = [](const Gap& x, const Gap& y) {
      return x.first != y.first ? x.first < y.first : x.second > y.second;
    };
    std::priority_queue<Gap, std::vector<Gap>, decltype(worse)> gaps(worse);
    for (int j = 0; j < k; ++j) gaps.push({need(j, 0), j});
    for (int left = kPoints - k; left > 0; --left) {
      const int j = gaps.top().second;
      gaps.pop();
      ++inner[size_t(j)];
      gaps.push({need(j, inner[size_t(j)]), j});
    }
    return inner;
  }

  // The points for these anchors: each gap's share evenly in effort.
  Allocation allocate(std::vector<int> anchors) const {
    if (anchors.empty()) anchors.push_back(0);
    Allocation a;
    effortOf(a, anchors);
    const int k = static_cast<int>(anchors.size());
    std::vector<double> length(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) {
      const double from = a.effort[size_t(anchors[size_t(j)])];
      const double to =
          j + 1 < k ? a.effort[size_t(anchors[size_t(j) + 1])] : a.total + a.effort[size_t(anchors[0])];
      length[size_t(j)] = to - from;
    }
    const std::vector<int> inner = shareOut(anchors, length);
    a.positions.reserve(kPoints);
    for (int j = 0; j < k; ++j) {
      const double from = a.effort[size_t(anchors[size_t(j)])];
      for (int i = 0; i <= inner[size_t(j)]; ++i) {
        a.positions.push_back(from + length[size_t(j)] * i / (inner[size_t(j)] + 1));
        a.fixed.push_back(i == 0);
      }
    }
    return a;
  }

  // The walk segment a position lies on.
  static int segmentAt(const Allocation& a, double s) {
    s = std::fmod(s, a.total);
    if (s < 0) s += a.total;
    return std::max(
        0, static_cast<int>(std::upper_bound(a.effort.begin(), a.effort.end(), s) - a.effort.begin()) - 1);
  }

  std::vector<QPointF> sampleAll(const Allocation& a, const std::vector<double>& where) const {
    // Positions past the end wrap to the start; sample them in order.
    const int n = static_cast<int>(where.size());
    std::vector<std::pair<double, int>> byPosition;
    byPosition.reserve(where.size());
    for (int i = 0; i < n; ++i) {
      double s = std::fmod(where[size_t(i)], a.total);
      if (s < 0) s += a.total;
      byPosition.push_back({s, i});
    }
    std::stable_sort(byPosition.begin(), byPosition.end());
    std::vector<double> sorted;
    sorted.reserve(size_t(n));
    for (const auto& o : byPosition) sorted.push_back(o.first);
    const std::vector<QPointF> sampled = sampleAt(mWalk, a.effort, a.total, sorted);
    std::vector<QPointF> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out[size_t(byPosition[size_t(i)].second)] = sampled[size_t(i)];
    // Anchor points lie exactly on their walk point, whatever the arithmetic.
    if (where.size() == a.positions.size())
      for (int i = 0; i < n; ++i)
        if (a.fixed[size_t(i)] && where[size_t(i)] == a.positions[size_t(i)])
          out[size_t(i)] = mWalk[size_t(segmentAt(a, where[size_t(i)]))].p;
    return out;
  }

  // Outlines that come out with fewer than kLoopPoints spots get that many
  // spread evenly over them, and the rest is spread again.
  Allocation allocateWith(Anchoring anchoring) const {
    Allocation allocation = allocate(chooseAnchors(mWalk, mMeasure, {}, anchoring));
    std::unordered_map<int, std::set<std::pair<long long, long long>>> spotsOnLoop;
    const std::vector<QPointF> first = sampleAll(allocation, allocation.positions);
    for (size_t i = 0; i < first.size(); ++i) {
      const int loop = mWalk[size_t(segmentAt(allocation, allocation.positions[i]))].next.loop;
      if (loop >= 0) spotsOnLoop[loop].insert({std::llround(first[i].x()), std::llround(first[i].y())});
    }
    std::set<int> starved;
    for (int loop : mLoops)
      if (static_cast<int>(spotsOnLoop[loop].size()) < kLoopPoints) starved.insert(loop);
    // Too many starved outlines to give each its minimum: the first
    // placement starves the fewest.
    if (!starved.empty() && kLoopPoints * static_cast<int>(starved.size()) <= kPoints - kFreePoints)
      allocation = allocate(chooseAnchors(mWalk, mMeasure, starved, anchoring));
    return allocation;
  }

  // Points on every turn draw the joins as single lines and keep corners
  // sharp; when points are short, that can cost the drawing itself, so the
  // leaner ways are tried too and taken when they follow it clearly better.
  // A drawing far too long for its points is rough whichever way; even
  // spacing keeps its corners whatever a leaner placement would gain.
  Allocation bestAllocation() const {
    Allocation allocation = allocateWith(mEven ? Anchoring::DrawingTurns : Anchoring::Turns);
    const bool compare = !mEven && mRealLength / kPoints <= 2 * kComfortableStep;
    double best = -1;
    for (Anchoring other : {Anchoring::DrawingTurns, Anchoring::None}) {
      if (!compare) break;
      Allocation candidate = allocateWith(other);
      if (candidate.fixed == allocation.fixed && candidate.positions == allocation.positions) continue;
      if (best < 0) best = mStray.measure(sampleAll(allocation, allocation.positions));
      const double stray = mStray.measure(sampleAll(candidate, candidate.positions), best * kClearlyBetter);
      if (stray < best * kClearlyBetter) {
        best = stray;
        allocation = std::move(candidate);
      }
    }
    return allocation;
  }

  // Spots taken twice on a line walked twice: the later point moves half a
  // step along the walk. Elsewhere the spot is needed again, as where an
  // outline closes, and anchors stay.
  std::vector<QPointF> separateRepeats(const Allocation& allocation, std::vector<QPointF> out) const {
    const std::vector<double>& positions = allocation.positions;
    const int n = static_cast<int>(positions.size());
    std::set<std::pair<int, int>> spots;
    std::vector<double> moved = positions;
    bool anyMoved = false;
    for (int i = 0; i < n; ++i) {
      const std::pair<int, int> spot{toField(out[size_t(i)].x()), toField(out[size_t(i)].y())};
      if (spots.insert(spot).second || allocation.fixed[size_t(i)]) continue;
      if (!mWalk[size_t(segmentAt(allocation, positions[size_t(i)]))].next.twice) continue;
      const double here = positions[size_t(i)];
      const double before = i > 0 ? positions[size_t(i) - 1] : positions[size_t(n) - 1] - allocation.total;
      const double after = i + 1 < n ? positions[size_t(i) + 1] : positions[0] + allocation.total;
      const double step = std::min(here - before, after - here);
      moved[size_t(i)] = positions[size_t(i)] + step / 2;
      anyMoved = true;
    }
    if (anyMoved) {
      const std::vector<QPointF> again = sampleAll(allocation, moved);
      for (int i = 0; i < n; ++i)
        if (moved[size_t(i)] != positions[size_t(i)]) out[size_t(i)] = again[size_t(i)];
    }
    return out;
  }

  const Walk& mWalk;
  const int mCount;
  const bool mEven;
  const double mTurnEffort;  // none for even spacing: a step is its length
  WalkMeasure mMeasure;
  std::vector<double> mSegment;  // weighted length of the segment from each point
  std::vector<double> mTurn;     // in radians
  double mRealLength = 0;
  StrayMeter mStray;
  std::set<int> mLoops;  // the closed outlines the walk runs along
};

}  // namespace

Spread spreadAlong(const Walk& walk) {
  Spreader spreader(walk, Spacing::FollowCurves);
  Spread out;
  out.points = spreader.spread();
  out.walkLength = spreader.walkLength();
  out.stray = spreader.takeStray();
  return out;
}

std::vector<QPointF> spreadEvenlyAlong(const Walk& walk) {
  return Spreader(walk, Spacing::EvenLength).spread();
}

}  // namespace laserpic::shapes::fit
