// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "model/figure_model.h"

namespace laserpic::model {

// A figure the beam would draw almost on one spot. The device draws the 256
// points in a fixed time, so a short path concentrates the whole beam power
// in a small area: a near-still beam is the one that can hurt an eye.
// Below this path length (field units, the closing step included) the beam
// hardly moves.
inline constexpr double kStillBeamPath = 40.0;
// A figure whose box is narrower and lower than this keeps the beam within a
// spot however long its path: a scribble inside it is still.
inline constexpr int kStillBeamBox = 8;

struct BeamMotion {
  double pathLength = 0;  // closed path through the 256 points
  int width = 0;          // of the bounding box, in field units
  int height = 0;
  bool still = false;
};

BeamMotion measureBeam(const PointArray& x, const PointArray& y);

// The question the upload window asks, and the CLI's reason to refuse.
QString stillBeamQuestion();

}  // namespace laserpic::model
