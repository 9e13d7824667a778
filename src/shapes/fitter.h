#pragma once

#include <QString>

#include "model/figure_model.h"
#include "shapes/drawing.h"

namespace laserpic::shapes {

enum class Placement {
  Keep,  // the drawing is already in field units (0..255, Y down)
  Fit,   // scaled uniformly so its longer side spans 2..253, centred on 127
};

struct FitResult {
  bool ok = false;
  QString error;  // in Russian, for the user, when !ok
  model::PointArray x{};
  model::PointArray y{};
  // The closed walk in field units, before it was spread over 256 points:
  // every stroke and every join, each join out and back. The last point
  // leads back to the first.
  std::vector<QPointF> walk;
  double walkLength = 0;
  // Steps between consecutive figure points, point 255 to point 0 included,
  // in field units after rounding.
  double longestStep = 0;
  double meanStep = 0;
};

// Turns a drawing into one closed path of 256 points that visits every
// stroke. Strokes are joined at their nearest points and every join is walked
// out and back along the same line, so a device that cannot blank draws it as
// one thin line. Points are spread by arc length, with a point on every sharp
// corner while the budget lasts. The same drawing always gives the same
// points. Fails (with a message) when the drawing has no point at all.
FitResult fitDrawing(const Drawing& drawing, Placement placement);

}  // namespace laserpic::shapes
