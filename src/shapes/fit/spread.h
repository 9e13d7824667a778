// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fourth stage: the spreading. The figure's 256 points along the closed
// walk: anchors (anchors.h) exactly where they are, the rest gap by gap.
// Hands on the points, unrounded, and the walk's length.
#include <QPointF>

#include <vector>

#include "shapes/fit/common.h"
#include "shapes/fit/stray.h"

namespace laserpic::shapes::fit {

struct Spread {
  std::vector<QPointF> points;  // kPoints of them, on the walk
  double walkLength = 0;        // in field units, joins at their full length
  StrayMeter stray;             // of figures against this walk
};

// Where chords would stray most from the walk, curves weighed by turning;
// the placements with fewer anchors are tried too, and taken when they
// follow the walk clearly better (strayOf). On a line walked twice, a point
// that would land on a spot an earlier point took moves half a step on, so
// that the line shows twice as many points.
Spread spreadAlong(const Walk& walk);

// Evenly by length, every gap's steps as close to one length as its anchors
// (the path's turns sharper than kCornerDegrees) allow. No placement is
// compared, and since nothing of the path is walked twice, no point moves.
std::vector<QPointF> spreadEvenlyAlong(const Walk& walk);

}  // namespace laserpic::shapes::fit
