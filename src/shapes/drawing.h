#pragma once

#include <QPointF>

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

}  // namespace laserpic::shapes
