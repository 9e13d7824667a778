// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Figures and drawings fitted together into one figure, each keeping its
// place: what the editor's "add" commands and laserpic-cli merge do.
#include <vector>

#include "model/figure_model.h"
#include "shapes/drawing.h"
#include "shapes/fitter.h"

namespace laserpic::shapes {

// The figure as one closed stroke in field units. Empty when all its points
// sit on one spot: that is the cleared field, and joining it to what is
// added would only draw a line from the centre.
Drawing figureDrawing(const model::PointArray& x, const model::PointArray& y);

// Drawings already in field units fitted into one figure, each where it
// stands. Fails as fitDrawing does, also when there is nothing to draw.
FitResult combineDrawings(const std::vector<Drawing>& placed, const Fitter& fitter = {});

// The figure and a drawing in field units fitted together into one figure.
FitResult addToFigure(const model::PointArray& x, const model::PointArray& y, const Drawing& placed,
                      const Fitter& fitter = {});

}  // namespace laserpic::shapes
