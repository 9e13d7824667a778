// SPDX-License-Identifier: GPL-3.0-or-later
// The anchors: turns of the drawing, then the ends of joins, then the
// minimum of points on closed outlines that would come out starved.
#include "shapes/fit/anchors.h"

#include <unordered_map>
#include <utility>

namespace laserpic::shapes::fit {
namespace {

// Where a join meets the drawing, a much gentler turn than kCornerDegrees
// already deserves a point.
constexpr double kJoinTurnDegrees = 5.0;
// Turns and ends may take at most this many points, so that the runs
// between them keep enough to stay smooth.
constexpr int kMostFixed = kPoints / 2;
// Turns closer than this along the walk to a point already placed add
// nothing the eye could see.
constexpr double kCornerSpacing = 0.75;

struct Candidate {
  int bucket;  // tens of degrees of turning
  int index;
};

// Within each bucket of like sharpness (ordered sharpest first), the
// bit-reversed rank: first, middle, quarters, ... so that the turns taken
// first spread along the walk.
void spreadWithinBuckets(std::vector<Candidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.bucket > b.bucket; });
  for (size_t from = 0; from < candidates.size();) {
    size_t to = from;
    while (to < candidates.size() && candidates[to].bucket == candidates[from].bucket) ++to;
    const size_t n = to - from;
    int bits = 0;
    while ((size_t(1) << bits) < n) ++bits;
    auto reversed = [bits](size_t r) {
      size_t out = 0;
      for (int b = 0; b < bits; ++b)
        if (r & (size_t(1) << b)) out |= size_t(1) << (bits - 1 - b);
      return out;
    };
    std::vector<std::pair<size_t, int>> keyed;
    for (size_t r = 0; r < n; ++r) keyed.push_back({reversed(r), candidates[from + r].index});
    std::sort(keyed.begin(), keyed.end());
    for (size_t r = 0; r < n; ++r) candidates[from + r].index = keyed[r].second;
    from = to;
  }
}

// A spot on the field a quarter (`scale` 4) or half (2) unit wide.
std::pair<long long, long long> spotOf(const QPointF& p, double scale) {
  return {std::llround(p.x() * scale), std::llround(p.y() * scale)};
}

class AnchorPicker {
 public:
  AnchorPicker(const Walk& walk, const WalkMeasure& measure)
      : mWalk(walk), mMeasure(measure), mCount(static_cast<int>(walk.size())), mIsAnchor(walk.size(), 0) {}

  // Turns of the source first, then those where joins leave and meet it.
  // Turns alike in sharpness are alike in need. Where a join meets the
  // drawing the figure must pass exactly, however gently the walk turns
  // there, or its chord cuts the outline short.
  void takeTurns(Anchoring anchoring) {
    std::vector<Candidate> candidates, joinTurns;
    for (int i = 0; i < mCount; ++i) {
      const double turn = mMeasure.turnDegrees[size_t(i)];
      if (mWalk[size_t(i)].joinEnd && turn > kJoinTurnDegrees)
        joinTurns.push_back({static_cast<int>(turn / 10), i});
      else if (!mWalk[size_t(i)].joinEnd && turn > kCornerDegrees)
        candidates.push_back({static_cast<int>(turn / 10), i});
    }
    spreadWithinBuckets(candidates);
    if (anchoring != Anchoring::None) take(candidates);
    if (anchoring == Anchoring::Turns) takeJoinEnds(joinTurns);
  }

  // Outlines named get what they lack of their minimum, counting the turns
  // on them, while some points stay free to follow the curves.
  void takeLoopMinimum(const std::set<int>& anchorLoops) {
    // Closed outlines: their segments along the walk, in walk order.
    std::unordered_map<int, std::vector<int>> loopSegments;
    std::vector<int> loopOrder;
    for (int i = 0; i < mCount; ++i) {
      const int loop = mWalk[size_t(i)].next.loop;
      if (loop < 0) continue;
      auto [it, inserted] = loopSegments.try_emplace(loop);
      if (inserted) loopOrder.push_back(loop);
      it->second.push_back(i);
    }
    std::vector<std::pair<double, int>> byLength;
    for (int loop : loopOrder) {
      if (!anchorLoops.count(loop)) continue;
      double length = 0;
      for (int i : loopSegments[loop]) length += segmentLength(i);
      byLength.push_back({-length, loop});
    }
    std::stable_sort(byLength.begin(), byLength.end());
    for (const auto& [negative, loop] : byLength)
      if (!takeOnOutline(loopSegments[loop], -negative)) break;
  }

  std::vector<int> anchors() {
    std::sort(mAnchors.begin(), mAnchors.end());
    return mAnchors;
  }

 private:
  bool crowded(double s) const {
    const double total = mMeasure.total;
    auto next = mTaken.lower_bound(s);
    if (next != mTaken.end() && *next - s < kCornerSpacing) return true;
    if (next == mTaken.end() && !mTaken.empty() && *mTaken.begin() + total - s < kCornerSpacing) return true;
    if (next != mTaken.begin() && s - *std::prev(next) < kCornerSpacing) return true;
    if (next == mTaken.begin() && !mTaken.empty() && s + total - *mTaken.rbegin() < kCornerSpacing)
      return true;
    return false;
  }

  // At most kMostFixed in all; none crowding one already taken.
  void take(const std::vector<Candidate>& list) {
    for (const Candidate& c : list) {
      if (static_cast<int>(mAnchors.size()) >= kMostFixed) break;
      const double s = mMeasure.at[size_t(c.index)];
      if (crowded(s)) continue;
      mTaken.insert(s);
      mAnchors.push_back(c.index);
      mIsAnchor[size_t(c.index)] = 1;
    }
  }

  // A join drawn out and back along one line needs both its ends, twice:
  // worth it only when every join can have them. Otherwise each join end
  // once, where the walk first passes it, if they all fit; else the points
  // serve the drawing itself, and the joins cut across.
  void takeJoinEnds(const std::vector<Candidate>& joinTurns) {
    if (static_cast<int>(mAnchors.size() + joinTurns.size()) <= kMostFixed) {
      take(joinTurns);
      return;
    }
    std::set<std::pair<long long, long long>> seen;
    std::vector<Candidate> once;
    std::vector<Candidate> inOrder = joinTurns;
    std::sort(inOrder.begin(), inOrder.end(),
              [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
    for (const Candidate& c : inOrder)
      if (seen.insert(spotOf(mWalk[size_t(c.index)].p, 4)).second) once.push_back(c);
    if (static_cast<int>(mAnchors.size() + once.size()) <= kMostFixed) take(once);
  }

  double segmentLength(int i) const {
    return (i + 1 < mCount ? mMeasure.at[size_t(i) + 1] : mMeasure.total) - mMeasure.at[size_t(i)];
  }

  // Evenly along the outline, at the vertex nearest each mark, until it has
  // kLoopPoints spots. False when the points run short: no more outlines.
  bool takeOnOutline(const std::vector<int>& segs, double length) {
    // Points on the outline already, counting one spot once.
    std::set<std::pair<long long, long long>> spots;
    for (int i : segs)
      for (int v : {i, (i + 1) % mCount})
        if (mIsAnchor[size_t(v)]) spots.insert(spotOf(mWalk[size_t(v)].p, 2));
    int have = static_cast<int>(spots.size());
    if (have >= kLoopPoints) return true;
    if (static_cast<int>(mAnchors.size()) + (kLoopPoints - have) > kPoints - kFreePoints / 2) return false;
    double run = 0;
    int mark = 0;
    for (int i : segs) {
      const double l = segmentLength(i);
      while (mark < kLoopPoints && run + l >= length * mark / kLoopPoints) {
        const double into = length * mark / kLoopPoints - run;
        const int v = into * 2 <= l ? i : (i + 1) % mCount;
        ++mark;
        if (mIsAnchor[size_t(v)] || have >= kLoopPoints) continue;
        mIsAnchor[size_t(v)] = 1;
        mAnchors.push_back(v);
        ++have;
      }
      run += l;
    }
    return true;
  }

  const Walk& mWalk;
  const WalkMeasure& mMeasure;
  const int mCount;
  std::set<double> mTaken;  // positions along the walk of the turns taken
  std::vector<char> mIsAnchor;
  std::vector<int> mAnchors;
};

}  // namespace

std::vector<int> chooseAnchors(const Walk& walk, const WalkMeasure& measure, const std::set<int>& anchorLoops,
                               Anchoring anchoring) {
  if (walk.size() < 3) return {};
  AnchorPicker picker(walk, measure);
  picker.takeTurns(anchoring);
  picker.takeLoopMinimum(anchorLoops);
  return picker.anchors();
}

}  // namespace laserpic::shapes::fit
