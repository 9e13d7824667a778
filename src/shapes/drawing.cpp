// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing.h"

namespace laserpic::shapes {

Drawing mapDrawing(const Drawing& drawing, const QRectF& from, const QRectF& to) {
  // A source rectangle with no width or height gives a scale of 0: for example, a zero-width one
  // maps every x onto to.left().
  const double sx = from.width() != 0 ? to.width() / from.width() : 0;
  const double sy = from.height() != 0 ? to.height() / from.height() : 0;
  Drawing out = drawing;
  for (Stroke& s : out)
    for (QPointF& p : s.points)
      p = QPointF(to.left() + (p.x() - from.left()) * sx, to.top() + (p.y() - from.top()) * sy);
  return out;
}

}  // namespace laserpic::shapes
