// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>

#include <array>
#include <optional>

#include "model/figure_model.h"

namespace laserpic::editing {

// One transform of the figure or of the selected points. The steps run in
// this order: scale, rotate, mirror (all three about the pivot), move, then
// "В центр" and "Во всё поле". All of it is worked out in floating point on
// the original points, and every point is rounded once at the end.
struct TransformParams {
  double scaleXPercent = 100;
  double scaleYPercent = 100;
  double rotateDegrees = 0;  // clockwise on the screen (Y runs down)
  bool mirrorX = false;      // left to right
  bool mirrorY = false;      // top to bottom
  double moveX = 0;
  double moveY = 0;
  bool centre = false;  // the transformed points' box is centred on the field
  bool fill = false;    // ... and scaled, keeping its proportions, to fill it
  // The centre of scaling, rotation and mirroring; without it, the centre of
  // mass of the points transformed.
  std::optional<QPointF> pivot;
};

// Which of the 256 points a transform moves: those inside the rectangle the
// drawing area shows now, in area mode and when it holds any point; every
// point otherwise. Marks of an earlier group shift do not count.
model::PointArray transformedPoints(const model::FigureModel& m);

// The figure's points before rounding. A window that repeats a transform
// starts from these, so ten turns by 10 degrees are one turn by 100 with a
// single rounding.
using ExactPoints = std::array<QPointF, model::kPointCount>;
ExactPoints exactPoints(const model::PointArray& x, const model::PointArray& y);

struct TransformResult {
  model::PointArray x{};
  model::PointArray y{};
  // The same points before rounding, held within the field.
  ExactPoints exact{};
  // Points that came out beyond the field and were pulled onto its edge.
  int clamped = 0;
  // The centre the scaling and rotation used.
  QPointF pivot;
};

// The figure (x, y) with the points whose `selected` entry is not 0
// transformed; the others stay as they are. With nothing selected nothing
// changes.
TransformResult transformFigure(const ExactPoints& points, const model::PointArray& selected,
                                const TransformParams& params);
TransformResult transformFigure(const model::PointArray& x, const model::PointArray& y,
                                const model::PointArray& selected, const TransformParams& params);

// The 256 points spread evenly by length along the figure's own closed path,
// with a point kept on every corner sharper than about 30 degrees. A figure
// whose points all sit on one spot stays as it is.
struct RespaceResult {
  model::PointArray x{};
  model::PointArray y{};
};
RespaceResult respaceEvenly(const model::PointArray& x, const model::PointArray& y);

}  // namespace laserpic::editing
