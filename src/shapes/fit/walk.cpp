// SPDX-License-Identifier: GPL-3.0-or-later
// The walk: a spanning tree pairs the odd nodes, Hierholzer's algorithm
// walks every edge, and the edges walked become walk points that say, for
// the segment each starts, its outline, whether it is a join and whether it
// is walked twice.
#include "shapes/fit/walk.h"

#include <limits>
#include <utility>

namespace laserpic::shapes::fit {
namespace {

// A tour of the outlines is tried for drawings of at most this many closed
// outlines, and while finding it costs at most this many distances.
constexpr int kMostTourOutlines = 256;
constexpr size_t kMostTourWork = 4000000;

// A spanning tree of shortest edges, rooted at the first edge's first node.
struct Tree {
  int root = 0;
  std::vector<std::vector<int>> edgesAt;  // each node's tree edges
  std::vector<int> parent, parentEdge;
  std::vector<int> order;  // breadth first from the root
};

Tree spanningTree(const Graph& g, Clock& clock) {
  const int nodeCount = static_cast<int>(g.nodes.size());
  // Shortest first, ties in edge order; the lengths sorted beside their
  // edges rather than looked up in them, which a big graph scatters.
  std::vector<std::pair<double, int>> order(g.edges.size());
  for (size_t ei = 0; ei < order.size(); ++ei) order[ei] = {g.edges[ei].length, static_cast<int>(ei)};
  std::sort(order.begin(), order.end());
  UnionFind connected(nodeCount);
  Tree t;
  t.edgesAt.resize(size_t(nodeCount));
  for (const auto& entry : order) {
    clock.tick();
    const int ei = entry.second;
    const Edge& e = g.edges[size_t(ei)];
    if (e.a == e.b || !connected.unite(e.a, e.b)) continue;
    t.edgesAt[size_t(e.a)].push_back(ei);
    t.edgesAt[size_t(e.b)].push_back(ei);
  }
  t.root = g.edges[0].a;
  t.parent.assign(size_t(nodeCount), -1);
  t.parentEdge.assign(size_t(nodeCount), -1);
  std::vector<char> seen(static_cast<size_t>(nodeCount), 0);
  t.order.push_back(t.root);
  seen[size_t(t.root)] = 1;
  for (size_t k = 0; k < t.order.size(); ++k) {
    const int v = t.order[k];
    for (int ei : t.edgesAt[size_t(v)]) {
      const Edge& e = g.edges[size_t(ei)];
      const int w = e.a == v ? e.b : e.a;
      if (seen[size_t(w)]) continue;
      seen[size_t(w)] = 1;
      t.parent[size_t(w)] = v;
      t.parentEdge[size_t(w)] = ei;
      t.order.push_back(w);
    }
  }
  return t;
}

// An odd node carried up the tree, and how far it has come.
struct Carried {
  int node = -1;
  double distance = 0;
};

// Pairs odd nodes from the leaves up: at each node, the odd nodes brought up
// from below (and the node itself) are paired, one going on up when their
// count is odd. Marks the tree edges walked twice in `twice` and returns the
// pairs linked by a straight line instead.
std::vector<std::pair<int, int>> pairOddNodes(const Graph& g, const Tree& tree, std::vector<char>& twice,
                                              Clock& clock) {
  std::vector<int> degree(g.nodes.size(), 0);
  for (const Edge& e : g.edges) {
    ++degree[size_t(e.a)];
    ++degree[size_t(e.b)];
  }
  auto markUp = [&](int from, int to) {
    for (int x = from; x != to; x = tree.parent[size_t(x)]) twice[size_t(tree.parentEdge[size_t(x)])] = 1;
  };
  // Only open ends of different parts may be linked by a line.
  auto shortcutAllowed = [&](int u, int w) {
    return g.strokeDegree[size_t(u)] % 2 == 1 && g.strokeDegree[size_t(w)] % 2 == 1 &&
           g.nodePart[size_t(u)] != g.nodePart[size_t(w)];
  };
  std::vector<Carried> up(g.nodes.size());
  std::vector<std::pair<int, int>> shortcuts;
  std::vector<Carried> items;
  for (auto it = tree.order.rbegin(); it != tree.order.rend(); ++it) {
    clock.tick();
    const int v = *it;
    items.clear();
    if (degree[size_t(v)] % 2 == 1) items.push_back({v, 0});
    for (int ei : tree.edgesAt[size_t(v)]) {
      const Edge& e = g.edges[size_t(ei)];
      const int w = e.a == v ? e.b : e.a;
      if (tree.parent[size_t(w)] != v || tree.parentEdge[size_t(w)] != ei) continue;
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
          distance(g.nodes[size_t(u.node)], g.nodes[size_t(w.node)]) < u.distance + w.distance) {
        shortcuts.push_back({u.node, w.node});
      } else {
        markUp(u.node, v);
        markUp(w.node, v);
      }
    }
  }
  // Anything carried to the root stays unpaired only when the graph falls
  // apart, which the joins prevent.
  return shortcuts;
}

// Hierholzer's algorithm, without recursion, over `copies` (edge numbers, an
// edge walked twice listed twice): the circuit as (node, copy that led there).
std::vector<std::pair<int, int>> eulerCircuit(const Graph& g, const std::vector<int>& copies, int root,
                                              Clock& clock) {
  const int nodeCount = static_cast<int>(g.nodes.size());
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
  std::vector<char> used(copies.size(), 0);
  std::vector<int> next(start.begin(), start.end() - 1);
  std::vector<std::pair<int, int>> stack;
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
  return circuit;
}

// The circuit's edges as walk points: each edge's points in the direction
// walked, the segments they start marked with the edge's outline, join and
// second pass, and both ends of a join marked.
Walk walkPoints(const Graph& g, const std::vector<int>& copies, const std::vector<char>& twice,
                const std::vector<std::pair<int, int>>& circuit, int root) {
  Walk walk;
  walk.push_back({g.nodes[size_t(root)], Segment{}, false});
  for (size_t k = 1; k < circuit.size(); ++k) {
    const int ci = circuit[k].second;
    const int to = circuit[k].first;
    const Edge& e = g.edges[size_t(copies[size_t(ci)])];
    const bool forward = e.b == to;
    const Segment along{e.loop, e.join, twice[size_t(copies[size_t(ci)])] != 0};
    walk.back().next = along;
    walk.back().joinEnd = walk.back().joinEnd || e.join;
    const size_t n = e.points.size();
    for (size_t i = 1; i < n; ++i)
      walk.push_back({forward ? e.points[i] : e.points[n - 1 - i], along, false});
    walk.back().joinEnd = e.join;
  }
  return walk;
}

}  // namespace

Walk walkGraph(Graph& g, Clock& clock) {
  if (g.edges.empty()) return Walk{WalkPoint{g.nodes[0], Segment{}, false}};
  const Tree tree = spanningTree(g, clock);
  std::vector<char> twice(g.edges.size(), 0);
  for (const auto& [u, w] : pairOddNodes(g, tree, twice, clock)) {
    Edge e;
    e.a = u;
    e.b = w;
    e.join = true;
    e.points = {g.nodes[size_t(u)], g.nodes[size_t(w)]};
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
  return tidyWalk(walkPoints(g, copies, twice, eulerCircuit(g, copies, tree.root, clock), tree.root));
}

Walk tourWalk(const Drawing& strokes, Clock& clock) {
  const int n = static_cast<int>(strokes.size());
  if (n < 2 || n > kMostTourOutlines) return {};
  size_t vertices = 0;
  for (const Stroke& l : strokes) {
    if (!l.closed) return {};
    vertices += l.points.size();
  }
  if (vertices * size_t(n) > kMostTourWork) return {};
  Walk walk;
  std::vector<char> used(static_cast<size_t>(n), 0);
  // Once round the outline from `entry`, back to it; the segment into it is
  // a join.
  auto around = [&](int li, int entry) {
    const Stroke& l = strokes[size_t(li)];
    const int count = static_cast<int>(l.points.size());
    if (!walk.empty()) walk.back().next.join = walk.back().joinEnd = true;
    for (int k = 0; k <= count; ++k)
      walk.push_back(
          {l.points[size_t((entry + k) % count)], Segment{li, false, false}, k == 0 || k == count});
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
      const Stroke& l = strokes[size_t(li)];
      for (int k = 0; k < static_cast<int>(l.points.size()); ++k) {
        const QPointF d = l.points[size_t(k)] - at;
        const double dd = d.x() * d.x() + d.y() * d.y();
        if (dd < best) best = dd, bestLine = li, bestVertex = k;
      }
    }
    around(bestLine, bestVertex);
  }
  // Back to the start along one more join.
  walk.back().next.join = walk.back().joinEnd = true;
  walk.front().joinEnd = true;
  return tidyWalk(walk);
}

Walk tidyWalk(const Walk& walk) {
  Walk out;
  out.reserve(walk.size());
  for (const WalkPoint& w : walk) {
    if (!out.empty() && samePoint(out.back().p, w.p)) {
      out.back().next = w.next;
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

}  // namespace laserpic::shapes::fit
