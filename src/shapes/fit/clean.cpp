// SPDX-License-Identifier: GPL-3.0-or-later
// Cleaning and placing: from the source's strokes to strokes in field units
// with vertices at most a spacing apart, thin detail and repeats gone.
#include "shapes/fit/clean.h"

#include <unordered_map>

namespace laserpic::shapes::fit {
namespace {

// The longer side of a fitted drawing spans 2..253.
constexpr double kFitLow = 2.0;
constexpr double kFitHigh = 253.0;
// Vertices closer than this along a stroke add nothing the eye could see.
constexpr double kThinning = 0.1;
// Points that densifying may add at most: a drawing far longer than the
// field shows nothing finer in 256 points anyway.
constexpr double kMostDenseVertices = 10000;
// Points where joins may end, at most about this many: the shortest joins
// are found among them.
constexpr double kMostJoinPoints = 10000;
// How many earlier strokes of the same size and place a stroke is compared
// with when looking for repeats.
constexpr int kRepeatCandidates = 16;
// Comparing two long strokes point by point costs their product.
constexpr double kMostComparisons = 250000;
// See withinReach.
constexpr double kMostCoordinate = 1e6;

// Drops vertices that lie closer than kThinning to the one kept before, so
// finely flattened curves cost the later steps no more than they show.
void thin(Drawing& strokes) {
  for (Stroke& l : strokes) {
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

// Inserts points on long segments so that strokes can be joined near their
// true nearest points, not only at the source's vertices.
void densify(Drawing& strokes, double spacing) {
  for (Stroke& l : strokes) {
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

// A stroke as the cells of dropRepeats keep it: the far corner of its box,
// in single precision, is all most comparisons need, and a cell's strokes
// then lie in a few lines of memory.
struct Earlier {
  float right, bottom;
  int stroke;
};

// The far corners lie within `tolerance` of each other, or so near it that
// the rounding to single precision may have hidden it.
bool mayRepeat(const Earlier& a, const Earlier& b, double tolerance) {
  const auto near = [tolerance](float x, float y) {
    const double allowance = (std::abs(double(x)) + std::abs(double(y)) + 1) * 1e-6;
    return std::abs(double(x) - double(y)) <= tolerance + allowance;
  };
  return near(a.right, b.right) && near(a.bottom, b.bottom);
}

// The cells of the boxes' near corners: an array when the drawing spans no
// more cells than a few per stroke (a placed drawing), so that neighbours
// lie side by side in memory; a table by key otherwise.
class CornerCells {
 public:
  CornerCells(const std::vector<Bounds>& boxes, double cell) {
    Bounds all;
    for (const Bounds& b : boxes) all.add(QPointF(b.left, b.top));
    if (boxes.empty()) return;
    mX0 = static_cast<long long>(std::floor(all.left / cell));
    mY0 = static_cast<long long>(std::floor(all.top / cell));
    const double columns = std::floor(all.right / cell) - double(mX0) + 1;
    const double rows = std::floor(all.bottom / cell) - double(mY0) + 1;
    if (columns * rows > 4.0 * double(boxes.size()) + 4096) return;
    mColumns = static_cast<long long>(columns);
    mRows = static_cast<long long>(rows);
    mDense.resize(size_t(mColumns * mRows));
  }

  const std::vector<Earlier>* find(long long cx, long long cy) const {
    if (mDense.empty()) {
      const auto found = mByKey.find(cellKey(cx, cy));
      return found == mByKey.end() ? nullptr : &found->second;
    }
    cx -= mX0, cy -= mY0;
    if (cx < 0 || cy < 0 || cx >= mColumns || cy >= mRows) return nullptr;
    return &mDense[size_t(cy * mColumns + cx)];
  }

  std::vector<Earlier>& at(long long cx, long long cy) {
    if (mDense.empty()) return mByKey[cellKey(cx, cy)];
    return mDense[size_t((cy - mY0) * mColumns + (cx - mX0))];
  }

 private:
  long long mX0 = 0, mY0 = 0, mColumns = 0, mRows = 0;
  std::vector<std::vector<Earlier>> mDense;
  std::unordered_map<long long, std::vector<Earlier>> mByKey;
};

// Strokes of nearly the same box, and lying along each other both ways.
bool repeats(const Stroke& a, const Bounds& boxA, const Stroke& b, const Bounds& boxB, double tolerance) {
  if (std::abs(boxB.left - boxA.left) > tolerance || std::abs(boxB.top - boxA.top) > tolerance ||
      std::abs(boxB.right - boxA.right) > tolerance || std::abs(boxB.bottom - boxA.bottom) > tolerance)
    return false;
  if (double(a.points.size()) * double(b.points.size()) > kMostComparisons) return false;
  return liesAlong(a, b, tolerance) && liesAlong(b, a, tolerance);
}

}  // namespace

Drawing cleanStrokes(const Drawing& drawing) {
  Drawing strokes;
  for (const Stroke& s : drawing) {
    Stroke line;
    line.points.reserve(s.points.size());
    for (const QPointF& p : s.points) {
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
      if (!line.points.empty() && samePoint(line.points.back(), p)) continue;
      line.points.push_back(p);
    }
    if (line.points.empty()) continue;
    if (s.closed && line.points.size() > 1 && samePoint(line.points.front(), line.points.back()))
      line.points.pop_back();
    line.closed = s.closed && line.points.size() >= 3;
    strokes.push_back(std::move(line));
  }
  return strokes;
}

void placeStrokes(Drawing& strokes, Placement placement) {
  if (placement == Placement::Keep) return;
  const QRectF box = boundsOf(strokes).rect();
  const double side = std::max(box.width(), box.height());
  const double scale = side > 0 ? (kFitHigh - kFitLow) / side : 1.0;
  // A drawing that is a single spot lands on the centre.
  const double middle = side > 0 ? (kFitLow + kFitHigh) / 2 : model::kCentre;
  const QPointF c = box.center();
  for (Stroke& l : strokes)
    for (QPointF& p : l.points)
      p = QPointF((p.x() - c.x()) * scale + middle, (p.y() - c.y()) * scale + middle);
}

bool finiteExtent(const Drawing& strokes) {
  const Bounds box = boundsOf(strokes);
  return std::isfinite(box.width()) && std::isfinite(box.height());
}

bool placedFinite(const Drawing& strokes) {
  for (const Stroke& l : strokes)
    for (const QPointF& p : l.points)
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
  return true;
}

bool onOneSpot(const Drawing& strokes) {
  std::optional<std::pair<int, int>> first;
  for (const Stroke& l : strokes)
    for (const QPointF& p : l.points) {
      const std::pair<int, int> spot{toField(p.x()), toField(p.y())};
      if (!first) first = spot;
      if (spot != *first) return false;
    }
  return first.has_value();
}

bool withinReach(const Drawing& strokes) {
  for (const Stroke& l : strokes)
    for (const QPointF& p : l.points)
      if (!(std::abs(p.x()) <= kMostCoordinate && std::abs(p.y()) <= kMostCoordinate)) return false;
  return true;
}

Prepared prepareStrokes(Drawing strokes, Clock& clock) {
  Prepared out;
  thin(strokes);
  const Bounds box = boundsOf(strokes);
  out.extent = std::max(box.width(), box.height());
  // Vertices at most a field unit apart, so that joins end within half a
  // unit of the nearest points; huge kept drawings and long scribbles get
  // coarser spacing so that the work and the memory stay bounded.
  const double length = drawingLength(strokes);
  out.spacing = std::max({1.0, out.extent / 256.0, length / kMostDenseVertices});
  densify(strokes, out.spacing);
  // Join ends about 4 units apart, fewer on very long drawings: the
  // search for the nearest parts grows with their number.
  out.joinSpacing = std::max({4.0, out.extent / 64.0, length / kMostJoinPoints});
  out.droppedRepeats = dropRepeats(strokes, kSameSpot, clock);
  out.strokes = std::move(strokes);
  return out;
}

// A laser draws repeats as one line, so the second only costs points.
// Strokes are compared only with a few earlier ones of nearly the same box,
// which keeps the work linear. Each cell keeps its strokes' far corners
// beside them, and only its last few: a crowded drawing then reads a few
// short runs of memory per stroke rather than boxes from anywhere in it.
std::vector<char> repeatedStrokes(const Drawing& strokes, const std::vector<char>& left, double tolerance,
                                  Clock& clock) {
  std::vector<Bounds> boxes(strokes.size());
  for (size_t i = 0; i < strokes.size(); ++i) boxes[i] = boundsOf(strokes[i].points);
  const double cell = std::max(2 * tolerance, 1e-6);
  CornerCells cells(boxes, cell);
  std::vector<char> repeated(strokes.size(), 0);
  for (int i = 0; i < static_cast<int>(strokes.size()); ++i) {
    if (!left.empty() && left[size_t(i)]) continue;
    clock.tick();
    const Bounds& b = boxes[size_t(i)];
    const long long cx = static_cast<long long>(std::floor(b.left / cell));
    const long long cy = static_cast<long long>(std::floor(b.top / cell));
    const Earlier self{float(b.right), float(b.bottom), i};
    bool repeat = false;
    for (long long dy = -1; dy <= 1 && !repeat; ++dy)
      for (long long dx = -1; dx <= 1 && !repeat; ++dx) {
        const std::vector<Earlier>* earlier = cells.find(cx + dx, cy + dy);
        if (!earlier) continue;
        const int from = std::max(0, static_cast<int>(earlier->size()) - kRepeatCandidates);
        for (int k = from; k < static_cast<int>(earlier->size()) && !repeat; ++k) {
          const int j = (*earlier)[size_t(k)].stroke;
          repeat = mayRepeat(self, (*earlier)[size_t(k)], tolerance) &&
                   repeats(strokes[size_t(i)], b, strokes[size_t(j)], boxes[size_t(j)], tolerance);
        }
      }
    if (repeat) {
      repeated[size_t(i)] = 1;
      continue;
    }
    std::vector<Earlier>& list = cells.at(cx, cy);
    // Only the last kRepeatCandidates are ever compared with.
    if (list.size() == size_t(2 * kRepeatCandidates))
      list.erase(list.begin(), list.begin() + kRepeatCandidates);
    list.push_back(self);
  }
  return repeated;
}

int dropRepeats(Drawing& strokes, double tolerance, Clock& clock) {
  const std::vector<char> drop = repeatedStrokes(strokes, {}, tolerance, clock);
  const int dropped = static_cast<int>(std::count(drop.begin(), drop.end(), 1));
  if (dropped == 0) return 0;
  Drawing kept;
  kept.reserve(strokes.size() - size_t(dropped));
  for (size_t i = 0; i < strokes.size(); ++i)
    if (!drop[i]) kept.push_back(std::move(strokes[i]));
  strokes = std::move(kept);
  return dropped;
}

}  // namespace laserpic::shapes::fit
