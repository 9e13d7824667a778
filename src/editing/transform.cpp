// SPDX-License-Identifier: GPL-3.0-or-later
// Scaling, turning, mirroring and moving the figure or its selected points,
// and spreading the points evenly along the figure's path.
#include "editing/transform.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <vector>

#include "editing/area_shift.h"
#include "shapes/drawing.h"
#include "shapes/fitter.h"

namespace laserpic::editing {
namespace {

// "Во всё поле": the longer side spans 0..254, symmetric about the centre.
constexpr double kFillHalf = model::kCentre;

// Sine and cosine with quarter turns exact, so that 90 degrees maps whole
// units onto whole units. The angle is taken modulo 360 first, exactly:
// beyond 2^53 every double is whole, so a huge angle would otherwise pass
// for a quarter turn and overflow the integer count of turns, and its
// radians would lose every digit that matters.
void sineCosine(double degrees, double* s, double* c) {
  degrees = std::fmod(degrees, 360.0);
  const double turns = degrees / 90.0;
  if (turns == std::round(turns)) {
    const long quarter = ((std::lround(turns) % 4) + 4) % 4;
    static constexpr double kSin[] = {0, 1, 0, -1};
    static constexpr double kCos[] = {1, 0, -1, 0};
    *s = kSin[quarter];
    *c = kCos[quarter];
    return;
  }
  const double radians = degrees * M_PI / 180.0;
  *s = std::sin(radians);
  *c = std::cos(radians);
}

}  // namespace

model::PointArray transformedPoints(const model::FigureModel& m) {
  model::PointArray all;
  all.fill(1);
  if (m.State.AreaMode != model::EditMode::Area) return all;
  const model::PointArray inside = pointsInArea(m);
  const bool any = std::any_of(inside.begin(), inside.end(), [](std::uint8_t v) { return v != 0; });
  return any ? inside : all;
}

ExactPoints exactPoints(const model::PointArray& x, const model::PointArray& y) {
  ExactPoints points;
  for (int i = 0; i < model::kPointCount; ++i) points[size_t(i)] = QPointF(x[size_t(i)], y[size_t(i)]);
  return points;
}

TransformResult transformFigure(const model::PointArray& x, const model::PointArray& y,
                                const model::PointArray& selected, const TransformParams& params) {
  return transformFigure(exactPoints(x, y), selected, params);
}

TransformResult transformFigure(const ExactPoints& original, const model::PointArray& selected,
                                const TransformParams& params) {
  TransformResult result;
  result.exact = original;
  for (int i = 0; i < model::kPointCount; ++i) {
    result.x[size_t(i)] = shapes::toField(original[size_t(i)].x());
    result.y[size_t(i)] = shapes::toField(original[size_t(i)].y());
  }
  std::vector<int> index;
  std::vector<QPointF> points;
  for (int i = 0; i < model::kPointCount; ++i) {
    if (selected[size_t(i)] == 0) continue;
    index.push_back(i);
    points.push_back(original[size_t(i)]);
  }
  if (points.empty()) return result;

  // The centre of mass turns with the points: turning twice by 10 degrees
  // about it is turning once by 20, which a box's centre is not.
  QPointF mass(0, 0);
  for (const QPointF& p : points) mass += p;
  mass /= double(points.size());
  const QPointF pivot = params.pivot.value_or(mass);
  result.pivot = pivot;

  double s = 0, c = 1;
  sineCosine(params.rotateDegrees, &s, &c);
  const double kx = params.scaleXPercent / 100.0, ky = params.scaleYPercent / 100.0;
  for (QPointF& p : points) {
    const double dx = (p.x() - pivot.x()) * kx;
    const double dy = (p.y() - pivot.y()) * ky;
    // Turned on the screen, Y down: positive degrees run clockwise.
    double rx = dx * c - dy * s;
    double ry = dx * s + dy * c;
    if (params.mirrorX) rx = -rx;
    if (params.mirrorY) ry = -ry;
    p = QPointF(pivot.x() + rx + params.moveX, pivot.y() + ry + params.moveY);
  }
  if (params.centre || params.fill) {
    const shapes::Bounds box = shapes::boundsOf(points);
    const QPointF from((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    const double half = std::max(box.width(), box.height()) / 2;
    const double k = params.fill && half > 0 ? kFillHalf / half : 1.0;
    const QPointF to(model::kCentre, model::kCentre);
    for (QPointF& p : points) p = to + (p - from) * k;
  }

  for (size_t n = 0; n < index.size(); ++n) {
    bool cut = false;
    const std::uint8_t fx = shapes::toField(points[n].x(), &cut), fy = shapes::toField(points[n].y(), &cut);
    if (cut) ++result.clamped;
    const size_t i = size_t(index[n]);
    result.x[i] = fx;
    result.y[i] = fy;
    // A cut point stays cut: what the field shows is what the next step
    // starts from.
    result.exact[i] = cut ? QPointF(fx, fy) : points[n];
  }
  return result;
}

RespaceResult respaceEvenly(const model::PointArray& x, const model::PointArray& y) {
  RespaceResult result{x, y};
  std::vector<QPointF> path;
  path.reserve(model::kPointCount);
  for (int i = 0; i < model::kPointCount; ++i) path.push_back(QPointF(x[size_t(i)], y[size_t(i)]));
  const std::vector<QPointF> spread = shapes::spreadEvenly(path);
  if (spread.size() != size_t(model::kPointCount)) return result;
  // The new list starts where the old one did, as near as the points allow.
  const QPointF start = path[0];
  size_t first = 0;
  for (size_t i = 1; i < spread.size(); ++i)
    if (QLineF(spread[i], start).length() < QLineF(spread[first], start).length()) first = i;
  for (int i = 0; i < model::kPointCount; ++i) {
    const QPointF& p = spread[(first + size_t(i)) % spread.size()];
    result.x[size_t(i)] = shapes::toField(p.x());
    result.y[size_t(i)] = shapes::toField(p.y());
  }
  return result;
}

}  // namespace laserpic::editing
