// SPDX-License-Identifier: GPL-3.0-or-later
// The joins: Borůvka's algorithm over the joinable vertices, each round
// finding every part's nearest other part in a point tree. A vertex
// remembers its nearest point outside its part; that stays true until the
// two parts merge, so most rounds search little.
#include "shapes/fit/joins.h"

#include <functional>
#include <limits>
#include <tuple>

#include "shapes/fit/point_tree.h"

namespace laserpic::shapes::fit {
namespace {

// Points of one part asked for their nearest other part in one round, at
// least; a part's best answer after that many stands for it.
constexpr int kMostAskedPerPart = 64;
// How many vertices either side of a chosen join end are tried for a
// shorter join.
constexpr int kRefineReach = 6;

// The vertices where a join may end, about `spacing` apart along a stroke,
// its ends always among them.
std::vector<int> joinableVertices(const Stroke& l, double spacing) {
  std::vector<int> out{0};
  double run = 0;
  const int n = static_cast<int>(l.points.size());
  for (int i = 1; i < n; ++i) {
    run += distance(l.points[size_t(i - 1)], l.points[size_t(i)]);
    if (run >= spacing || (!l.closed && i == n - 1)) {
      out.push_back(i);
      run = 0;
    }
  }
  return out;
}

// A vertex index `delta` from `centre`, round a closed stroke; -1 past an
// open one's ends.
int vertexNear(const Stroke& s, int centre, int delta) {
  const int n = static_cast<int>(s.points.size());
  const int i = centre + delta;
  if (s.closed) return ((i % n) + n) % n;
  return i < 0 || i >= n ? -1 : i;
}

// Looks near the chosen ends for a shorter join on the full vertex lists.
Join refine(const Drawing& strokes, Join j) {
  const Stroke& a = strokes[size_t(j.lineA)];
  const Stroke& b = strokes[size_t(j.lineB)];
  const int na = static_cast<int>(a.points.size()), nb = static_cast<int>(b.points.size());
  const int reachA = std::min(na / 2, kRefineReach), reachB = std::min(nb / 2, kRefineReach);
  const int centreA = j.vertexA, centreB = j.vertexB;
  double best = distance(a.points[size_t(centreA)], b.points[size_t(centreB)]);
  for (int da = -reachA; da <= reachA; ++da) {
    const int i = vertexNear(a, centreA, da);
    if (i < 0) continue;
    for (int db = -reachB; db <= reachB; ++db) {
      const int k = vertexNear(b, centreB, db);
      if (k < 0) continue;
      const double d = distance(a.points[size_t(i)], b.points[size_t(k)]);
      if (d < best) {
        best = d;
        j.vertexA = i;
        j.vertexB = k;
      }
    }
  }
  return j;
}

// One round's answer for a part: distance, its point, the other part's point.
using Offer = std::tuple<double, int, int>;

class PartJoiner {
 public:
  PartJoiner(const Drawing& strokes, double spacing, Clock& clock) : mStrokes(strokes), mClock(clock) {
    for (int li = 0; li < static_cast<int>(strokes.size()); ++li)
      for (int vi : joinableVertices(strokes[size_t(li)], spacing)) {
        mPoints.push_back(strokes[size_t(li)].points[size_t(vi)]);
        mLine.push_back(li);
        mVertex.push_back(vi);
      }
    mCount = static_cast<int>(mPoints.size());
    mNearest.assign(size_t(mCount), -1);
    mNearestDistance.assign(size_t(mCount), 0);
    mLabel.resize(size_t(mCount));
  }

  std::vector<Join> join(const std::vector<int>& strokePart) {
    PointTree tree(mPoints);
    UnionFind parts(static_cast<int>(mStrokes.size()));
    for (int li = 0; li < static_cast<int>(mStrokes.size()); ++li) parts.unite(li, strokePart[size_t(li)]);
    int remaining = 0;
    for (int li = 0; li < static_cast<int>(mStrokes.size()); ++li) remaining += parts.find(li) == li;
    std::vector<Join> joins;
    while (remaining > 1) {
      for (int i = 0; i < mCount; ++i) mLabel[size_t(i)] = parts.find(mLine[size_t(i)]);
      tree.relabel(mLabel);
      std::vector<Offer> offers = roundOffers(tree);
      std::sort(offers.begin(), offers.end());
      int merged = 0;
      for (const auto& [d, i, target] : offers) {
        if (!parts.unite(mLine[size_t(i)], mLine[size_t(target)])) continue;
        ++merged;
        --remaining;
        joins.push_back(refine(mStrokes, {mLine[size_t(i)], mVertex[size_t(i)], mLine[size_t(target)],
                                          mVertex[size_t(target)]}));
      }
      if (merged == 0) break;
    }
    return joins;
  }

 private:
  // The points grouped by part, in index order within each (a counting
  // sort: labels are stroke numbers).
  std::vector<int> byPart() const {
    std::vector<int> order(static_cast<size_t>(mCount));
    std::vector<int> start(mStrokes.size() + 1, 0);
    for (int i = 0; i < mCount; ++i) ++start[size_t(mLabel[size_t(i)]) + 1];
    for (size_t l = 1; l < start.size(); ++l) start[l] += start[l - 1];
    for (int i = 0; i < mCount; ++i) order[size_t(start[size_t(mLabel[size_t(i)])]++)] = i;
    return order;
  }

  // Each part's nearest other part.
  std::vector<Offer> roundOffers(const PointTree& tree) {
    std::vector<Offer> offers;
    const std::vector<int> order = byPart();
    for (size_t from = 0; from < order.size();) {
      size_t to = from;
      while (to < order.size() && mLabel[size_t(order[to])] == mLabel[size_t(order[from])]) ++to;
      if (const Offer offer = partOffer(tree, order, from, to); std::get<1>(offer) >= 0)
        offers.push_back(offer);
      from = to;
    }
    return offers;
  }

  // The nearest other part of the part whose points are order[from..to). A
  // point's last answer is a lower bound on its next one, so the points are
  // asked in the order of those bounds, and only until one still stands: a
  // big part asks few. None (index -1) when no other part answers.
  Offer partOffer(const PointTree& tree, const std::vector<int>& order, size_t from, size_t to) {
    mHeap.clear();
    for (size_t k = from; k < to; ++k) mHeap.push_back({mNearestDistance[size_t(order[k])], order[k]});
    std::make_heap(mHeap.begin(), mHeap.end(), std::greater<>());
    // A part of many points that crowds among others would ask them all;
    // past this many answers its best so far will do.
    int asked = 0;
    const int mostAsked = std::max(kMostAskedPerPart, static_cast<int>(to - from) / 16);
    Offer bestSoFar{std::numeric_limits<double>::infinity(), -1, -1};
    while (!mHeap.empty()) {
      mClock.tick();
      if (asked >= mostAsked && std::get<1>(bestSoFar) >= 0) return bestSoFar;
      std::pop_heap(mHeap.begin(), mHeap.end(), std::greater<>());
      const auto [bound, i] = mHeap.back();
      mHeap.pop_back();
      int& target = mNearest[size_t(i)];
      const bool stands = target >= 0 && mLabel[size_t(target)] != mLabel[size_t(i)];
      if (stands && bound == mNearestDistance[size_t(i)]) return {bound, i, target};
      if (!stands) {
        target = tree.nearestOther(mPoints[size_t(i)], mLabel[size_t(i)], &mNearestDistance[size_t(i)]);
        ++asked;
        if (target < 0) continue;
        bestSoFar = std::min(bestSoFar, std::make_tuple(mNearestDistance[size_t(i)], i, target));
      }
      mHeap.push_back({mNearestDistance[size_t(i)], i});
      std::push_heap(mHeap.begin(), mHeap.end(), std::greater<>());
    }
    return {0, -1, -1};
  }

  const Drawing& mStrokes;
  Clock& mClock;
  // The joinable vertices: where, on which stroke, which vertex.
  std::vector<QPointF> mPoints;
  std::vector<int> mLine, mVertex;
  int mCount = 0;
  std::vector<int> mNearest;  // each point's last answer
  std::vector<double> mNearestDistance;
  std::vector<int> mLabel;  // each point's part this round
  std::vector<std::pair<double, int>> mHeap;
};

}  // namespace

std::vector<Join> joinParts(const Drawing& strokes, const std::vector<int>& strokePart, double spacing,
                            Clock& clock) {
  return PartJoiner(strokes, spacing, clock).join(strokePart);
}

}  // namespace laserpic::shapes::fit
