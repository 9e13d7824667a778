// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QRectF>

#include <vector>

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

// Moves a drawing from one rectangle onto another, each axis stretched on
// its own: a trace in picture pixels onto where the picture is shown.
Drawing mapDrawing(const Drawing& drawing, const QRectF& from, const QRectF& to);

}  // namespace laserpic::shapes
