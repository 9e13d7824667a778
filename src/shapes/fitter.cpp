// SPDX-License-Identifier: GPL-3.0-or-later
#include "fitter.h"

#include <QElapsedTimer>
#include <QLineF>
#include <QLocale>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <queue>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "shapes/point_tree.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace laserpic::shapes {
namespace {

constexpr int kPoints = model::kPointCount;
// The longer side of a fitted drawing spans 2..253.
constexpr double kFitLow = 2.0;
constexpr double kFitHigh = 253.0;
// A turn sharper than this deserves a point of its own.
constexpr double kCornerDegrees = 30.0;
// Where a join meets the drawing, a much gentler turn already does.
constexpr double kJoinTurnDegrees = 5.0;
// Turns and ends may take at most this many points, so that the runs
// between them keep enough to stay smooth.
constexpr int kMostFixed = kPoints / 2;
// A closed outline with fewer points is no longer recognisable.
constexpr int kLoopPoints = 4;
// Outlines get their minimum only while this many points stay free of it
// (and half of them of all anchors), so that the runs between anchors still
// follow the curves.
constexpr int kFreePoints = 64;
// Ends closer than this are one node; a line this close to a stroke's end
// touches it. Half a field unit is below what the device shows.
constexpr double kSameSpot = 0.5;
// An end this close to another stroke touches it: drawn letters often stop a
// little short of the line they meet, and a unit is still below what the
// figure's steps show.
constexpr double kTouching = 1.0;
// Vertices closer than this along a stroke add nothing the eye could see.
constexpr double kThinning = 0.1;
// A radian of turning counts as this many units of length when the points
// are spread, so curves get shorter steps than straight runs.
constexpr double kTurnEffort = 24.0;
// A straight run gets points once its steps, times this, are longer than
// the curves' chords stray.
constexpr double kStepWeight = 0.02;
// Joins are not the drawing: they get this share of the points their length
// would, and so show dimmer.
constexpr double kJoinWeight = 0.25;
// A leaner way of placing the points must bring the drawing this much
// closer to be taken over the one with a point on every turn.
constexpr double kClearlyBetter = 0.85;
// Turns closer than this along the walk to a point already placed add
// nothing the eye could see.
constexpr double kCornerSpacing = 0.75;
// Points that densifying may add at most: a drawing far longer than the
// field shows nothing finer in 256 points anyway.
constexpr double kMostDenseVertices = 10000;
// Points where joins may end, at most about this many: the shortest joins
// are found among them.
constexpr double kMostJoinPoints = 10000;
// Points of one part asked for their nearest other part in one round, at
// least; a part's best answer after that many stands for it.
constexpr int kMostAskedPerPart = 64;
// A tour of the outlines is tried for drawings of at most this many closed
// outlines, and while finding it costs at most this many distances.
constexpr int kMostTourOutlines = 256;
constexpr size_t kMostTourWork = 4000000;
// How many vertices either side of a chosen join end are tried for a
// shorter join.
constexpr int kRefineReach = 6;
// Parts smaller than this share of the drawing are the first to go when it
// is too long, and outlines within this share of others count as repeats.
constexpr double kSpeckShare = 0.01;
// Pruning a too-long drawing is worth it only when it shortens the drawing
// by at least this share.
constexpr double kWorthPruning = 0.05;
// A grid cell holding more segments than this is a crowd, where strokes are
// joined rather than split at every touch: that keeps the work linear.
constexpr size_t kCrowdedCell = 64;
// How many earlier strokes of the same size and place a stroke is compared
// with when looking for repeats.
constexpr int kRepeatCandidates = 16;

struct Timeout {};

// Checked in every loop that grows with the drawing.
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

bool samePoint(const QPointF& a, const QPointF& b) {
  return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

double distance(const QPointF& a, const QPointF& b) {
  const double dx = a.x() - b.x(), dy = a.y() - b.y();
  return std::sqrt(dx * dx + dy * dy);
}

// Turn in degrees at b on the way a -> b -> c; 0 for a straight run.
double turnDegrees(const QPointF& a, const QPointF& b, const QPointF& c) {
  const double ux = b.x() - a.x(), uy = b.y() - a.y();
  const double wx = c.x() - b.x(), wy = c.y() - b.y();
  const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
  if (lu == 0 || lw == 0) return 0;
  const double cosine = std::clamp((ux * wx + uy * wy) / (lu * lw), -1.0, 1.0);
  return std::acos(cosine) * 180.0 / M_PI;
}

// Distance from p to the segment a-b, and where along it (0..1) the nearest
// point lies.
double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b, double* at) {
  const QPointF ab = b - a;
  const double len2 = QPointF::dotProduct(ab, ab);
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  if (at) *at = t;
  return distance(p, a + ab * t);
}

// Drops points that are not finite and repeats.
Drawing cleanStrokes(const Drawing& drawing) {
  Drawing lines;
  for (const Stroke& s : drawing) {
    Stroke line;
    line.points.reserve(s.points.size());
    for (const QPointF& p : s.points) {
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
      if (!line.points.empty() && samePoint(line.points.back(), p)) continue;
      line.points.push_back(p);
    }
    if (line.points.empty()) continue;
    if (s.closed && line.points.size() > 1 && samePoint(line.points.front(), line.points.back())) line.points.pop_back();
    // Two points make a line whether or not the source closes it.
    line.closed = s.closed && line.points.size() >= 3;
    lines.push_back(std::move(line));
  }
  return lines;
}

void place(Drawing& lines, Placement placement) {
  if (placement == Placement::Keep) return;
  const QRectF box = boundsOf(lines).rect();
  const double side = std::max(box.width(), box.height());
  const double scale = side > 0 ? (kFitHigh - kFitLow) / side : 1.0;
  // A drawing that is a single spot lands on the centre.
  const double middle = side > 0 ? (kFitLow + kFitHigh) / 2 : model::kCentre;
  const QPointF c = box.center();
  for (Stroke& l : lines)
    for (QPointF& p : l.points) p = QPointF((p.x() - c.x()) * scale + middle, (p.y() - c.y()) * scale + middle);
}

// Drops vertices that lie closer than kThinning to the one kept before, so
// finely flattened curves cost the later steps no more than they show.
void thin(Drawing& lines) {
  for (Stroke& l : lines) {
    const size_t n = l.points.size();
    if (n < 3) continue;
    std::vector<QPointF> kept;
    kept.reserve(n);
    kept.push_back(l.points[0]);
    for (size_t i = 1; i < n; ++i)
      if (distance(kept.back(), l.points[i]) >= kThinning) kept.push_back(l.points[i]);
    if (!l.closed && !samePoint(kept.back(), l.points.back())) {
      if (kept.size() > 1)
        kept.back() = l.points.back();
      else
        kept.push_back(l.points.back());
    }
    if (l.closed && kept.size() > 1 && distance(kept.back(), kept.front()) < kThinning) kept.pop_back();
    if (kept.size() < 3) l.closed = false;
    l.points = std::move(kept);
  }
}

double lineLength(const Stroke& l) {
  double total = 0;
  const size_t n = l.points.size();
  for (size_t i = 1; i < n; ++i) total += distance(l.points[i - 1], l.points[i]);
  if (l.closed && n > 2) total += distance(l.points[n - 1], l.points[0]);
  return total;
}

double pathLength(const Drawing& lines) {
  double total = 0;
  for (const Stroke& l : lines) total += lineLength(l);
  return total;
}

// Inserts points on long segments so that strokes can be joined near their
// true nearest points, not only at the source's vertices.
void densify(Drawing& lines, double spacing) {
  for (Stroke& l : lines) {
    const int n = static_cast<int>(l.points.size());
    if (n < 2) continue;
    std::vector<QPointF> out;
    out.reserve(l.points.size());
    const int segments = l.closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
      const QPointF& a = l.points[i];
      const QPointF& b = l.points[(i + 1) % n];
      out.push_back(a);
      const int extra = static_cast<int>(std::ceil(distance(a, b) / spacing)) - 1;
      for (int k = 1; k <= extra; ++k) out.push_back(a + (b - a) * (double(k) / (extra + 1)));
    }
    if (!l.closed) out.push_back(l.points.back());
    l.points = std::move(out);
  }
}

// Cells of a uniform grid keyed by their coordinates.
long long cellKey(long long cx, long long cy) { return (cx << 32) ^ (cy & 0xFFFFFFFFLL); }

// Every vertex of `a` lies within `tolerance` of the polyline `b`.
bool liesAlong(const Stroke& a, const Stroke& b, double tolerance) {
  const size_t m = b.points.size();
  const size_t segments = b.closed ? m : m - 1;
  for (const QPointF& p : a.points) {
    bool near = m == 1 && distance(p, b.points[0]) <= tolerance;
    for (size_t j = 0; j < segments && !near; ++j)
      near = segmentDistance(p, b.points[j], b.points[(j + 1) % m], nullptr) <= tolerance;
    if (!near) return false;
  }
  return true;
}

// Drops strokes that repeat an earlier one within `tolerance`, both ways:
// a laser draws them as one line, so the second only costs points. Strokes
// are compared only with a few earlier ones of nearly the same box, which
// keeps the work linear.
int dropRepeats(Drawing& lines, double tolerance, Clock& clock) {
  std::vector<Bounds> boxes;
  boxes.reserve(lines.size());
  for (const Stroke& l : lines) boxes.push_back(boundsOf(l.points));
  const double cell = std::max(2 * tolerance, 1e-6);
  std::unordered_map<long long, std::vector<int>> byCorner;
  std::vector<char> drop(lines.size(), 0);
  int dropped = 0;
  // Comparing two long strokes point by point costs their product.
  constexpr double kMostComparisons = 250000;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    clock.tick();
    const Bounds& b = boxes[size_t(i)];
    const long long cx = static_cast<long long>(std::floor(b.left / cell));
    const long long cy = static_cast<long long>(std::floor(b.top / cell));
    bool repeat = false;
    for (long long dy = -1; dy <= 1 && !repeat; ++dy)
      for (long long dx = -1; dx <= 1 && !repeat; ++dx) {
        const auto found = byCorner.find(cellKey(cx + dx, cy + dy));
        if (found == byCorner.end()) continue;
        const std::vector<int>& earlier = found->second;
        const int from = std::max(0, static_cast<int>(earlier.size()) - kRepeatCandidates);
        for (int k = from; k < static_cast<int>(earlier.size()) && !repeat; ++k) {
          const int j = earlier[size_t(k)];
          const Bounds& o = boxes[size_t(j)];
          if (std::abs(o.left - b.left) > tolerance || std::abs(o.top - b.top) > tolerance ||
              std::abs(o.right - b.right) > tolerance || std::abs(o.bottom - b.bottom) > tolerance)
            continue;
          if (double(lines[size_t(i)].points.size()) * double(lines[size_t(j)].points.size()) > kMostComparisons)
            continue;
          repeat = liesAlong(lines[size_t(i)], lines[size_t(j)], tolerance) &&
                   liesAlong(lines[size_t(j)], lines[size_t(i)], tolerance);
        }
      }
    if (repeat) {
      drop[size_t(i)] = 1;
      ++dropped;
      continue;
    }
    byCorner[cellKey(cx, cy)].push_back(i);
  }
  if (dropped == 0) return 0;
  Drawing kept;
  kept.reserve(lines.size() - size_t(dropped));
  for (size_t i = 0; i < lines.size(); ++i)
    if (!drop[i]) kept.push_back(std::move(lines[i]));
  lines = std::move(kept);
  return dropped;
}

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

// Nodes of the stroke graph: ends that lie within kSameSpot of a node
// already made are that node.
class NodeSet {
 public:
  int add(const QPointF& p) {
    const long long cx = cellOf(p.x()), cy = cellOf(p.y());
    int best = -1;
    double bestDistance = kSameSpot;
    for (long long dy = -1; dy <= 1; ++dy)
      for (long long dx = -1; dx <= 1; ++dx) {
        const auto found = mHead.find(cellKey(cx + dx, cy + dy));
        if (found == mHead.end()) continue;
        for (int n = found->second; n >= 0; n = mNext[size_t(n)]) {
          const double d = distance(mPositions[size_t(n)], p);
          if (d <= bestDistance && (best < 0 || d < bestDistance || n < best)) {
            bestDistance = d;
            best = n;
          }
        }
      }
    if (best >= 0) return best;
    const int id = static_cast<int>(mPositions.size());
    mPositions.push_back(p);
    auto [head, fresh] = mHead.try_emplace(cellKey(cx, cy), id);
    mNext.push_back(fresh ? -1 : head->second);
    head->second = id;
    return id;
  }
  const QPointF& at(int n) const { return mPositions[size_t(n)]; }
  int size() const { return static_cast<int>(mPositions.size()); }

 private:
  static long long cellOf(double v) { return static_cast<long long>(std::floor(v / kSameSpot)); }
  std::vector<QPointF> mPositions;
  // Each cell's nodes as a list threaded through mNext.
  std::unordered_map<long long, int> mHead;
  std::vector<int> mNext;
};

// A place on a stroke where it meets a node: vertex index plus the fraction
// of the way to the next vertex.
struct Cut {
  double position;
  int node;
};

struct Edge {
  int a = 0, b = 0;
  std::vector<QPointF> points;  // from node a to node b
  double length = 0;
  int loop = -1;      // the closed stroke it belongs to, if any
  bool join = false;  // drawn between parts, not in the source
};

struct Graph {
  NodeSet nodes;
  std::vector<Edge> edges;
  std::vector<int> nodePart;      // the part a node lies on
  std::vector<int> strokeDegree;  // degree counted on the source's strokes only
};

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

struct Join {
  int lineA, vertexA, lineB, vertexB;
};

// Looks near the chosen ends for a shorter join on the full vertex lists.
Join refine(const Drawing& lines, Join j) {
  const Stroke& a = lines[size_t(j.lineA)];
  const Stroke& b = lines[size_t(j.lineB)];
  const int na = static_cast<int>(a.points.size()), nb = static_cast<int>(b.points.size());
  const int reachA = std::min(na / 2, kRefineReach), reachB = std::min(nb / 2, kRefineReach);
  const int centreA = j.vertexA, centreB = j.vertexB;
  double best = distance(a.points[size_t(centreA)], b.points[size_t(centreB)]);
  for (int da = -reachA; da <= reachA; ++da) {
    int i = centreA + da;
    if (a.closed)
      i = ((i % na) + na) % na;
    else if (i < 0 || i >= na)
      continue;
    for (int db = -reachB; db <= reachB; ++db) {
      int k = centreB + db;
      if (b.closed)
        k = ((k % nb) + nb) % nb;
      else if (k < 0 || k >= nb)
        continue;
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

// The shortest joins that connect all parts (Borůvka's algorithm over the
// joinable vertices, each round finding every part's nearest other part in
// a point tree). A vertex remembers its nearest point outside its part; that
// stays true until the two parts merge, so most rounds search little.
std::vector<Join> joinParts(const Drawing& lines, const std::vector<int>& strokePart,
                            double spacing, Clock& clock) {
  std::vector<QPointF> points;
  std::vector<int> pointLine, pointVertex;
  for (int li = 0; li < static_cast<int>(lines.size()); ++li)
    for (int vi : joinableVertices(lines[size_t(li)], spacing)) {
      points.push_back(lines[size_t(li)].points[size_t(vi)]);
      pointLine.push_back(li);
      pointVertex.push_back(vi);
    }
  const int count = static_cast<int>(points.size());
  detail::PointTree tree(points);
  UnionFind parts(static_cast<int>(lines.size()));
  for (int li = 0; li < static_cast<int>(lines.size()); ++li) parts.unite(li, strokePart[size_t(li)]);
  int remaining = 0;
  for (int li = 0; li < static_cast<int>(lines.size()); ++li) remaining += parts.find(li) == li;

  std::vector<Join> joins;
  std::vector<int> nearest(static_cast<size_t>(count), -1);
  std::vector<double> nearestDistance(static_cast<size_t>(count), 0);
  std::vector<int> label(static_cast<size_t>(count));
  while (remaining > 1) {
    for (int i = 0; i < count; ++i) label[size_t(i)] = parts.find(pointLine[size_t(i)]);
    tree.relabel(label);
    // Each part's nearest other part. A point's last answer is a lower
    // bound on its next one, so the points of a part are asked in the order
    // of those bounds, and only until one still stands: a big part asks few.
    std::vector<std::tuple<double, int, int>> offers;
    // The points grouped by part, in index order within each (a counting
    // sort: labels are stroke numbers).
    std::vector<int> order(static_cast<size_t>(count));
    {
      std::vector<int> start(lines.size() + 1, 0);
      for (int i = 0; i < count; ++i) ++start[size_t(label[size_t(i)]) + 1];
      for (size_t l = 1; l < start.size(); ++l) start[l] += start[l - 1];
      for (int i = 0; i < count; ++i) order[size_t(start[size_t(label[size_t(i)])]++)] = i;
    }
    std::vector<std::pair<double, int>> heap;
    for (size_t from = 0; from < order.size();) {
      size_t to = from;
      while (to < order.size() && label[size_t(order[to])] == label[size_t(order[from])]) ++to;
      heap.clear();
      for (size_t k = from; k < to; ++k) heap.push_back({nearestDistance[size_t(order[k])], order[k]});
      std::make_heap(heap.begin(), heap.end(), std::greater<>());
      // A part of many points that crowds among others would ask them all;
      // past this many answers its best so far will do.
      int asked = 0;
      const int mostAsked = std::max(kMostAskedPerPart, static_cast<int>(to - from) / 16);
      std::tuple<double, int, int> bestSoFar{std::numeric_limits<double>::infinity(), -1, -1};
      while (!heap.empty()) {
        clock.tick();
        if (asked >= mostAsked && std::get<1>(bestSoFar) >= 0) {
          offers.push_back(bestSoFar);
          break;
        }
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        const auto [bound, i] = heap.back();
        heap.pop_back();
        int& target = nearest[size_t(i)];
        const bool stands = target >= 0 && label[size_t(target)] != label[size_t(i)];
        if (stands && bound == nearestDistance[size_t(i)]) {
          offers.push_back({bound, i, target});
          break;
        }
        if (!stands) {
          target = tree.nearestOther(points[size_t(i)], label[size_t(i)], &nearestDistance[size_t(i)]);
          ++asked;
          if (target < 0) continue;
          bestSoFar = std::min(bestSoFar, std::make_tuple(nearestDistance[size_t(i)], i, target));
        }
        heap.push_back({nearestDistance[size_t(i)], i});
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
      }
      from = to;
    }
    std::sort(offers.begin(), offers.end());
    int merged = 0;
    for (const auto& [d, i, target] : offers) {
      if (!parts.unite(pointLine[size_t(i)], pointLine[size_t(target)])) continue;
      ++merged;
      --remaining;
      joins.push_back(refine(lines, {pointLine[size_t(i)], pointVertex[size_t(i)], pointLine[size_t(target)],
                                     pointVertex[size_t(target)]}));
    }
    if (merged == 0) break;
  }
  return joins;
}

// The strokes as a graph: nodes where ends meet or where an end touches
// another stroke, edges along the strokes between them, and the joins that
// connect the parts.
Graph buildGraph(const Drawing& lines, double spacing, double joinSpacing, Clock& clock,
                 std::vector<int>* partOfLine) {
  Graph g;
  const int lineCount = static_cast<int>(lines.size());
  // Every stroke's cuts in one list, sorted by stroke when the edges are made.
  std::vector<std::pair<int, Cut>> cuts;
  std::vector<int> nodeLine;  // the first stroke that reached a node
  UnionFind parts(lineCount);
  auto reach = [&](int node, int line) {
    if (node >= static_cast<int>(nodeLine.size())) nodeLine.resize(size_t(node) + 1, -1);
    if (nodeLine[size_t(node)] < 0)
      nodeLine[size_t(node)] = line;
    else
      parts.unite(nodeLine[size_t(node)], line);
  };

  // Ends, and single spots, become nodes.
  std::vector<int> endNodes;
  std::vector<std::pair<int, int>> lineEnds(static_cast<size_t>(lineCount), {-1, -1});
  std::vector<std::pair<int, int>> bridges;
  for (int li = 0; li < lineCount; ++li) {
    clock.tick();
    const Stroke& l = lines[size_t(li)];
    if (l.closed) continue;
    const int first = g.nodes.add(l.points.front());
    reach(first, li);
    cuts.push_back({li, {0, first}});
    endNodes.push_back(first);
    lineEnds[size_t(li)].first = first;
    if (l.points.size() > 1) {
      const int last = g.nodes.add(l.points.back());
      reach(last, li);
      cuts.push_back({li, {double(l.points.size() - 1), last}});
      endNodes.push_back(last);
      lineEnds[size_t(li)].second = last;
    }
  }

  // An end that touches another stroke between its ends cuts it there.
  {
    const double cell = std::max(1.0, spacing);
    auto cellOf = [cell](double v) { return static_cast<long long>(std::floor(v / cell)); };
    // The grid as one sorted list of (cell, stroke, segment): no list per
    // cell to allocate.
    struct Entry {
      long long cell;
      int line, segment;
      bool operator<(const Entry& o) const { return cell < o.cell; }
    };
    std::vector<Entry> segments;
    if (!endNodes.empty()) {
      // Only the cells where an end lies are ever looked at.
      std::unordered_set<long long> wanted;
      for (int node : endNodes)
        wanted.insert(cellKey(cellOf(g.nodes.at(node).x()), cellOf(g.nodes.at(node).y())));
      for (int li = 0; li < lineCount; ++li) {
        const Stroke& l = lines[size_t(li)];
        const int n = static_cast<int>(l.points.size());
        const int count = l.closed ? n : n - 1;
        for (int i = 0; i < count; ++i) {
          clock.tick();
          const QPointF& a = l.points[size_t(i)];
          const QPointF& b = l.points[size_t((i + 1) % n)];
          for (long long cy = cellOf(std::min(a.y(), b.y()) - kTouching);
               cy <= cellOf(std::max(a.y(), b.y()) + kTouching); ++cy)
            for (long long cx = cellOf(std::min(a.x(), b.x()) - kTouching);
                 cx <= cellOf(std::max(a.x(), b.x()) + kTouching); ++cx)
              if (const long long key = cellKey(cx, cy); wanted.count(key)) segments.push_back({key, li, i});
        }
      }
      std::stable_sort(segments.begin(), segments.end());
    }
    std::sort(endNodes.begin(), endNodes.end());
    endNodes.erase(std::unique(endNodes.begin(), endNodes.end()), endNodes.end());
    std::vector<std::tuple<int, double, double>> touches;  // line, distance, position
    for (int node : endNodes) {
      const QPointF p = g.nodes.at(node);
      const Entry key{cellKey(cellOf(p.x()), cellOf(p.y())), 0, 0};
      const auto [from, to] = std::equal_range(segments.begin(), segments.end(), key);
      if (from == to || size_t(to - from) > kCrowdedCell) continue;
      // The nearest touch on each stroke.
      touches.clear();
      for (auto e = from; e != to; ++e) {
        const int li = e->line, i = e->segment;
        const Stroke& l = lines[size_t(li)];
        const int n = static_cast<int>(l.points.size());
        double t = 0;
        const QPointF& a = l.points[size_t(i)];
        const QPointF& b = l.points[size_t((i + 1) % n)];
        const double d = segmentDistance(p, a, b, &t);
        if (d > kTouching) continue;
        const QPointF at = a + (b - a) * t;
        if (!l.closed &&
            (distance(at, l.points.front()) <= 2 * kTouching || distance(at, l.points.back()) <= 2 * kTouching)) {
          // Near that stroke's end: two ends that stop short of each other
          // are bridged, as ends that meet are one node.
          for (const int end : {lineEnds[size_t(li)].first, lineEnds[size_t(li)].second})
            if (end >= 0 && end != node && distance(g.nodes.at(end), p) <= kTouching) {
              bridges.push_back({std::min(node, end), std::max(node, end)});
              reach(end, li);
              reach(node, li);
            }
          continue;
        }
        touches.push_back({li, d, i + t});
      }
      std::sort(touches.begin(), touches.end());
      for (size_t k = 0; k < touches.size(); ++k) {
        const auto& [li, d, position] = touches[k];
        if (k > 0 && std::get<0>(touches[k - 1]) == li) continue;
        double pos = position;
        if (lines[size_t(li)].closed && pos >= double(lines[size_t(li)].points.size())) pos = 0;
        cuts.push_back({li, {pos, node}});
        reach(node, li);
      }
    }
  }

  std::vector<int> strokePart(static_cast<size_t>(lineCount));
  for (int li = 0; li < lineCount; ++li) strokePart[size_t(li)] = parts.find(li);

  // Joins between the parts end at new nodes, or at the end there.
  for (const Join& j : joinParts(lines, strokePart, joinSpacing, clock)) {
    int ends[2];
    const int line[2] = {j.lineA, j.lineB};
    const int vertex[2] = {j.vertexA, j.vertexB};
    for (int side = 0; side < 2; ++side) {
      const Stroke& l = lines[size_t(line[side])];
      const int node = g.nodes.add(l.points[size_t(vertex[side])]);
      cuts.push_back({line[side], {double(vertex[side]), node}});
      reach(node, line[side]);
      ends[side] = node;
    }
    if (ends[0] == ends[1]) continue;
    Edge e;
    e.a = ends[0];
    e.b = ends[1];
    e.join = true;
    e.points = {g.nodes.at(e.a), g.nodes.at(e.b)};
    g.edges.push_back(std::move(e));
  }

  // The strokes cut into edges between their nodes; a closed stroke that
  // nothing touches gets a node of its own.
  {
    std::vector<char> hasCut(static_cast<size_t>(lineCount), 0);
    for (const auto& [li, cut] : cuts) hasCut[size_t(li)] = 1;
    for (int li = 0; li < lineCount; ++li) {
      if (!lines[size_t(li)].closed || hasCut[size_t(li)]) continue;
      const int node = g.nodes.add(lines[size_t(li)].points[0]);
      reach(node, li);
      cuts.push_back({li, {0, node}});
    }
  }
  std::sort(cuts.begin(), cuts.end(), [](const std::pair<int, Cut>& x, const std::pair<int, Cut>& y) {
    if (x.first != y.first) return x.first < y.first;
    return x.second.position != y.second.position ? x.second.position < y.second.position
                                                  : x.second.node < y.second.node;
  });
  std::vector<Cut> unique;
  for (size_t from = 0; from < cuts.size();) {
    clock.tick();
    const int li = cuts[from].first;
    size_t to = from;
    unique.clear();
    for (; to < cuts.size() && cuts[to].first == li; ++to)
      if (unique.empty() || cuts[to].second.position - unique.back().position > 1e-9)
        unique.push_back(cuts[to].second);
    from = to;
    const Stroke& l = lines[size_t(li)];
    const int n = static_cast<int>(l.points.size());
    const int pieces = l.closed ? static_cast<int>(unique.size()) : static_cast<int>(unique.size()) - 1;
    for (int k = 0; k < pieces; ++k) {
      const Cut& start = unique[size_t(k)];
      const Cut& end = unique[size_t((k + 1) % unique.size())];
      double stop = end.position;
      if (l.closed && stop <= start.position) stop += n;
      Edge e;
      e.a = start.node;
      e.b = end.node;
      e.loop = l.closed ? li : -1;
      e.points.push_back(g.nodes.at(start.node));
      for (long long v = static_cast<long long>(std::floor(start.position)) + 1; double(v) < stop - 1e-9; ++v)
        e.points.push_back(l.points[size_t(v % n)]);
      e.points.push_back(g.nodes.at(end.node));
      g.edges.push_back(std::move(e));
    }
  }

  std::sort(bridges.begin(), bridges.end());
  bridges.erase(std::unique(bridges.begin(), bridges.end()), bridges.end());
  for (const auto& [a, b] : bridges) {
    Edge e;
    e.a = a;
    e.b = b;
    e.points = {g.nodes.at(a), g.nodes.at(b)};
    g.edges.push_back(std::move(e));
  }

  // A node's part, and the degree it has on the source's strokes.
  g.nodePart.assign(size_t(g.nodes.size()), -1);
  g.strokeDegree.assign(size_t(g.nodes.size()), 0);
  for (int node = 0; node < static_cast<int>(nodeLine.size()); ++node)
    if (nodeLine[size_t(node)] >= 0) g.nodePart[size_t(node)] = strokePart[size_t(nodeLine[size_t(node)])];
  for (Edge& e : g.edges) {
    for (size_t i = 1; i < e.points.size(); ++i) e.length += distance(e.points[i - 1], e.points[i]);
    if (!e.join) {
      ++g.strokeDegree[size_t(e.a)];
      ++g.strokeDegree[size_t(e.b)];
    }
  }
  if (partOfLine) *partOfLine = strokePart;
  return g;
}

// One point of the closed walk; `loop` names the closed stroke the segment
// that starts here belongs to, or -1.
struct WalkPoint {
  QPointF p;
  int loop = -1;
  bool joinEnd = false;  // a join, drawn between parts, starts or ends here
  bool join = false;     // the segment that starts here is a join
  bool twice = false;    // the segment that starts here is walked twice
};

// The closed walk over the graph: every edge once, the fewest and shortest
// edges twice. Odd nodes are paired up the spanning tree, each pair along
// the tree (drawn twice) or, for open ends of different parts, by a straight
// line when that is shorter; then an Euler circuit walks it all.
std::vector<WalkPoint> walkGraph(Graph& g, Clock& clock) {
  const int nodeCount = g.nodes.size();
  std::vector<WalkPoint> walk;
  if (g.edges.empty()) {
    walk.push_back({g.nodes.at(0), -1});
    return walk;
  }
  std::vector<int> degree(static_cast<size_t>(nodeCount), 0);
  for (const Edge& e : g.edges) {
    ++degree[size_t(e.a)];
    ++degree[size_t(e.b)];
  }

  // Spanning tree, shortest edges first.
  std::vector<int> order(g.edges.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int x, int y) { return g.edges[size_t(x)].length < g.edges[size_t(y)].length; });
  UnionFind connected(nodeCount);
  std::vector<std::vector<int>> treeEdges(static_cast<size_t>(nodeCount));
  for (int ei : order) {
    clock.tick();
    const Edge& e = g.edges[size_t(ei)];
    if (e.a == e.b || !connected.unite(e.a, e.b)) continue;
    treeEdges[size_t(e.a)].push_back(ei);
    treeEdges[size_t(e.b)].push_back(ei);
  }
  const int root = g.edges[0].a;
  std::vector<int> parent(static_cast<size_t>(nodeCount), -1), parentEdge(size_t(nodeCount), -1), bfs;
  std::vector<char> seen(static_cast<size_t>(nodeCount), 0);
  bfs.push_back(root);
  seen[size_t(root)] = 1;
  for (size_t k = 0; k < bfs.size(); ++k) {
    const int v = bfs[k];
    for (int ei : treeEdges[size_t(v)]) {
      const Edge& e = g.edges[size_t(ei)];
      const int w = e.a == v ? e.b : e.a;
      if (seen[size_t(w)]) continue;
      seen[size_t(w)] = 1;
      parent[size_t(w)] = v;
      parentEdge[size_t(w)] = ei;
      bfs.push_back(w);
    }
  }

  // Pairs odd nodes from the leaves up: at each node, the odd nodes brought
  // up from below (and the node itself) are paired, one going on up when
  // their count is odd.
  struct Carried {
    int node = -1;
    double distance = 0;
  };
  std::vector<Carried> up(static_cast<size_t>(nodeCount));
  std::vector<char> twice(g.edges.size(), 0);
  std::vector<std::pair<int, int>> shortcuts;
  auto markUp = [&](int from, int to) {
    for (int x = from; x != to; x = parent[size_t(x)]) twice[size_t(parentEdge[size_t(x)])] = 1;
  };
  auto shortcutAllowed = [&](int u, int w) {
    return g.strokeDegree[size_t(u)] % 2 == 1 && g.strokeDegree[size_t(w)] % 2 == 1 &&
           g.nodePart[size_t(u)] != g.nodePart[size_t(w)];
  };
  std::vector<Carried> items;
  for (auto it = bfs.rbegin(); it != bfs.rend(); ++it) {
    clock.tick();
    const int v = *it;
    items.clear();
    if (degree[size_t(v)] % 2 == 1) items.push_back({v, 0});
    for (int ei : treeEdges[size_t(v)]) {
      const Edge& e = g.edges[size_t(ei)];
      const int w = e.a == v ? e.b : e.a;
      if (parent[size_t(w)] != v || parentEdge[size_t(w)] != ei) continue;
      if (up[size_t(w)].node >= 0) items.push_back({up[size_t(w)].node, up[size_t(w)].distance + e.length});
    }
    std::sort(items.begin(), items.end(), [](const Carried& x, const Carried& y) {
      return x.distance != y.distance ? x.distance > y.distance : x.node < y.node;
    });
    if (items.size() % 2 == 1) {
      // The nearest goes on up: carrying it costs the least.
      up[size_t(v)] = items.back();
      items.pop_back();
    }
    for (size_t k = 0; k + 1 < items.size(); k += 2) {
      const Carried& u = items[k];
      const Carried& w = items[k + 1];
      if (shortcutAllowed(u.node, w.node) &&
          distance(g.nodes.at(u.node), g.nodes.at(w.node)) < u.distance + w.distance) {
        shortcuts.push_back({u.node, w.node});
      } else {
        markUp(u.node, v);
        markUp(w.node, v);
      }
    }
  }
  // Anything carried to the root stays unpaired only when the graph falls
  // apart, which the joins prevent.
  for (const auto& [u, w] : shortcuts) {
    Edge e;
    e.a = u;
    e.b = w;
    e.join = true;
    e.points = {g.nodes.at(u), g.nodes.at(w)};
    e.length = distance(e.points[0], e.points[1]);
    g.edges.push_back(std::move(e));
  }
  twice.resize(g.edges.size(), 0);

  // Every edge once, the marked ones a second time: the edge of each copy.
  std::vector<int> copies;
  for (int ei = 0; ei < static_cast<int>(g.edges.size()); ++ei) {
    copies.push_back(ei);
    if (twice[size_t(ei)]) copies.push_back(ei);
  }
  std::vector<int> start(size_t(nodeCount) + 1, 0);
  for (const int edge : copies) {
    const Edge& e = g.edges[size_t(edge)];
    ++start[size_t(e.a) + 1];
    if (e.b != e.a) ++start[size_t(e.b) + 1];
  }
  for (int v = 0; v < nodeCount; ++v) start[size_t(v) + 1] += start[size_t(v)];
  std::vector<int> adjacency(static_cast<size_t>(start.back()));
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int ci = 0; ci < static_cast<int>(copies.size()); ++ci) {
      const Edge& e = g.edges[size_t(copies[size_t(ci)])];
      adjacency[size_t(fill[size_t(e.a)]++)] = ci;
      if (e.b != e.a) adjacency[size_t(fill[size_t(e.b)]++)] = ci;
    }
  }

  // Hierholzer's algorithm, without recursion.
  std::vector<char> used(copies.size(), 0);
  std::vector<int> next(start.begin(), start.end() - 1);
  std::vector<std::pair<int, int>> stack;  // node, copy that led there
  std::vector<std::pair<int, int>> circuit;
  stack.push_back({root, -1});
  while (!stack.empty()) {
    clock.tick();
    const int v = stack.back().first;
    int& k = next[size_t(v)];
    while (k < start[size_t(v) + 1] && used[size_t(adjacency[size_t(k)])]) ++k;
    if (k < start[size_t(v) + 1]) {
      const int ci = adjacency[size_t(k++)];
      used[size_t(ci)] = 1;
      const Edge& e = g.edges[size_t(copies[size_t(ci)])];
      stack.push_back({e.a == v ? e.b : e.a, ci});
    } else {
      circuit.push_back(stack.back());
      stack.pop_back();
    }
  }
  std::reverse(circuit.begin(), circuit.end());

  walk.push_back({g.nodes.at(root), -1});
  for (size_t k = 1; k < circuit.size(); ++k) {
    const int ci = circuit[k].second;
    const int to = circuit[k].first;
    const Edge& e = g.edges[size_t(copies[size_t(ci)])];
    const bool forward = e.b == to;
    const bool again = twice[size_t(copies[size_t(ci)])];
    walk.back().loop = e.loop;
    walk.back().joinEnd = walk.back().joinEnd || e.join;
    walk.back().join = e.join;
    walk.back().twice = again;
    const size_t n = e.points.size();
    for (size_t i = 1; i < n; ++i)
      walk.push_back({forward ? e.points[i] : e.points[n - 1 - i], e.loop, false, e.join, again});
    walk.back().joinEnd = e.join;
  }
  return walk;
}

// Joins repeats and makes the walk cyclic (the last point leads to the first).
std::vector<WalkPoint> tidyWalk(const std::vector<WalkPoint>& walk) {
  std::vector<WalkPoint> out;
  out.reserve(walk.size());
  for (const WalkPoint& w : walk) {
    if (!out.empty() && samePoint(out.back().p, w.p)) {
      out.back().loop = w.loop;
      out.back().join = w.join;
      out.back().twice = w.twice;
      out.back().joinEnd = out.back().joinEnd || w.joinEnd;
      continue;
    }
    out.push_back(w);
  }
  while (out.size() > 1 && samePoint(out.back().p, out.front().p)) {
    out.front().joinEnd = out.front().joinEnd || out.back().joinEnd;
    out.pop_back();
  }
  return out;
}

// Which turns get a point of their own: all of them (the joins then show as
// single lines), the drawing's own only, or none, leaving every point to
// follow the curves.
enum class Anchoring { Turns, DrawingTurns, None };

// Chooses the walk points that get a figure point of their own: the
// sharpest turns first (where the walk turns back, 180 degrees), spread over
// the whole drawing, at most kMostFixed of them; then enough on each of the
// closed outlines named that it keeps at least kLoopPoints, the longest
// outlines first. `turns` holds the turn at every walk point, in degrees.
std::vector<int> chooseAnchors(const std::vector<WalkPoint>& walk, const std::vector<double>& turns,
                               const std::vector<double>& at, double total, const std::set<int>& anchorLoops,
                               Anchoring anchoring) {
  const int m = static_cast<int>(walk.size());
  if (m < 3) return {};
  struct Candidate {
    int bucket;
    int index;
  };
  // Turns of the source first, then those where joins leave and meet it.
  // Turns alike in sharpness are alike in need; within a bucket the order
  // below spreads them along the walk. Where a join meets the drawing the
  // figure must pass exactly, however gently the walk turns there, or its
  // chord cuts the outline short.
  std::vector<Candidate> candidates, joinTurns;
  for (int i = 0; i < m; ++i) {
    const double turn = turns[size_t(i)];
    if (walk[size_t(i)].joinEnd && turn > kJoinTurnDegrees)
      joinTurns.push_back({static_cast<int>(turn / 10), i});
    else if (!walk[size_t(i)].joinEnd && turn > kCornerDegrees)
      candidates.push_back({static_cast<int>(turn / 10), i});
  }
  // Within a bucket, the bit-reversed rank: first, middle, quarters, ...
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

  std::set<double> taken;
  auto crowded = [&](double s) {
    auto next = taken.lower_bound(s);
    if (next != taken.end() && *next - s < kCornerSpacing) return true;
    if (next == taken.end() && !taken.empty() && *taken.begin() + total - s < kCornerSpacing) return true;
    if (next != taken.begin() && s - *std::prev(next) < kCornerSpacing) return true;
    if (next == taken.begin() && !taken.empty() && s + total - *taken.rbegin() < kCornerSpacing) return true;
    return false;
  };
  // Closed outlines: their segments along the walk, in walk order.
  std::unordered_map<int, std::vector<int>> loopSegments;
  std::vector<int> loopOrder;
  for (int i = 0; i < m; ++i) {
    const int loop = walk[size_t(i)].loop;
    if (loop < 0) continue;
    auto [it, inserted] = loopSegments.try_emplace(loop);
    if (inserted) loopOrder.push_back(loop);
    it->second.push_back(i);
  }
  // Turns first, at most kMostFixed of them; then the outlines named get
  // what they lack of their minimum, counting the turns on them, while some
  // points stay free to follow the curves.
  std::vector<char> isAnchor(static_cast<size_t>(m), 0);
  std::vector<int> anchors;
  auto take = [&](const std::vector<Candidate>& list) {
    for (const Candidate& c : list) {
      if (static_cast<int>(anchors.size()) >= kMostFixed) break;
      if (crowded(at[size_t(c.index)])) continue;
      taken.insert(at[size_t(c.index)]);
      anchors.push_back(c.index);
      isAnchor[size_t(c.index)] = 1;
    }
  };
  if (anchoring != Anchoring::None) take(candidates);
  // A join drawn out and back along one line needs both its ends, twice:
  // worth it only when every join can have them. Otherwise the points serve
  // the drawing itself, and the joins cut across.
  if (anchoring == Anchoring::Turns && static_cast<int>(anchors.size() + joinTurns.size()) <= kMostFixed) {
    take(joinTurns);
  } else if (anchoring == Anchoring::Turns) {
    // Too many: each join end once, where the walk first passes it.
    std::set<std::pair<long long, long long>> seen;
    std::vector<Candidate> once;
    std::vector<Candidate> inOrder = joinTurns;
    std::sort(inOrder.begin(), inOrder.end(),
              [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
    for (const Candidate& c : inOrder)
      if (seen.insert({std::llround(walk[size_t(c.index)].p.x() * 4),
                       std::llround(walk[size_t(c.index)].p.y() * 4)})
              .second)
        once.push_back(c);
    if (static_cast<int>(anchors.size() + once.size()) <= kMostFixed) take(once);
  }

  auto segmentLength = [&](int i) { return (i + 1 < m ? at[size_t(i) + 1] : total) - at[size_t(i)]; };
  std::vector<std::pair<double, int>> byLength;
  for (int loop : loopOrder) {
    if (!anchorLoops.count(loop)) continue;
    double length = 0;
    for (int i : loopSegments[loop]) length += segmentLength(i);
    byLength.push_back({-length, loop});
  }
  std::stable_sort(byLength.begin(), byLength.end());
  for (const auto& [negative, loop] : byLength) {
    const std::vector<int>& segs = loopSegments[loop];
    const double length = -negative;
    // Points on the outline already, counting one spot once.
    std::set<std::pair<long long, long long>> spots;
    for (int i : segs)
      for (int v : {i, (i + 1) % m})
        if (isAnchor[size_t(v)])
          spots.insert({std::llround(walk[size_t(v)].p.x() * 2), std::llround(walk[size_t(v)].p.y() * 2)});
    int have = static_cast<int>(spots.size());
    if (have >= kLoopPoints) continue;
    if (static_cast<int>(anchors.size()) + (kLoopPoints - have) > kPoints - kFreePoints / 2) break;
    // Evenly along the outline, at the vertex nearest each mark.
    double run = 0;
    int mark = 0;
    for (int i : segs) {
      const double l = segmentLength(i);
      while (mark < kLoopPoints && run + l >= length * mark / kLoopPoints) {
        const double into = length * mark / kLoopPoints - run;
        const int v = into * 2 <= l ? i : (i + 1) % m;
        ++mark;
        if (isAnchor[size_t(v)] || have >= kLoopPoints) continue;
        isAnchor[size_t(v)] = 1;
        anchors.push_back(v);
        ++have;
      }
      run += l;
    }
  }
  std::sort(anchors.begin(), anchors.end());
  return anchors;
}

// Points along the walk at the given arc positions, which ascend.
std::vector<QPointF> sampleAt(const std::vector<WalkPoint>& walk, const std::vector<double>& at, double total,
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

std::vector<QPointF> roundedPoints(const std::vector<QPointF>& points) {
  std::vector<QPointF> out;
  out.reserve(points.size());
  for (const QPointF& p : points) out.push_back(QPointF(std::round(p.x()), std::round(p.y())));
  return out;
}

// The largest distance from the drawing (the walk without its joins) to the
// closed line through the points, measured every half unit along it. The
// points' segments sit in a grid, so each look-up searches only nearby.
double strayOf(const std::vector<WalkPoint>& walk, const std::vector<QPointF>& figure) {
  const int n = static_cast<int>(figure.size());
  const Bounds box = boundsOf(figure);
  const double x0 = box.left, y0 = box.top;
  constexpr int kCells = 32;
  const double cell = std::max({box.width(), box.height(), 1.0}) / kCells;
  std::vector<std::vector<int>> cells(kCells * kCells);
  auto cellIndex = [&](double v, double origin) {
    return std::clamp(static_cast<int>((v - origin) / cell), 0, kCells - 1);
  };
  // Each segment goes into the cells it passes, a piece at a time, so that
  // a long diagonal fills a line of cells rather than a square.
  for (int i = 0; i < n; ++i) {
    const QPointF& a = figure[size_t(i)];
    const QPointF& b = figure[size_t((i + 1) % n)];
    const int pieces = std::max(1, static_cast<int>(std::ceil(distance(a, b) / cell)));
    for (int k = 0; k < pieces; ++k) {
      const QPointF from = a + (b - a) * (double(k) / pieces), to = a + (b - a) * (double(k + 1) / pieces);
      for (int cy = cellIndex(std::min(from.y(), to.y()), y0);
           cy <= cellIndex(std::max(from.y(), to.y()), y0); ++cy)
        for (int cx = cellIndex(std::min(from.x(), to.x()), x0);
             cx <= cellIndex(std::max(from.x(), to.x()), x0); ++cx) {
          std::vector<int>& list = cells[size_t(cy) * kCells + size_t(cx)];
          if (list.empty() || list.back() != i) list.push_back(i);
        }
    }
  }
  auto nearest = [&](const QPointF& p) {
    const int cx = cellIndex(p.x(), x0), cy = cellIndex(p.y(), y0);
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r < kCells; ++r) {
      if ((r - 1) * cell >= best) break;
      for (int y = cy - r; y <= cy + r; ++y) {
        if (y < 0 || y >= kCells) continue;
        const int step = (y == cy - r || y == cy + r || r == 0) ? 1 : 2 * r;
        for (int x = cx - r; x <= cx + r; x += step) {
          if (x < 0 || x >= kCells) continue;
          for (int i : cells[size_t(y) * kCells + size_t(x)])
            best =
                std::min(best, segmentDistance(p, figure[size_t(i)], figure[size_t((i + 1) % n)], nullptr));
        }
      }
    }
    return best;
  };
  const int m = static_cast<int>(walk.size());
  double length = 0;
  for (int i = 0; i < m; ++i)
    if (!walk[size_t(i)].join) length += distance(walk[size_t(i)].p, walk[size_t((i + 1) % m)].p);
  // Bounded work however long the walk.
  const double spacing = std::max(0.5, length / 5000);
  double worst = 0;
  for (int i = 0; i < m; ++i) {
    if (walk[size_t(i)].join) continue;
    const QPointF& a = walk[size_t(i)].p;
    const QPointF& b = walk[size_t((i + 1) % m)].p;
    const int steps = std::max(1, static_cast<int>(distance(a, b) / spacing));
    for (int k = 0; k < steps; ++k) worst = std::max(worst, nearest(a + (b - a) * (double(k) / steps)));
  }
  return worst;
}

// How the points between the anchors are shared out.
enum class Spacing {
  // Where chords would stray most from the walk, curves weighed by turning.
  FollowCurves,
  // Evenly by length: every gap's steps as close to one length as its
  // anchors allow.
  EvenLength,
};

// Spreads the figure's points along the walk: anchors exactly where they are,
// the rest gap by gap where chords would stray most from the walk (or evenly
// by length). On a line walked twice, a point that would land on a spot
// already taken moves half a step on, so that the line shows twice as many
// points.
std::vector<QPointF> spread(const std::vector<WalkPoint>& walk, double* walkLength,
                            Spacing spacing = Spacing::FollowCurves) {
  const bool even = spacing == Spacing::EvenLength;
  // Even spacing weighs no turning: a step is its length.
  const double turnEffort = even ? 0.0 : kTurnEffort;
  const int m = static_cast<int>(walk.size());
  // Positions along the walk, joins counted at kJoinWeight of their length:
  // anchors are chosen in these.
  std::vector<double> at(static_cast<size_t>(m), 0.0);
  std::vector<double> segment(static_cast<size_t>(m), 0.0);  // weighted length of the segment from i
  double realLength = 0;
  for (int i = 0; i < m; ++i) {
    const double step = distance(walk[size_t(i)].p, walk[size_t((i + 1) % m)].p);
    realLength += step;
    segment[size_t(i)] = step * (walk[size_t(i)].join ? kJoinWeight : 1.0);
    if (i + 1 < m) at[size_t(i) + 1] = at[size_t(i)] + segment[size_t(i)];
  }
  const double total = at[size_t(m) - 1] + segment[size_t(m) - 1];
  *walkLength = realLength;
  if (total <= 0) return std::vector<QPointF>(kPoints, walk[0].p);
  // The turn at every vertex, in degrees for choosing anchors and in
  // radians for spreading points.
  std::vector<double> turnDegreesAt(static_cast<size_t>(m), 0.0), turn(static_cast<size_t>(m), 0.0);
  if (m >= 3)
    for (int i = 0; i < m; ++i) {
      turnDegreesAt[size_t(i)] =
          turnDegrees(walk[size_t((i + m - 1) % m)].p, walk[size_t(i)].p, walk[size_t((i + 1) % m)].p);
      turn[size_t(i)] = turnDegreesAt[size_t(i)] * M_PI / 180.0;
    }

  // Points are spread evenly in effort: a segment's weighted length plus
  // kTurnEffort for every radian the walk turns at its ends (anchored turns
  // aside, their point is exact), so curves and unanchored corners get
  // shorter steps than straight runs.
  struct Allocation {
    std::vector<double> effort;  // at each vertex
    double total = 0;
    std::vector<double> positions;  // in effort
    std::vector<char> fixed;
  };
  auto allocate = [&](std::vector<int> anchors) {
    if (anchors.empty()) anchors.push_back(0);
    std::vector<char> anchored(static_cast<size_t>(m), 0);
    for (int v : anchors) anchored[size_t(v)] = 1;
    Allocation a;
    a.effort.assign(static_cast<size_t>(m), 0.0);
    for (int i = 0; i < m; ++i) {
      const int next = (i + 1) % m;
      const double bend =
          ((anchored[size_t(i)] ? 0 : turn[size_t(i)]) + (anchored[size_t(next)] ? 0 : turn[size_t(next)])) /
          2 * turnEffort;
      const double e = segment[size_t(i)] + (walk[size_t(i)].join ? 0 : bend);
      if (i + 1 < m)
        a.effort[size_t(i) + 1] = a.effort[size_t(i)] + e;
      else
        a.total = a.effort[size_t(i)] + e;
    }
    const int k = static_cast<int>(anchors.size());
    std::vector<double> length(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) {
      const double from = a.effort[size_t(anchors[size_t(j)])];
      const double to =
          j + 1 < k ? a.effort[size_t(anchors[size_t(j) + 1])] : a.total + a.effort[size_t(anchors[0])];
      length[size_t(j)] = to - from;
    }
    // How far a gap's chords stray from a curve: its length times its
    // turning over eight times the square of its steps; straight gaps get
    // points once their steps are long against that (kStepWeight).
    std::vector<double> bendOf(static_cast<size_t>(k), 0.0);
    for (int i = anchors[0] + 1, j = 0; i < anchors[0] + m; ++i) {
      const int v = i % m;
      if (j + 1 < k && v == anchors[size_t(j) + 1]) {
        ++j;
        continue;
      }
      if (!even && !walk[size_t(v)].join && !walk[size_t((v + m - 1) % m)].join)
        bendOf[size_t(j)] += turn[size_t(v)];
    }
    auto need = [&](int j, int points) {
      const double steps = points + 1;
      return std::max(bendOf[size_t(j)] * length[size_t(j)] / (8 * steps * steps),
                      kStepWeight * length[size_t(j)] / steps);
    };
    // Each next point into the gap that needs it most.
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
    a.positions.reserve(kPoints);
    for (int j = 0; j < k; ++j) {
      const double from = a.effort[size_t(anchors[size_t(j)])];
      for (int i = 0; i <= inner[size_t(j)]; ++i) {
        a.positions.push_back(from + length[size_t(j)] * i / (inner[size_t(j)] + 1));
        a.fixed.push_back(i == 0);
      }
    }
    return a;
  };
  // The walk segment a position lies on.
  auto segmentAt = [](const Allocation& a, double s) {
    s = std::fmod(s, a.total);
    if (s < 0) s += a.total;
    return std::max(
        0, static_cast<int>(std::upper_bound(a.effort.begin(), a.effort.end(), s) - a.effort.begin()) - 1);
  };
  auto sampleAll = [&](const Allocation& a, const std::vector<double>& where) {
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
    const std::vector<QPointF> sampled = sampleAt(walk, a.effort, a.total, sorted);
    std::vector<QPointF> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out[size_t(byPosition[size_t(i)].second)] = sampled[size_t(i)];
    // Anchor points lie exactly on their walk point, whatever the arithmetic.
    if (where.size() == a.positions.size())
      for (int i = 0; i < n; ++i)
        if (a.fixed[size_t(i)] && where[size_t(i)] == a.positions[size_t(i)])
          out[size_t(i)] = walk[size_t(segmentAt(a, where[size_t(i)]))].p;
    return out;
  };

  // Outlines that come out with fewer than kLoopPoints spots get that many
  // spread evenly over them, and the rest is spread again.
  std::set<int> loops;
  for (int i = 0; i < m; ++i)
    if (walk[size_t(i)].loop >= 0) loops.insert(walk[size_t(i)].loop);
  auto allocateWith = [&](Anchoring anchoring) {
    Allocation allocation = allocate(chooseAnchors(walk, turnDegreesAt, at, total, {}, anchoring));
    std::unordered_map<int, std::set<std::pair<long long, long long>>> spotsOnLoop;
    const std::vector<QPointF> first = sampleAll(allocation, allocation.positions);
    for (size_t i = 0; i < first.size(); ++i) {
      const int loop = walk[size_t(segmentAt(allocation, allocation.positions[i]))].loop;
      if (loop >= 0) spotsOnLoop[loop].insert({std::llround(first[i].x()), std::llround(first[i].y())});
    }
    std::set<int> starved;
    for (int loop : loops)
      if (static_cast<int>(spotsOnLoop[loop].size()) < kLoopPoints) starved.insert(loop);
    // Too many starved outlines to give each its minimum: the first
    // placement starves the fewest.
    if (!starved.empty() && kLoopPoints * static_cast<int>(starved.size()) <= kPoints - kFreePoints)
      allocation = allocate(chooseAnchors(walk, turnDegreesAt, at, total, starved, anchoring));
    return allocation;
  };
  // Points on every turn draw the joins as single lines and keep corners
  // sharp; when points are short, that can cost the drawing itself, so the
  // leaner ways are tried too and taken when they follow it clearly better.
  Allocation allocation = allocateWith(even ? Anchoring::DrawingTurns : Anchoring::Turns);
  // A drawing far too long for its points is rough whichever way; even
  // spacing keeps its corners whatever a leaner placement would gain.
  const bool compare = !even && realLength / kPoints <= 2 * kComfortableStep;
  double best = -1;
  for (Anchoring other : {Anchoring::DrawingTurns, Anchoring::None}) {
    if (!compare) break;
    Allocation candidate = allocateWith(other);
    if (candidate.fixed == allocation.fixed && candidate.positions == allocation.positions) continue;
    if (best < 0) best = strayOf(walk, sampleAll(allocation, allocation.positions));
    const double stray = strayOf(walk, sampleAll(candidate, candidate.positions));
    if (stray < best * kClearlyBetter) {
      best = stray;
      allocation = std::move(candidate);
    }
  }
  const std::vector<double>& positions = allocation.positions;
  const std::vector<char>& fixed = allocation.fixed;
  const int n = static_cast<int>(positions.size());
  std::vector<QPointF> out = sampleAll(allocation, positions);

  // Spots taken twice on a line walked twice: the later point moves half a
  // step along the walk.
  std::set<std::pair<int, int>> spots;
  std::vector<double> moved = positions;
  bool anyMoved = false;
  for (int i = 0; i < n; ++i) {
    const std::pair<int, int> spot{toField(out[size_t(i)].x()), toField(out[size_t(i)].y())};
    if (spots.insert(spot).second || fixed[size_t(i)]) continue;
    // Only on a line walked twice: elsewhere the spot is needed again, as
    // where an outline closes.
    if (!walk[size_t(segmentAt(allocation, positions[size_t(i)]))].twice) continue;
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

struct Built {
  std::vector<WalkPoint> walk;
  std::vector<int> partOfLine;
  double length = 0;
};

Built buildWalk(const Drawing& lines, double spacing, double joinSpacing, Clock& clock) {
  Built b;
  Graph g = buildGraph(lines, spacing, joinSpacing, clock, &b.partOfLine);
  b.walk = tidyWalk(walkGraph(g, clock));
  const size_t m = b.walk.size();
  for (size_t i = 0; i < m; ++i) b.length += distance(b.walk[i].p, b.walk[(i + 1) % m].p);
  return b;
}

// A drawing of closed outlines only may do better as a tour: each outline
// walked round from where the nearest join reaches it, one join to the next
// outline, one back to the start. Joins then cost no anchors at both ends
// twice. Empty when the drawing has open strokes or too many outlines.
std::vector<WalkPoint> tourWalk(const Drawing& lines, Clock& clock) {
  const int n = static_cast<int>(lines.size());
  if (n < 2 || n > kMostTourOutlines) return {};
  size_t vertices = 0;
  for (const Stroke& l : lines) {
    if (!l.closed) return {};
    vertices += l.points.size();
  }
  if (vertices * size_t(n) > kMostTourWork) return {};
  std::vector<WalkPoint> walk;
  std::vector<char> used(static_cast<size_t>(n), 0);
  auto around = [&](int li, int entry) {
    const Stroke& l = lines[size_t(li)];
    const int count = static_cast<int>(l.points.size());
    if (!walk.empty()) walk.back().join = walk.back().joinEnd = true;
    for (int k = 0; k <= count; ++k)
      walk.push_back({l.points[size_t((entry + k) % count)], li, k == 0 || k == count, false});
    used[size_t(li)] = 1;
  };
  around(0, 0);
  for (int step = 1; step < n; ++step) {
    const QPointF at = walk.back().p;
    double best = std::numeric_limits<double>::infinity();
    int bestLine = -1, bestVertex = 0;
    for (int li = 0; li < n; ++li) {
      clock.tick();
      if (used[size_t(li)]) continue;
      const Stroke& l = lines[size_t(li)];
      for (int k = 0; k < static_cast<int>(l.points.size()); ++k) {
        const QPointF d = l.points[size_t(k)] - at;
        const double dd = d.x() * d.x() + d.y() * d.y();
        if (dd < best) best = dd, bestLine = li, bestVertex = k;
      }
    }
    around(bestLine, bestVertex);
  }
  // Back to the start along one more join.
  walk.back().join = walk.back().joinEnd = true;
  walk.front().joinEnd = true;
  return tidyWalk(walk);
}

// Leaves out what a figure too long for its points can spare: outlines that
// nearly repeat others, and parts smaller than a hundredth of the drawing,
// the smallest first, as long as they make up less than half of its length:
// a drawing made only of specks keeps them, since they are all it shows.
int pruneForLength(Drawing& lines, const std::vector<int>& partOfLine, double extent,
                   Clock& clock) {
  struct Part {
    QRectF box;
    double length = 0;
  };
  std::unordered_map<int, Part> parts;
  double total = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    Part& part = parts[partOfLine[li]];
    for (const QPointF& p : lines[li].points) part.box |= QRectF(p, QSizeF(1e-9, 1e-9));
    const double length = lineLength(lines[li]);
    part.length += length;
    total += length;
  }
  const double speck = extent * kSpeckShare;
  std::vector<std::pair<double, int>> specks;  // size, part
  for (const auto& [id, part] : parts) {
    const double side = std::max(part.box.width(), part.box.height());
    if (side < speck) specks.push_back({side, id});
  }
  std::sort(specks.begin(), specks.end());
  std::unordered_set<int> dropPart;
  double droppedLength = 0;
  for (const auto& [side, id] : specks) {
    if (droppedLength + parts[id].length > total / 2 || dropPart.size() + 1 >= parts.size()) break;
    droppedLength += parts[id].length;
    dropPart.insert(id);
  }
  Drawing kept;
  int dropped = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    if (dropPart.count(partOfLine[li])) {
      ++dropped;
      continue;
    }
    kept.push_back(lines[li]);
  }
  dropped += dropRepeats(kept, std::max(kSameSpot, speck), clock);
  // Leaving out a little does not make a far too long drawing fit: it
  // would only lose detail.
  if (dropped == 0 || total - pathLength(kept) < total * kWorthPruning) return 0;
  lines = std::move(kept);
  return dropped;
}

// How far from the field, in field units once placed, a drawing's points
// may lie. Further out it is no picture for a 256-unit field; within it,
// sums and squares of coordinates stay far inside a double's exact range
// and the grids' cell numbers small. A fitted drawing lands in the field
// unless its extent overflows (points near ±1e308) or underflows to a
// subnormal, and then its points come out as infinities or NaN.
constexpr double kMostCoordinate = 1e6;

bool withinReach(const Drawing& lines) {
  for (const Stroke& l : lines)
    for (const QPointF& p : l.points)
      if (!(std::abs(p.x()) <= kMostCoordinate && std::abs(p.y()) <= kMostCoordinate)) return false;
  return true;
}

}  // namespace

Drawing placedDrawing(const Drawing& drawing, Placement placement) {
  Drawing lines = cleanStrokes(drawing);
  place(lines, placement);
  return lines;
}

namespace {

// Code that returns with the upper halves of the AVX registers in use (some
// of Qt's start-up does) leaves every later SSE instruction of the thread,
// and the threads it starts, paying for the mixed state: std::acos, taken at
// every vertex of the walk, then costs many times its time. Clearing them
// on the way in costs nothing and leaves every result as it was.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx"))) void clearUpperHalves() { _mm256_zeroupper(); }
void clearVectorState() {
  if (__builtin_cpu_supports("avx")) clearUpperHalves();
}
#else
void clearVectorState() {}
#endif

}  // namespace

FitResult fitDrawing(const Drawing& drawing, Placement placement, const FitOptions& options) {
  clearVectorState();
  FitResult result;
  Drawing lines = cleanStrokes(drawing);
  if (lines.empty()) {
    result.error = QStringLiteral("В рисунке нет ни одной точки");
    return result;
  }
  Clock clock(options.timeLimitMs);
  try {
    place(lines, placement);
    if (!withinReach(lines)) {
      result.error = QStringLiteral("координаты рисунка слишком велики, по ним не построить фигуру");
      return result;
    }
    thin(lines);
    const QRectF box = boundsOf(lines).rect();
    const double extent = std::max(box.width(), box.height());
    // Vertices at most a field unit apart, so that joins end within half a
    // unit of the nearest points; huge kept drawings and long scribbles get
    // coarser spacing so that the work and the memory stay bounded.
    const double length = pathLength(lines);
    const double spacing = std::max({1.0, extent / 256.0, length / kMostDenseVertices});
    densify(lines, spacing);
    // Join ends about 4 units apart, fewer on very long drawings: the
    // search for the nearest parts grows with their number.
    const double joinSpacing = std::max({4.0, extent / 64.0, length / kMostJoinPoints});
    result.droppedStrokes = dropRepeats(lines, kSameSpot, clock);
    Built built = buildWalk(lines, spacing, joinSpacing, clock);
    if (built.length / kPoints > kComfortableStep) {
      const int dropped = pruneForLength(lines, built.partOfLine, extent, clock);
      if (dropped > 0) {
        result.droppedStrokes += dropped;
        built = buildWalk(lines, spacing, joinSpacing, clock);
      }
    }
    std::vector<QPointF> points = spread(built.walk, &result.walkLength);
    // A tour of the outlines instead, when it follows them clearly better.
    if (std::vector<WalkPoint> tour = tourWalk(lines, clock); !tour.empty()) {
      double tourLength = 0;
      const std::vector<QPointF> tourPoints = spread(tour, &tourLength);
      if (strayOf(tour, roundedPoints(tourPoints)) <
          strayOf(built.walk, roundedPoints(points)) * kClearlyBetter) {
        points = tourPoints;
        built.walk = std::move(tour);
        result.walkLength = tourLength;
      }
    }
    result.walk.reserve(built.walk.size());
    for (const WalkPoint& w : built.walk) result.walk.push_back(w.p);
    for (int i = 0; i < kPoints; ++i) {
      result.x[size_t(i)] = toField(points[size_t(i)].x());
      result.y[size_t(i)] = toField(points[size_t(i)].y());
    }
  } catch (const Timeout&) {
    result = FitResult{};
    result.error = QStringLiteral("рисунок слишком сложный: он не укладывается в 256 точек за %1 с")
                       .arg(QLocale(QLocale::Russian).toString(options.timeLimitMs / 1000.0));
    return result;
  }
  double sum = 0;
  for (int i = 0; i < kPoints; ++i) {
    const int j = (i + 1) % kPoints;
    const double step = std::hypot(double(result.x[size_t(j)]) - result.x[size_t(i)],
                                   double(result.y[size_t(j)]) - result.y[size_t(i)]);
    sum += step;
    result.longestStep = std::max(result.longestStep, step);
  }
  result.meanStep = sum / kPoints;
  const double walkStep = result.walkLength / kPoints;
  if (walkStep > kComfortableStep)
    result.warning =
        QStringLiteral("рисунок слишком сложен для 256 точек: средний шаг %1 (лучше не больше %2)")
            .arg(std::lround(walkStep))
            .arg(kComfortableStep);
  result.ok = true;
  return result;
}

std::vector<QPointF> spreadEvenly(const std::vector<QPointF>& closedPath) {
  std::vector<WalkPoint> walk;
  walk.reserve(closedPath.size());
  for (const QPointF& p : closedPath) walk.push_back({p});
  walk = tidyWalk(walk);
  if (walk.empty()) return {};
  double length = 0;
  return spread(walk, &length, Spacing::EvenLength);
}

}  // namespace laserpic::shapes
