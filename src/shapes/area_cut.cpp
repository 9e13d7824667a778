// SPDX-License-Identifier: GPL-3.0-or-later
#include "area_cut.h"

#include <algorithm>
#include <cmath>

namespace laserpic::shapes {
namespace {

// Band index entries all told: with more, the bands get coarser.
constexpr std::size_t kMostBandEntries = 4'000'000;

// Clamps t to [0,1] and returns the endpoints themselves at the ends, so pieces start and end on
// the stroke's own points rather than on rounded copies such as a + (b - a) * 1.
QPointF along(const QPointF& a, const QPointF& b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  return a + (b - a) * t;
}

// The z component of the 2D cross product: its sign tells on which side v lies of u, and zero
// means parallel.
double cross(const QPointF& u, const QPointF& v) { return u.x() * v.y() - u.y() * v.x(); }

}  // namespace

// Normalizing first gives the same four corners for a rectangle with negative width or height; the
// single ring uses the nonzero rule.
Area rectArea(const QRectF& rect) {
  const QRectF r = rect.normalized();
  return {AreaShape{{{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}}, false}};
}

// Clips against one side per pass, keeping points at distance >= 0 and adding the crossing at t =
// da / (da - db); da = 2 and db = -1 gives t = 2/3. Consecutive and wrap-around duplicates are
// then dropped, and fewer than three points mean no area and an empty result.
std::vector<QPointF> fillInsideRect(const std::vector<QPointF>& outline, const QRectF& rect) {
  // One half-plane at a time; a rectangle is convex, so this is exact.
  const QRectF r = rect.normalized();
  std::vector<QPointF> in = outline, out;
  for (int side = 0; side < 4 && !in.empty(); ++side) {
    auto distance = [&](const QPointF& p) {  // positive inside
      switch (side) {
        case 0:
          return p.x() - r.left();
        case 1:
          return r.right() - p.x();
        case 2:
          return p.y() - r.top();
        default:
          return r.bottom() - p.y();
      }
    };
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
      const QPointF& a = in[i];
      const QPointF& b = in[(i + 1) % in.size()];
      const double da = distance(a), db = distance(b);
      if (da >= 0) out.push_back(a);
      if ((da >= 0) != (db >= 0)) {
        QPointF cut = a + (b - a) * (da / (da - db));
        // Exactly on the edge, against rounding.
        if (side < 2)
          cut.setX(side == 0 ? r.left() : r.right());
        else
          cut.setY(side == 2 ? r.top() : r.bottom());
        out.push_back(cut);
      }
    }
    std::swap(in, out);
  }
  out.clear();
  for (const QPointF& p : in)
    if (out.empty() || p != out.back()) out.push_back(p);
  while (out.size() > 1 && out.front() == out.back()) out.pop_back();
  if (out.size() < 3) out.clear();
  return out;
}

// Only rings of three or more points give edges, and zero-length or non-finite edges are skipped,
// so every kept edge has a nonzero direction for nearEdge; each edge keeps its shape index for the
// per-shape winding count.
AreaCutter::AreaCutter(const Area& area, double onEdge, long long budget)
    : mOnEdge(onEdge), mBudget(std::min(budget, kMostWork)) {
  for (int s = 0; s < int(area.size()); ++s) {
    mEvenOdd.push_back(area[s].evenOdd);
    for (const std::vector<QPointF>& ring : area[s].rings) {
      const std::size_t n = ring.size();
      if (n < 3) continue;  // no inside
      for (std::size_t i = 0; i < n; ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % n];
        if (a == b || !std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
            !std::isfinite(b.y()))
          continue;
        mEdges.push_back({a, b, s});
        const QRectF box = QRectF(a, b).normalized();
        mBounds = mBounds.isNull() ? box : mBounds.united(box);
      }
    }
  }
  mWinding.assign(mEvenOdd.size(), 0);
  // -1 marks each edge as not yet seen by any query.
  mSeen.assign(mEdges.size(), -1);
  if (mEdges.empty()) return;
  // About twice the square root of the edge count, within 1 to 4096: 10,000 edges give 200 bands.
  // A flat area gets one band, and the count halves until the band entries fit kMostBandEntries.
  int bands = std::clamp(int(std::sqrt(double(mEdges.size()))) * 2, 1, 4096);
  if (mBounds.height() <= 0) bands = 1;
  for (;;) {
    mBandCount = bands;
    mBandHeight = bands > 1 ? mBounds.height() / bands : 1;
    std::size_t entries = 0;
    for (const Edge& e : mEdges)
      entries += std::size_t(bandOf(std::max(e.a.y(), e.b.y())) - bandOf(std::min(e.a.y(), e.b.y())) + 1);
    if (entries <= kMostBandEntries || bands == 1) {
      // Building the index counts as work against the budget.
      mWork += (long long)(entries + mEdges.size());
      break;
    }
    bands /= 2;
  }
  mBands.assign(std::size_t(bands), {});
  for (int i = 0; i < int(mEdges.size()); ++i) {
    const Edge& e = mEdges[i];
    for (int b = bandOf(std::min(e.a.y(), e.b.y())); b <= bandOf(std::max(e.a.y(), e.b.y())); ++b)
      mBands[b].push_back(i);
  }
}

// Every y maps to a valid band: above the top (or NaN, since !(at > 0)) gives 0, and past the
// bottom gives the last band.
int AreaCutter::bandOf(double y) const {
  if (mBandCount <= 1) return 0;
  const double at = (y - mBounds.top()) / mBandHeight;
  if (!(at > 0)) return 0;
  return at >= mBandCount ? mBandCount - 1 : int(at);
}

// Measures the distance to each edge's nearest point through the projection clamped to [0,1]. For
// edge (0,0)-(10,0) and p = (12,1), t = 120/100 clamps to 1, giving off = (2,1) and squared
// distance 5. The query stamp in mSeen measures an edge listed in several bands only once.
bool AreaCutter::nearEdge(const QPointF& p) {
  const double margin = std::abs(mOnEdge);
  const double e2 = margin * margin;
  ++mQuery;
  const int last = bandOf(p.y() + margin);
  for (int band = bandOf(p.y() - margin); band <= last; ++band) {
    for (int i : mBands[band]) {
      if (mSeen[i] == mQuery) continue;
      mSeen[i] = mQuery;
      ++mWork;
      const Edge& e = mEdges[i];
      const QPointF d = e.b - e.a;
      const double t = std::clamp(QPointF::dotProduct(p - e.a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
      const QPointF off = p - (e.a + d * t);
      if (QPointF::dotProduct(off, off) <= e2) return true;
    }
  }
  return false;
}

// Casts a ray towards +x and sums signed crossings per shape; the point is inside when any shape's
// count passes its rule (odd for even-odd, nonzero otherwise). Only p's own band is read, because
// an edge crossing that height is listed in every band its y range covers.
bool AreaCutter::inside(const QPointF& p) {
  const double margin = std::max(mOnEdge, 0.0);
  if (mEdges.empty() || p.y() < mBounds.top() - margin || p.y() > mBounds.bottom() + margin ||
      p.x() < mBounds.left() - margin || p.x() > mBounds.right() + margin)
    return false;
  for (int i : mBands[bandOf(p.y())]) {
    ++mWork;
    const Edge& e = mEdges[i];
    // The half-open test counts a ray through a shared vertex once, and it skips horizontal edges.
    if ((e.a.y() <= p.y()) == (e.b.y() <= p.y())) continue;
    const double x = e.a.x() + (p.y() - e.a.y()) * (e.b.x() - e.a.x()) / (e.b.y() - e.a.y());
    if (x <= p.x()) continue;
    // Records each shape touched so only those counters are reset afterwards, keeping the
    // per-point cost independent of the shape count.
    if (mWinding[e.shape] == 0) mTouched.push_back(e.shape);
    mWinding[e.shape] += e.b.y() > e.a.y() ? 1 : -1;
  }
  bool in = false;
  for (int s : mTouched) {
    const int w = mWinding[s];
    if (mEvenOdd[s] ? (w % 2 != 0) : (w != 0)) in = true;
    mWinding[s] = 0;
  }
  mTouched.clear();
  // A negative margin keeps points near the edge out instead.
  if (mOnEdge < 0) return in && !nearEdge(p);
  return in || nearEdge(p);
}

// Solves a + t·d = e.a + u·f with cross products, where t runs along the segment and u along the
// edge; 1e-9 of slack keeps hits at the ends that rounding pushes just outside. Each t found is
// appended to ts unsorted.
void AreaCutter::crossings(const QPointF& a, const QPointF& b, std::vector<double>& ts) {
  const QRectF box = QRectF(a, b).normalized();
  if (mEdges.empty() || box.left() > mBounds.right() || box.right() < mBounds.left() ||
      box.top() > mBounds.bottom() || box.bottom() < mBounds.top())
    return;
  ++mQuery;
  const QPointF d = b - a;
  const int last = bandOf(box.bottom());
  for (int band = bandOf(box.top()); band <= last; ++band) {
    for (int i : mBands[band]) {
      if (mSeen[i] == mQuery) continue;
      mSeen[i] = mQuery;
      ++mWork;
      const Edge& e = mEdges[i];
      if (std::max(e.a.x(), e.b.x()) < box.left() || std::min(e.a.x(), e.b.x()) > box.right() ||
          std::max(e.a.y(), e.b.y()) < box.top() || std::min(e.a.y(), e.b.y()) > box.bottom())
        continue;
      const QPointF f = e.b - e.a;
      const double den = cross(d, f);
      if (den == 0) continue;  // parallel: the tests between crossings settle it
      const QPointF w = e.a - a;
      const double t = cross(w, f) / den;
      const double u = cross(w, d) / den;
      constexpr double kSlack = 1e-9;
      if (t < -kSlack || t > 1 + kSlack || u < -kSlack || u > 1 + kSlack) continue;
      ts.push_back(std::clamp(t, 0.0, 1.0));
    }
  }
}

// Splits each segment at its crossings and tests the midpoint of each sub-interval. A segment
// without crossings reuses the last known state, so only one point test is needed along a run that
// does not cross the area. Runs inside become open strokes, and a run with fewer than two points
// is dropped.
std::vector<Stroke> AreaCutter::cut(const Stroke& stroke) {
  std::vector<Stroke> out;
  const std::vector<QPointF>& p = stroke.points;
  const std::size_t n = p.size();
  if (n == 0 || exhausted()) return out;
  if (n == 1) {
    if (inside(p[0])) out.push_back(stroke);
    return out;
  }
  const std::size_t segments = stroke.closed ? n : n - 1;
  std::vector<QPointF> piece;
  bool anyOutside = false;
  bool firstAtStart = false;  // the first piece begins at the stroke's first point
  bool state = false;
  bool known = false;
  std::vector<double> ts;
  auto flush = [&] {
    if (piece.size() >= 2) out.push_back(Stroke{std::move(piece), false});
    piece.clear();
  };
  for (std::size_t i = 0; i < segments; ++i) {
    const QPointF& a = p[i];
    const QPointF& b = p[(i + 1) % n];
    ++mWork;
    ts.clear();
    crossings(a, b, ts);
    // The ends 0 and 1 bracket the crossings, so the sorted list gives consecutive sub-intervals.
    ts.push_back(0);
    ts.push_back(1);
    std::sort(ts.begin(), ts.end());
    const bool crossed = ts.size() > 2;
    double t0 = 0;
    for (std::size_t k = 1; k < ts.size(); ++k) {
      const double t1 = ts[k];
      // Skips the near-empty interval between duplicate crossings, such as a hit at a shared
      // vertex of two edges.
      if (t1 - t0 < 1e-12) continue;
      if (crossed || !known) {
        state = inside(along(a, b, (t0 + t1) / 2));
        known = true;
      }
      if (state) {
        if (piece.empty()) {
          piece.push_back(along(a, b, t0));
          // Only a piece that begins the output at the very first point can later be joined to the
          // last piece across the closing point.
          if (i == 0 && t0 == 0 && out.empty()) firstAtStart = true;
        }
        piece.push_back(along(a, b, t1));
      } else {
        anyOutside = true;
        flush();
      }
      t0 = t1;
    }
    // Once the budget is spent, the partial result is dropped entirely.
    if (exhausted()) return {};
  }
  const bool lastAtEnd = !piece.empty();
  flush();
  if (!stroke.closed) return out;
  // A closed stroke that never left the area comes back unchanged and still closed.
  if (!anyOutside) return {stroke};
  // The last piece reaches the closing point, which is the first piece's first point, so the first
  // piece is appended without that repeated point and removed.
  if (firstAtStart && lastAtEnd && out.size() >= 2) {
    std::vector<QPointF>& last = out.back().points;
    last.insert(last.end(), out.front().points.begin() + 1, out.front().points.end());
    out.erase(out.begin());
  }
  return out;
}

}  // namespace laserpic::shapes
