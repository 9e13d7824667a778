// SPDX-License-Identifier: GPL-3.0-or-later
#include "combine.h"

namespace laserpic::shapes {

// The stroke is closed and has one point for each of the figure's points, so the last point's step
// back to point 0 is drawn too.
Drawing figureDrawing(const model::PointArray& x, const model::PointArray& y) {
  Stroke stroke;
  stroke.closed = true;
  stroke.points.reserve(model::kPointCount);
  bool oneSpot = true;
  for (int i = 0; i < model::kPointCount; ++i) {
    stroke.points.emplace_back(x[size_t(i)], y[size_t(i)]);
    // The flag stays set only while every point so far equals point 0, so a single point elsewhere
    // clears it for good.
    oneSpot = oneSpot && x[size_t(i)] == x[0] && y[size_t(i)] == y[0];
  }
  if (oneSpot) return {};
  return {std::move(stroke)};
}

FitResult combineDrawings(const std::vector<Drawing>& placed, const Fitter& fitter) {
  Drawing all;
  for (const Drawing& d : placed) all.insert(all.end(), d.begin(), d.end());
  // Placement::Keep leaves each drawing where it stands; a caller's fitter replaces fitDrawing.
  return fitter ? fitter(all, Placement::Keep) : fitDrawing(all, Placement::Keep);
}

FitResult addToFigure(const model::PointArray& x, const model::PointArray& y, const Drawing& placed,
                      const Fitter& fitter) {
  // The figure's stroke comes first in the joined list, ahead of the added drawing's strokes.
  return combineDrawings({figureDrawing(x, y), placed}, fitter);
}

}  // namespace laserpic::shapes
