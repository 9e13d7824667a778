#include "fitter.h"

#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <set>
#include <utility>

namespace laserpic::shapes {
namespace {

constexpr int kPoints = model::kPointCount;
// The longer side of a fitted drawing spans 2..253.
constexpr double kFitLow = 2.0;
constexpr double kFitHigh = 253.0;
// A turn sharper than this is a corner that deserves a point of its own.
constexpr double kCornerDegrees = 30.0;
// Corners may take at most this share of the points, so that long straight
// runs still get enough points to keep the steps even.
constexpr int kMostForcedCorners = kPoints * 3 / 4;
// Corners closer than this along the walk to a point already placed add
// nothing the eye could see.
constexpr double kCornerSpacing = 0.75;
// Points that densifying may add at most: a drawing far longer than the
// field shows nothing finer in 256 points anyway.
constexpr double kMostDenseVertices = 100000;

// A vertex of a cleaned, placed stroke. Sharpness is the turn in degrees
// where the source turns, 0 elsewhere.
struct Vertex {
  QPointF p;
  double sharpness = 0;
};

struct Line {
  std::vector<Vertex> v;
  bool closed = false;
  // Vertices where a join may end, about one join spacing apart.
  std::vector<int> joinable;
};

bool samePoint(const QPointF& a, const QPointF& b) {
  return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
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

// Drops points that are not finite and repeats, marks corners.
std::vector<Line> cleanStrokes(const Drawing& drawing) {
  std::vector<Line> lines;
  for (const Stroke& s : drawing) {
    Line line;
    for (const QPointF& p : s.points) {
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
      if (!line.v.empty() && samePoint(line.v.back().p, p)) continue;
      line.v.push_back({p, 0});
    }
    if (line.v.empty()) continue;
    if (s.closed && line.v.size() > 1 && samePoint(line.v.front().p, line.v.back().p)) line.v.pop_back();
    // Two points make a line whether or not the source closes it.
    line.closed = s.closed && line.v.size() >= 3;
    const int n = static_cast<int>(line.v.size());
    for (int i = 0; i < n; ++i) {
      if (!line.closed && (i == 0 || i == n - 1)) continue;
      const QPointF& a = line.v[(i + n - 1) % n].p;
      const QPointF& c = line.v[(i + 1) % n].p;
      const double turn = turnDegrees(a, line.v[i].p, c);
      if (turn > kCornerDegrees) line.v[i].sharpness = turn;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

QRectF boundsOf(const std::vector<Line>& lines) {
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
  for (const Line& l : lines)
    for (const Vertex& v : l.v) {
      x0 = std::min(x0, v.p.x());
      y0 = std::min(y0, v.p.y());
      x1 = std::max(x1, v.p.x());
      y1 = std::max(y1, v.p.y());
    }
  return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

void place(std::vector<Line>& lines, Placement placement) {
  if (placement == Placement::Keep) return;
  const QRectF box = boundsOf(lines);
  const double side = std::max(box.width(), box.height());
  const double scale = side > 0 ? (kFitHigh - kFitLow) / side : 1.0;
  // A drawing that is a single spot lands on the centre.
  const double middle = side > 0 ? (kFitLow + kFitHigh) / 2 : model::kCentre;
  const QPointF c = box.center();
  for (Line& l : lines)
    for (Vertex& v : l.v)
      v.p = QPointF((v.p.x() - c.x()) * scale + middle, (v.p.y() - c.y()) * scale + middle);
}

double pathLength(const std::vector<Line>& lines) {
  double total = 0;
  for (const Line& l : lines) {
    const int n = static_cast<int>(l.v.size());
    for (int i = 1; i < n; ++i) total += QLineF(l.v[i - 1].p, l.v[i].p).length();
    if (l.closed && n > 2) total += QLineF(l.v[n - 1].p, l.v[0].p).length();
  }
  return total;
}

// Inserts points on long segments so that strokes can be joined near their
// true nearest points, not only at the source's vertices.
void densify(std::vector<Line>& lines, double spacing) {
  for (Line& l : lines) {
    const int n = static_cast<int>(l.v.size());
    if (n < 2) continue;
    std::vector<Vertex> out;
    out.reserve(l.v.size());
    const int segments = l.closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
      const Vertex& a = l.v[i];
      const Vertex& b = l.v[(i + 1) % n];
      out.push_back(a);
      const double length = QLineF(a.p, b.p).length();
      const int extra = static_cast<int>(std::ceil(length / spacing)) - 1;
      for (int k = 1; k <= extra; ++k) {
        const double t = double(k) / (extra + 1);
        out.push_back({a.p + (b.p - a.p) * t, 0});
      }
    }
    if (!l.closed) out.push_back(l.v.back());
    l.v = std::move(out);
  }
}

// Join ends need not be closer together than the spacing; fewer of them keep
// the search for the nearest strokes fast on dense drawings.
void pickJoinable(std::vector<Line>& lines, double spacing) {
  for (Line& l : lines) {
    const int n = static_cast<int>(l.v.size());
    l.joinable.assign(1, 0);
    double run = 0;
    for (int i = 1; i < n; ++i) {
      run += QLineF(l.v[i - 1].p, l.v[i].p).length();
      if (run >= spacing || (!l.closed && i == n - 1)) {
        l.joinable.push_back(i);
        run = 0;
      }
    }
  }
}

// All vertices of all strokes in a uniform grid; vertices leave the grid when
// their stroke joins the tree, so a search finds only strokes still outside.
class VertexGrid {
 public:
  struct Ref {
    int line;
    int vertex;
  };

  VertexGrid(const std::vector<Line>& lines, const QRectF& box) : mLines(lines) {
    int total = 0;
    for (const Line& l : lines) total += static_cast<int>(l.joinable.size());
    mSide = std::clamp(static_cast<int>(std::sqrt(double(total))), 1, 512);
    mOrigin = box.topLeft();
    mCell = std::max(std::max(box.width(), box.height()) / mSide, 1e-9);
    mCells.resize(size_t(mSide) * mSide);
    mSlot.resize(lines.size());
    for (int li = 0; li < static_cast<int>(lines.size()); ++li) {
      mSlot[li].resize(lines[li].v.size());
      for (int vi : lines[li].joinable) {
        auto& cell = mCells[cellOf(lines[li].v[vi].p)];
        mSlot[li][vi] = static_cast<int>(cell.size());
        cell.push_back({li, vi});
      }
    }
    mRemaining = total;
  }

  void removeLine(int li) {
    for (int vi : mLines[li].joinable) {
      auto& cell = mCells[cellOf(mLines[li].v[vi].p)];
      const int slot = mSlot[li][vi];
      const Ref moved = cell.back();
      cell[slot] = moved;
      mSlot[moved.line][moved.vertex] = slot;
      cell.pop_back();
      --mRemaining;
    }
  }

  // The nearest vertex still in the grid, if one lies closer than *distance;
  // then *found and *distance say which and how far.
  bool nearer(const QPointF& q, Ref* found, double* distance) const {
    if (mRemaining == 0) return false;
    const int cx = clampCell((q.x() - mOrigin.x()) / mCell);
    const int cy = clampCell((q.y() - mOrigin.y()) / mCell);
    double best = *distance * *distance;
    bool any = false;
    for (int r = 0; r < mSide; ++r) {
      // Anything in this ring or beyond lies at least r - 1 cells away.
      if ((r - 1) * mCell >= std::sqrt(best)) break;
      for (int y = cy - r; y <= cy + r; ++y) {
        if (y < 0 || y >= mSide) continue;
        const bool edgeRow = y == cy - r || y == cy + r;
        const int step = edgeRow || r == 0 ? 1 : 2 * r;
        for (int x = cx - r; x <= cx + r; x += step) {
          if (x < 0 || x >= mSide) continue;
          for (const Ref& ref : mCells[size_t(y) * mSide + x]) {
            const QPointF d = mLines[ref.line].v[ref.vertex].p - q;
            const double dd = d.x() * d.x() + d.y() * d.y();
            if (dd < best) {
              best = dd;
              *found = ref;
              any = true;
            }
          }
        }
      }
    }
    if (any) *distance = std::sqrt(best);
    return any;
  }

 private:
  int clampCell(double c) const { return std::clamp(static_cast<int>(std::floor(c)), 0, mSide - 1); }
  size_t cellOf(const QPointF& p) const {
    return size_t(clampCell((p.y() - mOrigin.y()) / mCell)) * mSide +
           clampCell((p.x() - mOrigin.x()) / mCell);
  }

  const std::vector<Line>& mLines;
  int mSide = 1;
  QPointF mOrigin;
  double mCell = 1;
  std::vector<std::vector<Ref>> mCells;
  std::vector<std::vector<int>> mSlot;
  int mRemaining = 0;
};

// How many vertices either side of a chosen join end are tried for a
// shorter join; vertices lie at most a field unit apart.
constexpr int kRefineReach = 6;

struct Join {
  int parent = -1;
  int attach = 0;  // vertex on the parent
  int child = -1;
  int entry = 0;  // vertex on the child
};

// The join ends were chosen among vertices a join spacing apart; the
// nearest pair close to them lies on the full vertex lists.
Join refine(const std::vector<Line>& lines, Join j) {
  auto window = [&](const Line& l, int centre) {
    const int n = static_cast<int>(l.v.size());
    const int reach = std::min(n / 2, kRefineReach);
    std::vector<int> out;
    for (int d = -reach; d <= reach; ++d) {
      const int i = centre + d;
      if (l.closed)
        out.push_back(((i % n) + n) % n);
      else if (i >= 0 && i < n)
        out.push_back(i);
    }
    return out;
  };
  const Line& a = lines[j.parent];
  const Line& b = lines[j.child];
  const std::vector<int> near = window(a, j.attach);
  const std::vector<int> far = window(b, j.entry);
  double best = QLineF(a.v[j.attach].p, b.v[j.entry].p).length();
  for (int i : near)
    for (int k : far) {
      const double d = QLineF(a.v[i].p, b.v[k].p).length();
      if (d < best) {
        best = d;
        j.attach = i;
        j.entry = k;
      }
    }
  return j;
}

// A minimum spanning tree over the strokes (Prim's), with each edge between
// the nearest pair of vertices of the two strokes. Stroke 0 is the root.
std::vector<Join> spanningTree(const std::vector<Line>& lines, const QRectF& box) {
  std::vector<Join> joins;
  if (lines.size() < 2) return joins;
  VertexGrid grid(lines, box);
  std::vector<char> inTree(lines.size(), 0);

  // Every join end in the tree offers its nearest vertex outside; Prim's
  // step takes the nearest offer. An offer goes stale when its target joins
  // through another stroke, and is then renewed.
  struct Offer {
    double distance;
    int line, vertex;        // in the tree
    VertexGrid::Ref target;  // outside, when made
    bool operator>(const Offer& o) const {
      if (distance != o.distance) return distance > o.distance;
      if (line != o.line) return line > o.line;
      return vertex > o.vertex;
    }
  };
  std::priority_queue<Offer, std::vector<Offer>, std::greater<>> offers;
  auto offer = [&](int li, int vi) {
    Offer o{std::numeric_limits<double>::infinity(), li, vi, {}};
    if (grid.nearer(lines[li].v[vi].p, &o.target, &o.distance)) offers.push(o);
  };
  auto enter = [&](int li) {
    inTree[li] = 1;
    grid.removeLine(li);
    for (int vi : lines[li].joinable) offer(li, vi);
  };

  enter(0);
  while (!offers.empty() && joins.size() + 1 < lines.size()) {
    const Offer o = offers.top();
    offers.pop();
    if (inTree[o.target.line]) {
      offer(o.line, o.vertex);
      continue;
    }
    joins.push_back(refine(lines, {o.line, o.vertex, o.target.line, o.target.vertex}));
    enter(o.target.line);
  }
  return joins;
}

// One point of the closed walk. Fixed points must be hit exactly: the ends
// of joins and of open strokes, where the walk turns back on itself.
struct WalkPoint {
  QPointF p;
  double sharpness = 0;
  bool fixed = false;
};

struct AttachOrder {
  bool operator()(const Join* a, const Join* b) const { return a->attach < b->attach; }
  bool operator()(const Join* a, int v) const { return a->attach < v; }
  bool operator()(int v, const Join* b) const { return v < b->attach; }
};

// Walks the tree depth first: every closed stroke once around from its entry
// point, every open stroke there and back, every join out and back.
std::vector<WalkPoint> walkTree(const std::vector<Line>& lines, const std::vector<Join>& joins) {
  // Children of each stroke, in the order of their attachment vertex.
  std::vector<std::vector<const Join*>> children(lines.size());
  for (const Join& j : joins) children[j.parent].push_back(&j);
  for (auto& c : children) std::stable_sort(c.begin(), c.end(), AttachOrder{});

  struct Frame {
    int line;
    int entry;
    int n;
    int length;  // entries in the visiting sequence
    int k = 0;   // position in it
    bool emitted = false;
    // Children still to visit at the current vertex, as indices into
    // children[line]; they are visited on the vertex's first visit only.
    size_t childPos = 0;
    size_t childEnd = 0;
  };
  auto frameFor = [&](int line, int entry) {
    const Line& l = lines[line];
    const int n = static_cast<int>(l.v.size());
    const int length = n == 1 ? 1 : l.closed ? n + 1 : 2 * n - 1;
    return Frame{line, entry, n, length};
  };
  // The vertex at position k, and whether this is its first visit.
  auto vertexAt = [&](const Frame& f, int k, bool* first) {
    const Line& l = lines[f.line];
    if (f.n == 1) {
      *first = true;
      return 0;
    }
    if (l.closed) {
      *first = k < f.n;
      return (f.entry + k) % f.n;
    }
    // Towards the start, on to the end, back to the entry.
    if (k <= f.entry) {
      *first = true;
      return f.entry - k;
    }
    if (k <= f.entry + f.n - 1) {
      const int v = k - f.entry;
      *first = v > f.entry;
      return v;
    }
    *first = false;
    return (f.n - 1) - (k - (f.entry + f.n - 1));
  };

  std::vector<WalkPoint> walk;
  std::vector<Frame> stack;
  stack.push_back(frameFor(0, 0));
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.k == f.length) {
      stack.pop_back();
      if (!stack.empty()) {
        // Back along the join to where it left the parent.
        Frame& parent = stack.back();
        bool first = false;
        const int v = vertexAt(parent, parent.k, &first);
        const Vertex& vx = lines[parent.line].v[v];
        walk.push_back({vx.p, vx.sharpness, true});
      }
      continue;
    }
    bool first = false;
    const int v = vertexAt(f, f.k, &first);
    const Line& l = lines[f.line];
    if (!f.emitted) {
      const bool end = !l.closed && (v == 0 || v == f.n - 1);
      const bool entry = f.k == 0 || f.k == f.length - 1;
      walk.push_back({l.v[v].p, l.v[v].sharpness, end || entry});
      f.emitted = true;
      f.childPos = f.childEnd = 0;
      if (first) {
        const auto& kids = children[f.line];
        const auto range = std::equal_range(kids.begin(), kids.end(), v, AttachOrder{});
        f.childPos = static_cast<size_t>(range.first - kids.begin());
        f.childEnd = static_cast<size_t>(range.second - kids.begin());
      }
    }
    if (f.childPos < f.childEnd) {
      const Join* j = children[f.line][f.childPos++];
      walk.back().fixed = true;  // the join leaves here
      stack.push_back(frameFor(j->child, j->entry));
      continue;
    }
    ++f.k;
    f.emitted = false;
  }
  return walk;
}

// Joins repeats and makes the walk cyclic (the last point leads to the first).
std::vector<WalkPoint> tidyWalk(const std::vector<WalkPoint>& walk) {
  std::vector<WalkPoint> out;
  out.reserve(walk.size());
  for (const WalkPoint& w : walk) {
    if (!out.empty() && samePoint(out.back().p, w.p)) {
      out.back().fixed = out.back().fixed || w.fixed;
      out.back().sharpness = std::max(out.back().sharpness, w.sharpness);
      continue;
    }
    out.push_back(w);
  }
  while (out.size() > 1 && samePoint(out.back().p, out.front().p)) {
    out.front().fixed = out.front().fixed || out.back().fixed;
    out.front().sharpness = std::max(out.front().sharpness, out.back().sharpness);
    out.pop_back();
  }
  return out;
}

// Chooses the walk points that get a figure point of their own: the fixed
// ones first, then corners from the sharpest, while the budget lasts.
std::vector<int> chooseAnchors(const std::vector<WalkPoint>& walk, const std::vector<double>& at) {
  std::vector<int> fixed, corners;
  for (int i = 0; i < static_cast<int>(walk.size()); ++i) {
    if (walk[i].fixed)
      fixed.push_back(i);
    else if (walk[i].sharpness > 0)
      corners.push_back(i);
  }
  if (static_cast<int>(fixed.size()) > kPoints) return {};  // too many to honour: spread evenly instead
  std::stable_sort(corners.begin(), corners.end(),
                   [&](int a, int b) { return walk[a].sharpness > walk[b].sharpness; });
  std::set<double> taken;
  for (int i : fixed) taken.insert(at[i]);
  std::vector<int> anchors = fixed;
  for (int i : corners) {
    if (static_cast<int>(anchors.size()) >= std::max<int>(kMostForcedCorners, static_cast<int>(fixed.size())))
      break;
    const auto next = taken.lower_bound(at[i]);
    if (next != taken.end() && *next - at[i] < kCornerSpacing) continue;
    if (next != taken.begin() && at[i] - *std::prev(next) < kCornerSpacing) continue;
    taken.insert(at[i]);
    anchors.push_back(i);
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
    while (seg + 1 < m && at[seg + 1] <= s) ++seg;
    const double start = at[seg];
    const double end = seg + 1 < m ? at[seg + 1] : total;
    const QPointF& a = walk[seg].p;
    const QPointF& b = walk[(seg + 1) % m].p;
    const double t = end > start ? (s - start) / (end - start) : 0.0;
    out.push_back(a + (b - a) * t);
  }
  return out;
}

// Spreads the figure's points along the walk: anchors exactly where they are,
// the rest so that the longest step between anchors is as short as it can be.
std::vector<QPointF> spread(const std::vector<WalkPoint>& walk, double* walkLength) {
  const int m = static_cast<int>(walk.size());
  std::vector<double> at(m, 0.0);
  for (int i = 1; i < m; ++i) at[i] = at[i - 1] + QLineF(walk[i - 1].p, walk[i].p).length();
  const double total = at[m - 1] + QLineF(walk[m - 1].p, walk[0].p).length();
  *walkLength = total;
  if (total <= 0) return std::vector<QPointF>(kPoints, walk[0].p);

  const std::vector<int> anchors = chooseAnchors(walk, at);
  std::vector<double> positions;
  positions.reserve(kPoints);
  if (anchors.empty()) {
    for (int i = 0; i < kPoints; ++i) positions.push_back(total * i / kPoints);
    return sampleAt(walk, at, total, positions);
  }

  const int k = static_cast<int>(anchors.size());
  std::vector<double> length(k);
  for (int j = 0; j < k; ++j) {
    const double from = at[anchors[j]];
    const double to = j + 1 < k ? at[anchors[j + 1]] : total + at[anchors[0]];
    length[j] = to - from;
  }
  std::vector<int> inner(k, 0);
  using Gap = std::pair<double, int>;  // step length, gap; ties go to the earlier gap
  auto worse = [](const Gap& a, const Gap& b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  };
  std::priority_queue<Gap, std::vector<Gap>, decltype(worse)> gaps(worse);
  for (int j = 0; j < k; ++j) gaps.push({length[j], j});
  for (int left = kPoints - k; left > 0; --left) {
    const int j = gaps.top().second;
    gaps.pop();
    ++inner[j];
    gaps.push({length[j] / (inner[j] + 1), j});
  }
  for (int j = 0; j < k; ++j) {
    const double from = at[anchors[j]];
    for (int i = 0; i <= inner[j]; ++i) positions.push_back(from + length[j] * i / (inner[j] + 1));
  }
  // Positions past the end wrap to the start; keep them ascending for sampling.
  std::vector<std::pair<double, int>> order;
  order.reserve(positions.size());
  for (int i = 0; i < static_cast<int>(positions.size()); ++i)
    order.push_back({std::fmod(positions[i], total), i});
  std::vector<double> sorted;
  sorted.reserve(order.size());
  std::vector<std::pair<double, int>> byPosition = order;
  std::stable_sort(byPosition.begin(), byPosition.end());
  for (const auto& o : byPosition) sorted.push_back(o.first);
  const std::vector<QPointF> sampled = sampleAt(walk, at, total, sorted);
  std::vector<QPointF> out(positions.size());
  for (size_t i = 0; i < byPosition.size(); ++i) out[byPosition[i].second] = sampled[i];
  // Anchor points lie exactly on their walk point, whatever the arithmetic.
  int index = 0;
  for (int j = 0; j < k; ++j) {
    out[index] = walk[anchors[j]].p;
    index += inner[j] + 1;
  }
  return out;
}

std::uint8_t toField(double v) { return static_cast<std::uint8_t>(std::clamp<long>(std::lround(v), 0, 255)); }

}  // namespace

FitResult fitDrawing(const Drawing& drawing, Placement placement) {
  FitResult result;
  std::vector<Line> lines = cleanStrokes(drawing);
  if (lines.empty()) {
    result.error = QStringLiteral("В рисунке нет ни одной точки");
    return result;
  }
  place(lines, placement);
  const QRectF box = boundsOf(lines);
  // Vertices at most a field unit apart, so that joins end within half a
  // unit of the nearest points; huge kept drawings and long scribbles get
  // coarser spacing so that the work and the memory stay bounded.
  const double extent = std::max(box.width(), box.height());
  densify(lines, std::max({1.0, extent / 256.0, pathLength(lines) / kMostDenseVertices}));
  pickJoinable(lines, std::max(4.0, extent / 64.0));

  const std::vector<Join> joins = spanningTree(lines, box);
  const std::vector<WalkPoint> walk = tidyWalk(walkTree(lines, joins));
  const std::vector<QPointF> points = spread(walk, &result.walkLength);
  result.walk.reserve(walk.size());
  for (const WalkPoint& w : walk) result.walk.push_back(w.p);

  for (int i = 0; i < kPoints; ++i) {
    result.x[i] = toField(points[i].x());
    result.y[i] = toField(points[i].y());
  }
  double sum = 0;
  for (int i = 0; i < kPoints; ++i) {
    const int j = (i + 1) % kPoints;
    const double step = std::hypot(double(result.x[j]) - result.x[i], double(result.y[j]) - result.y[i]);
    sum += step;
    result.longestStep = std::max(result.longestStep, step);
  }
  result.meanStep = sum / kPoints;
  result.ok = true;
  return result;
}

}  // namespace laserpic::shapes
