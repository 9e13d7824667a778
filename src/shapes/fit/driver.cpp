// SPDX-License-Identifier: GPL-3.0-or-later
// The fitter's driver: a drawing goes through the stages in order, each in
// a file of its own under src/shapes/fit:
//   clean.cpp   clean and place the strokes, thin, densify, drop repeats
//   graph.cpp   the strokes as a graph of nodes and edges
//   joins.cpp   the shortest joins that connect its parts (for the graph)
//   walk.cpp    the closed walk over the graph, or a tour of the outlines
//   prune.cpp   a walk too long for 256 points: specks and repeats go, and
//               the graph and the walk are made again
//   spread.cpp  the 256 points along the walk, on the anchors that
//               anchors.cpp chooses, placements compared by stray.cpp
// Here are the retries, the comparison of the walk with the tour, the
// figures of the result and every message for the user.
#include <QLocale>

#include "shapes/fit/clean.h"
#include "shapes/fit/common.h"
#include "shapes/fit/graph.h"
#include "shapes/fit/prune.h"
#include "shapes/fit/spread.h"
#include "shapes/fit/stray.h"
#include "shapes/fit/vector_state.h"
#include "shapes/fit/walk.h"
#include "shapes/fitter.h"

namespace laserpic::shapes {
namespace {

using namespace fit;

// A walk and what pruning needs to know of the graph it came from.
struct Built {
  Walk walk;
  std::vector<int> strokePart;
  double length = 0;
};

Built buildWalk(const Prepared& prepared, Clock& clock) {
  Built b;
  Graph graph = buildGraph(prepared.strokes, prepared.spacing, prepared.joinSpacing, clock);
  b.walk = walkGraph(graph, clock);
  b.strokePart = std::move(graph.strokePart);
  const size_t m = b.walk.size();
  for (size_t i = 0; i < m; ++i) b.length += distance(b.walk[i].p, b.walk[(i + 1) % m].p);
  return b;
}

// The walk spread into points, and the tour of the outlines instead when
// its points follow them clearly better.
void spreadBestWalk(Built& built, const Drawing& strokes, FitResult& result, std::vector<QPointF>& points,
                    Clock& clock) {
  Spread spread = spreadAlong(built.walk);
  if (Walk tour = tourWalk(strokes, clock); !tour.empty()) {
    Spread tourSpread = spreadAlong(tour);
    const double limit = spread.stray.measure(roundedPoints(spread.points)) * kClearlyBetter;
    if (tourSpread.stray.measure(roundedPoints(tourSpread.points), limit) < limit) {
      spread = std::move(tourSpread);
      built.walk = std::move(tour);
    }
  }
  points = std::move(spread.points);
  result.walkLength = spread.walkLength;
}

void fitPlaced(Drawing strokes, FitResult& result, Clock& clock) {
  Prepared prepared = prepareStrokes(std::move(strokes), clock);
  result.droppedStrokes = prepared.droppedRepeats;
  Built built = buildWalk(prepared, clock);
  if (built.length / kPoints > kComfortableStep) {
    const int dropped = pruneForLength(prepared.strokes, built.strokePart, prepared.extent, clock);
    if (dropped > 0) {
      result.droppedStrokes += dropped;
      built = buildWalk(prepared, clock);
    }
  }
  std::vector<QPointF> points;
  spreadBestWalk(built, prepared.strokes, result, points, clock);
  result.walk.reserve(built.walk.size());
  for (const WalkPoint& w : built.walk) result.walk.push_back(w.p);
  for (int i = 0; i < kPoints; ++i) {
    result.x[size_t(i)] = toField(points[size_t(i)].x());
    result.y[size_t(i)] = toField(points[size_t(i)].y());
  }
}

// The steps between the figure's points, and the warning of a walk too long.
void measureSteps(FitResult& result) {
  double sum = 0;
  for (int i = 0; i < kPoints; ++i) {
    const int j = (i + 1) % kPoints;
    const double step = std::hypot(double(result.x[size_t(j)]) - result.x[size_t(i)],
                                   double(result.y[size_t(j)]) - result.y[size_t(i)]);
    sum += step;
    result.longestStep = std::max(result.longestStep, step);
  }
  result.meanStep = sum / kPoints;
  // Compared as printed: a step that reads as 10 is not more than 10.
  const long walkStep = std::lround(result.walkLength / kPoints);
  if (walkStep > kComfortableStep)
    result.warning =
        QStringLiteral("рисунок слишком сложен для 256 точек: средний шаг %1 (лучше не больше %2)")
            .arg(walkStep)
            .arg(kComfortableStep);
}

const QString kNotFinite = QStringLiteral("рисунок вырожден: его размеры не конечны");
const QString kOneSpot = QStringLiteral("рисунок вырожден: все его точки попадают в одно место поля");

}  // namespace

QString degenerateReason(const Drawing& drawing, Placement placement) {
  Drawing strokes = cleanStrokes(drawing);
  if (!finiteExtent(strokes)) return kNotFinite;
  placeStrokes(strokes, placement);
  if (!placedFinite(strokes)) return kNotFinite;
  return onOneSpot(strokes) ? kOneSpot : QString();
}

FitResult fitDrawing(const Drawing& drawing, Placement placement, const FitOptions& options) {
  clearVectorState();
  FitResult result;
  Drawing strokes = cleanStrokes(drawing);
  if (strokes.empty()) {
    result.error = QStringLiteral("В рисунке нет ни одной точки");
    return result;
  }
  if (!finiteExtent(strokes)) {
    result.error = kNotFinite;
    return result;
  }
  Clock clock(options.timeLimitMs);
  try {
    placeStrokes(strokes, placement);
    if (!placedFinite(strokes)) {
      result.error = kNotFinite;
      return result;
    }
    if (!withinReach(strokes)) {
      result.error = QStringLiteral("координаты рисунка слишком велики, по ним не построить фигуру");
      return result;
    }
    if (onOneSpot(strokes)) {
      result.error = kOneSpot;
      return result;
    }
    fitPlaced(std::move(strokes), result, clock);
  } catch (const Timeout&) {
    result = FitResult{};
    result.error = QStringLiteral("рисунок слишком сложный: он не укладывается в 256 точек за %1 с")
                       .arg(QLocale(QLocale::Russian).toString(options.timeLimitMs / 1000.0));
    return result;
  }
  measureSteps(result);
  result.ok = true;
  return result;
}

Drawing placedDrawing(const Drawing& drawing, Placement placement) {
  Drawing strokes = cleanStrokes(drawing);
  placeStrokes(strokes, placement);
  return strokes;
}

std::vector<QPointF> spreadEvenly(const std::vector<QPointF>& closedPath) {
  Walk walk;
  walk.reserve(closedPath.size());
  for (const QPointF& p : closedPath) walk.push_back({p, Segment{}, false});
  walk = tidyWalk(walk);
  if (walk.empty()) return {};
  return spreadEvenlyAlong(walk);
}

}  // namespace laserpic::shapes
