// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a trace is asked and what it gives, without the picture itself: the
// programs send pictures to the decoder helper and read drawings back, and
// need no image library for that.
#include <QString>

#include "shapes/drawing.h"

namespace laserpic::shapes {

struct TraceOptions {
  // Pixels darker than this are traced; -1 chooses it from the picture
  // (Otsu's method).
  int threshold = -1;
  // Trace the light pixels instead, for light-on-dark pictures.
  bool invert = false;
  // Trace the light pixels when most of the picture's edge is dark, so that
  // a light-on-dark picture needs no choice.
  bool invertDarkGround = false;
};

// How the programs trace a picture a user gives them, the editor's "Обвести
// фон" and the command line alike: a light picture on a dark ground is
// noticed and traced the right way round, and `invert` traces the light
// parts whatever the ground.
inline TraceOptions pictureTraceOptions(int threshold = -1, bool invert = false) {
  TraceOptions options;
  options.threshold = threshold;
  options.invert = invert;
  options.invertDarkGround = true;
  return options;
}

struct TraceResult {
  bool ok = false;
  QString error;  // in Russian, when !ok
  // Every outline and every hole as a closed stroke, in pixels of the
  // given image, Y down.
  Drawing drawing;
  int threshold = 0;      // the threshold used
  bool inverted = false;  // whether the light pixels were traced
};

// A picture larger than this on a side is scaled down before tracing, which
// keeps time and memory bounded.
inline constexpr int kTraceLargestSide = 2048;

}  // namespace laserpic::shapes
