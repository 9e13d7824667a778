// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "model/figure_model.h"
#include "shapes/drawing.h"

namespace laserpic::shapes {

enum class Placement {
  Keep,  // the drawing is already in field units (0..255, Y down)
  Fit,   // scaled uniformly so its longer side spans 2..253, centred on 127
};

struct FitOptions {
  // Past this much time the fit gives up with "рисунок слишком сложный"; a
  // hostile file must never hang the program. 0 means no bound.
  int timeLimitMs = 5000;
};

struct FitResult {
  bool ok = false;
  QString error;  // in Russian, for the user, when !ok
  // In Russian, when the figure came out but the drawing is too long for 256
  // points to show it well.
  QString warning;
  model::PointArray x{};
  model::PointArray y{};
  // The closed walk in field units, before it was spread over 256 points:
  // every stroke and every join. The last point leads back to the first.
  std::vector<QPointF> walk;
  double walkLength = 0;
  // Steps between consecutive figure points, point 255 to point 0 included,
  // in field units after rounding.
  double longestStep = 0;
  double meanStep = 0;
  // Strokes and parts left out because the drawing was too long for 256
  // points: repeats of other outlines and specks.
  int droppedStrokes = 0;
};

// The mean step, in field units, beyond which a figure looks rough: past it
// the fit leaves out specks and near repeats, and then warns.
inline constexpr double kComfortableStep = 10.0;

// Turns a drawing into one closed path of 256 points that visits every
// stroke. Stroke ends that meet are one node, so touching strokes are walked
// as one line; each part is walked with as little retracing as it allows,
// open ends of different parts may be linked by one line, and the parts
// that stay apart are joined at their nearest points by lines drawn out and
// back (a drawing of closed outlines only may be walked as a tour instead).
// A point goes on each of the sharpest turns (at most half of them), at
// least four on every closed outline, and the rest where chords would stray
// most from the curves; joins get fewer. The same drawing always gives the
// same points. Fails (with a message) when the drawing has no point at all,
// is degenerate (degenerateReason) or takes longer than the options allow.
FitResult fitDrawing(const Drawing& drawing, Placement placement, const FitOptions& options = {});

// Empty, or why the drawing gives no figure once placed ("рисунок вырожден:
// …"): its extent is not finite (fitted into the field, it would shrink to
// the centre), or all its points fall on one spot of the field, a still
// beam rather than a picture. fitDrawing refuses such a drawing; whoever
// only places one (placedDrawing) asks here first.
QString degenerateReason(const Drawing& drawing, Placement placement);

// Runs a fit: fitDrawing, or what stands in for it. An empty one means
// fitDrawing where it is asked for; the editor passes one that runs on a
// worker thread, and tests one that is slower.
using Fitter = std::function<FitResult(const Drawing&, Placement)>;

// The drawing in field units as fitDrawing places it, before any point is
// spread: what a fitted drawing becomes when it joins others that keep
// their places. Points that are not finite and repeats are left out.
Drawing placedDrawing(const Drawing& drawing, Placement placement);

// Spreads 256 points evenly by length along a closed path (the last point
// leads back to the first), with a point on every turn sharper than 30
// degrees, as the fit keeps them. Every point lies on the path; they are
// not rounded. Empty for an empty path; a path of one
// spot gives that spot 256 times.
std::vector<QPointF> spreadEvenly(const std::vector<QPointF>& closedPath);

}  // namespace laserpic::shapes
