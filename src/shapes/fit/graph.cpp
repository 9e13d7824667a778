// SPDX-License-Identifier: GPL-3.0-or-later
// The graph: nodes where ends meet or where an end touches another stroke,
// edges along the strokes between them, and the joins that connect the
// parts. Nodes and edges are made in a fixed order, so the same drawing
// always gives the same graph.
#include "shapes/fit/graph.h"

#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "shapes/fit/joins.h"

namespace laserpic::shapes::fit {
namespace {

// An end this close to another stroke touches it: drawn letters often stop a
// little short of the line they meet, and a unit is still below what the
// figure's steps show.
constexpr double kTouching = 1.0;
// A grid cell holding more segments than this is a crowd, where strokes are
// joined rather than split at every touch: that keeps the work linear.
constexpr size_t kCrowdedCell = 64;

// Nodes of the stroke graph: ends that lie within kSameSpot of a node
// already made are that node. The cells over the drawing lie in an array
// when there are no more of them than a few per node expected (a placed
// drawing), so that neighbours lie side by side in memory; cells beyond, or
// of a drawing too wide for that, are kept in a table by key.
class NodeSet {
 public:
  NodeSet(const Bounds& area, size_t expected) {
    mPositions.reserve(expected);
    mNext.reserve(expected);
    if (area.empty) return;
    mX0 = cellOf(area.left);
    mY0 = cellOf(area.top);
    const double columns = double(cellOf(area.right) - mX0 + 1), rows = double(cellOf(area.bottom) - mY0 + 1);
    if (columns * rows > 4.0 * double(expected) + 4096) {
      mHead.reserve(expected);
      return;
    }
    mColumns = static_cast<long long>(columns);
    mRows = static_cast<long long>(rows);
    mDense.assign(size_t(mColumns * mRows), -1);
  }

  int add(const QPointF& p) {
    const long long cx = cellOf(p.x()), cy = cellOf(p.y());
    int best = -1;
    double bestDistance = kSameSpot;
    for (long long dy = -1; dy <= 1; ++dy)
      for (long long dx = -1; dx <= 1; ++dx)
        for (int n = headOf(cx + dx, cy + dy); n >= 0; n = mNext[size_t(n)]) {
          const double d = distance(mPositions[size_t(n)], p);
          if (d <= bestDistance && (best < 0 || d < bestDistance || n < best)) {
            bestDistance = d;
            best = n;
          }
        }
    if (best >= 0) return best;
    const int id = static_cast<int>(mPositions.size());
    mPositions.push_back(p);
    int& head = headAt(cx, cy);
    mNext.push_back(head);
    head = id;
    return id;
  }
  const QPointF& at(int n) const { return mPositions[size_t(n)]; }
  int size() const { return static_cast<int>(mPositions.size()); }
  std::vector<QPointF> take() { return std::move(mPositions); }

 private:
  static long long cellOf(double v) { return static_cast<long long>(std::floor(v / kSameSpot)); }
  bool inArray(long long cx, long long cy) const {
    return cx >= mX0 && cy >= mY0 && cx - mX0 < mColumns && cy - mY0 < mRows;
  }
  // The newest node of a cell, or -1.
  int headOf(long long cx, long long cy) const {
    if (inArray(cx, cy)) return mDense[size_t((cy - mY0) * mColumns + (cx - mX0))];
    const auto found = mHead.find(cellKey(cx, cy));
    return found == mHead.end() ? -1 : found->second;
  }
  int& headAt(long long cx, long long cy) {
    if (inArray(cx, cy)) return mDense[size_t((cy - mY0) * mColumns + (cx - mX0))];
    return mHead.try_emplace(cellKey(cx, cy), -1).first->second;
  }

  std::vector<QPointF> mPositions;
  // Each cell's nodes as a list threaded through mNext.
  long long mX0 = 0, mY0 = 0, mColumns = 0, mRows = 0;
  std::vector<int> mDense;
  std::unordered_map<long long, int> mHead;
  std::vector<int> mNext;
};

// A place on a stroke where it meets a node: vertex index plus the fraction
// of the way to the next vertex.
struct Cut {
  double position;
  int node;
};

// The grid of the strokes' segments near ends, as one sorted list of (cell,
// stroke, segment): no list per cell to allocate.
struct GridEntry {
  long long cell;
  int line, segment;
  bool operator<(const GridEntry& o) const { return cell < o.cell; }
};

class GraphBuilder {
 public:
  GraphBuilder(const Drawing& strokes, Clock& clock)
      : mStrokes(strokes),
        mLineCount(static_cast<int>(strokes.size())),
        mClock(clock),
        mNodes(boundsOf(strokes), 2 * strokes.size()),
        mParts(mLineCount) {
    mLineEnds.assign(size_t(mLineCount), {-1, -1});
  }

  // Ends, and single spots, become nodes.
  void addEnds() {
    for (int li = 0; li < mLineCount; ++li) {
      mClock.tick();
      const Stroke& l = mStrokes[size_t(li)];
      if (l.closed) continue;
      const int first = mNodes.add(l.points.front());
      reach(first, li);
      mCuts.push_back({li, {0, first}});
      mEndNodes.push_back(first);
      mLineEnds[size_t(li)].first = first;
      if (l.points.size() > 1) {
        const int last = mNodes.add(l.points.back());
        reach(last, li);
        mCuts.push_back({li, {double(l.points.size() - 1), last}});
        mEndNodes.push_back(last);
        mLineEnds[size_t(li)].second = last;
      }
    }
  }

  // An end that touches another stroke between its ends cuts it there.
  void cutAtTouches(double spacing) {
    const double cell = std::max(1.0, spacing);
    const std::vector<GridEntry> segments = segmentGrid(cell);
    std::sort(mEndNodes.begin(), mEndNodes.end());
    mEndNodes.erase(std::unique(mEndNodes.begin(), mEndNodes.end()), mEndNodes.end());
    for (int node : mEndNodes) {
      const QPointF p = mNodes.at(node);
      const GridEntry key{cellKey(cellOf(p.x(), cell), cellOf(p.y(), cell)), 0, 0};
      const auto [from, to] = std::equal_range(segments.begin(), segments.end(), key);
      if (from == to || size_t(to - from) > kCrowdedCell) continue;
      cutAt(node, from, to);
    }
  }

  // The part of each stroke as the source's strokes connect them.
  std::vector<int> strokeParts() {
    std::vector<int> strokePart(static_cast<size_t>(mLineCount));
    for (int li = 0; li < mLineCount; ++li) strokePart[size_t(li)] = mParts.find(li);
    return strokePart;
  }

  // Joins between the parts end at new nodes, or at the end there.
  void addJoins(const std::vector<Join>& joins) {
    for (const Join& j : joins) {
      int ends[2];
      const int line[2] = {j.lineA, j.lineB};
      const int vertex[2] = {j.vertexA, j.vertexB};
      for (int side = 0; side < 2; ++side) {
        const Stroke& l = mStrokes[size_t(line[side])];
        const int node = mNodes.add(l.points[size_t(vertex[side])]);
        mCuts.push_back({line[side], {double(vertex[side]), node}});
        reach(node, line[side]);
        ends[side] = node;
      }
      if (ends[0] == ends[1]) continue;
      addStraightEdge(ends[0], ends[1], true);
    }
  }

  // The strokes cut into edges between their nodes; a closed stroke that
  // nothing touches gets a node of its own.
  void cutIntoEdges() {
    std::vector<char> hasCut(static_cast<size_t>(mLineCount), 0);
    for (const auto& [li, cut] : mCuts) hasCut[size_t(li)] = 1;
    for (int li = 0; li < mLineCount; ++li) {
      if (!mStrokes[size_t(li)].closed || hasCut[size_t(li)]) continue;
      const int node = mNodes.add(mStrokes[size_t(li)].points[0]);
      reach(node, li);
      mCuts.push_back({li, {0, node}});
    }
    std::sort(mCuts.begin(), mCuts.end(), [](const std::pair<int, Cut>& x, const std::pair<int, Cut>& y) {
      if (x.first != y.first) return x.first < y.first;
      return x.second.position != y.second.position ? x.second.position < y.second.position
                                                    : x.second.node < y.second.node;
    });
    std::vector<Cut> unique;
    for (size_t from = 0; from < mCuts.size();) {
      mClock.tick();
      const int li = mCuts[from].first;
      size_t to = from;
      unique.clear();
      for (; to < mCuts.size() && mCuts[to].first == li; ++to)
        if (unique.empty() || mCuts[to].second.position - unique.back().position > 1e-9)
          unique.push_back(mCuts[to].second);
      from = to;
      addPieces(li, unique);
    }
  }

  // Ends that stop short of each other, bridged by a line.
  void addBridges() {
    std::sort(mBridges.begin(), mBridges.end());
    mBridges.erase(std::unique(mBridges.begin(), mBridges.end()), mBridges.end());
    for (const auto& [a, b] : mBridges) addStraightEdge(a, b, false);
  }

  // A node's part, and the degree it has on the source's strokes.
  Graph finish(std::vector<int> strokePart) {
    Graph g;
    g.nodePart.assign(size_t(mNodes.size()), -1);
    g.strokeDegree.assign(size_t(mNodes.size()), 0);
    for (int node = 0; node < static_cast<int>(mNodeLine.size()); ++node)
      if (mNodeLine[size_t(node)] >= 0)
        g.nodePart[size_t(node)] = strokePart[size_t(mNodeLine[size_t(node)])];
    for (Edge& e : mEdges) {
      for (size_t i = 1; i < e.points.size(); ++i) e.length += distance(e.points[i - 1], e.points[i]);
      if (!e.join) {
        ++g.strokeDegree[size_t(e.a)];
        ++g.strokeDegree[size_t(e.b)];
      }
    }
    g.nodes = mNodes.take();
    g.edges = std::move(mEdges);
    g.strokePart = std::move(strokePart);
    return g;
  }

 private:
  static long long cellOf(double v, double cell) { return static_cast<long long>(std::floor(v / cell)); }

  // The first stroke to reach a node names it; later ones join its part.
  void reach(int node, int line) {
    if (node >= static_cast<int>(mNodeLine.size())) mNodeLine.resize(size_t(node) + 1, -1);
    if (mNodeLine[size_t(node)] < 0)
      mNodeLine[size_t(node)] = line;
    else
      mParts.unite(mNodeLine[size_t(node)], line);
  }

  // Only the cells where an end lies are ever looked at.
  std::vector<GridEntry> segmentGrid(double cell) {
    std::vector<GridEntry> segments;
    if (mEndNodes.empty()) return segments;
    std::unordered_set<long long> wanted;
    for (int node : mEndNodes)
      wanted.insert(cellKey(cellOf(mNodes.at(node).x(), cell), cellOf(mNodes.at(node).y(), cell)));
    for (int li = 0; li < mLineCount; ++li) {
      const Stroke& l = mStrokes[size_t(li)];
      const int n = static_cast<int>(l.points.size());
      const int count = l.closed ? n : n - 1;
      for (int i = 0; i < count; ++i) {
        mClock.tick();
        const QPointF& a = l.points[size_t(i)];
        const QPointF& b = l.points[size_t((i + 1) % n)];
        for (long long cy = cellOf(std::min(a.y(), b.y()) - kTouching, cell);
             cy <= cellOf(std::max(a.y(), b.y()) + kTouching, cell); ++cy)
          for (long long cx = cellOf(std::min(a.x(), b.x()) - kTouching, cell);
               cx <= cellOf(std::max(a.x(), b.x()) + kTouching, cell); ++cx)
            if (const long long key = cellKey(cx, cy); wanted.count(key)) segments.push_back({key, li, i});
      }
    }
    std::stable_sort(segments.begin(), segments.end());
    return segments;
  }

  // Cuts the strokes that `node` touches among the segments of its cell, at
  // the nearest touch on each.
  void cutAt(int node, std::vector<GridEntry>::const_iterator from,
             std::vector<GridEntry>::const_iterator to) {
    const QPointF p = mNodes.at(node);
    mTouches.clear();  // line, distance, position
    for (auto e = from; e != to; ++e) {
      const int li = e->line, i = e->segment;
      const Stroke& l = mStrokes[size_t(li)];
      const int n = static_cast<int>(l.points.size());
      double t = 0;
      const QPointF& a = l.points[size_t(i)];
      const QPointF& b = l.points[size_t((i + 1) % n)];
      const double d = segmentDistance(p, a, b, &t);
      if (d > kTouching) continue;
      const QPointF at = a + (b - a) * t;
      if (!l.closed && (distance(at, l.points.front()) <= 2 * kTouching ||
                        distance(at, l.points.back()) <= 2 * kTouching)) {
        bridgeNearEnds(node, li);
        continue;
      }
      mTouches.push_back({li, d, i + t});
    }
    std::sort(mTouches.begin(), mTouches.end());
    for (size_t k = 0; k < mTouches.size(); ++k) {
      const auto& [li, d, position] = mTouches[k];
      if (k > 0 && std::get<0>(mTouches[k - 1]) == li) continue;
      double pos = position;
      if (mStrokes[size_t(li)].closed && pos >= double(mStrokes[size_t(li)].points.size())) pos = 0;
      mCuts.push_back({li, {pos, node}});
      reach(node, li);
    }
  }

  // Near a stroke's end: two ends that stop short of each other are bridged,
  // as ends that meet are one node.
  void bridgeNearEnds(int node, int li) {
    const QPointF p = mNodes.at(node);
    for (const int end : {mLineEnds[size_t(li)].first, mLineEnds[size_t(li)].second})
      if (end >= 0 && end != node && distance(mNodes.at(end), p) <= kTouching) {
        mBridges.push_back({std::min(node, end), std::max(node, end)});
        reach(end, li);
        reach(node, li);
      }
  }

  // The edges of one stroke between its cuts, in order along it.
  void addPieces(int li, const std::vector<Cut>& cuts) {
    const Stroke& l = mStrokes[size_t(li)];
    const int n = static_cast<int>(l.points.size());
    const int pieces = l.closed ? static_cast<int>(cuts.size()) : static_cast<int>(cuts.size()) - 1;
    for (int k = 0; k < pieces; ++k) {
      const Cut& start = cuts[size_t(k)];
      const Cut& end = cuts[size_t((k + 1) % cuts.size())];
      double stop = end.position;
      if (l.closed && stop <= start.position) stop += n;
      Edge e;
      e.a = start.node;
      e.b = end.node;
      e.loop = l.closed ? li : -1;
      e.points.push_back(mNodes.at(start.node));
      for (long long v = static_cast<long long>(std::floor(start.position)) + 1; double(v) < stop - 1e-9; ++v)
        e.points.push_back(l.points[size_t(v % n)]);
      e.points.push_back(mNodes.at(end.node));
      mEdges.push_back(std::move(e));
    }
  }

  void addStraightEdge(int a, int b, bool join) {
    Edge e;
    e.a = a;
    e.b = b;
    e.join = join;
    e.points = {mNodes.at(a), mNodes.at(b)};
    mEdges.push_back(std::move(e));
  }

  const Drawing& mStrokes;
  const int mLineCount;
  Clock& mClock;
  NodeSet mNodes;
  std::vector<Edge> mEdges;
  // Every stroke's cuts in one list, sorted by stroke when the edges are made.
  std::vector<std::pair<int, Cut>> mCuts;
  std::vector<int> mNodeLine;  // the first stroke that reached a node
  UnionFind mParts;
  std::vector<int> mEndNodes;
  std::vector<std::pair<int, int>> mLineEnds;  // each open stroke's end nodes
  std::vector<std::pair<int, int>> mBridges;
  std::vector<std::tuple<int, double, double>> mTouches;
};

}  // namespace

Graph buildGraph(const Drawing& strokes, double spacing, double joinSpacing, Clock& clock) {
  GraphBuilder builder(strokes, clock);
  builder.addEnds();
  builder.cutAtTouches(spacing);
  std::vector<int> strokePart = builder.strokeParts();
  builder.addJoins(joinParts(strokes, strokePart, joinSpacing, clock));
  builder.cutIntoEdges();
  builder.addBridges();
  return builder.finish(std::move(strokePart));
}

}  // namespace laserpic::shapes::fit
