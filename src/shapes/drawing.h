// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/figure_model.h"

namespace laserpic::shapes {

// One line of a drawing: a polyline in floating-point coordinates, Y down.
// A closed stroke joins its last point back to its first; its points do not
// repeat the first one at the end.
struct Stroke {
  std::vector<QPointF> points;
  bool closed = false;
};

// What every source (ILDA frames, SVG, text, traced bitmaps) turns into, and
// what the fitter turns into one closed 256-point figure.
using Drawing = std::vector<Stroke>;

// The extreme coordinates of some points. The edges are kept as they are: a
// QRectF keeps a width instead, and its right edge may round off.
struct Bounds {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool empty = true;

  void add(const QPointF& p) {
    if (empty) {
      left = right = p.x();
      top = bottom = p.y();
      empty = false;
      return;
    }
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  double width() const { return right - left; }
  double height() const { return bottom - top; }
  // A null rectangle when there were no points.
  QRectF rect() const { return empty ? QRectF() : QRectF(QPointF(left, top), QPointF(right, bottom)); }
};

// The bounds of any list of points: a stroke's, a figure's, or those of a
// list of records, each naming its point through `position`.
template <typename Points, typename Position = std::identity>
Bounds boundsOf(const Points& points, Position position = {}) {
  Bounds b;
  for (const auto& item : points) b.add(std::invoke(position, item));
  return b;
}

inline Bounds boundsOf(const Drawing& drawing) {
  Bounds b;
  for (const Stroke& s : drawing)
    for (const QPointF& p : s.points) b.add(p);
  return b;
}

// A coordinate rounded once onto the field. `cut`, when given, is set when it
// had to be pulled in (NaN counts as beyond the low edge).
inline std::uint8_t toField(double v, bool* cut = nullptr) {
  const double r = std::round(v);
  if (!(r >= 0) || r > model::kFieldMax) {
    if (cut) *cut = true;
    return r > model::kFieldMax ? std::uint8_t(model::kFieldMax) : 0;
  }
  return static_cast<std::uint8_t>(r);
}

// Moves a drawing from one rectangle onto another, each axis stretched on
// its own: a trace in picture pixels onto where the picture is shown.
Drawing mapDrawing(const Drawing& drawing, const QRectF& from, const QRectF& to);

}  // namespace laserpic::shapes
