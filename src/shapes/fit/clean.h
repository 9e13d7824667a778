// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// First stage: cleaning and placing. The source's strokes lose points that
// are not finite and repeats, are placed in field units, thinned and
// densified, and strokes that repeat others are left out. Hands on the
// strokes ready for the graph, with the spacings the later stages work at.
#include "shapes/drawing.h"
#include "shapes/fit/common.h"
#include "shapes/fitter.h"

namespace laserpic::shapes::fit {

// Drops points that are not finite and repeats; strokes left without a
// point go. Two points make a line whether or not the source closes it.
Drawing cleanStrokes(const Drawing& drawing);

// Into field units as `placement` asks: Fit scales the longer side onto
// 2..253 about the centre.
void placeStrokes(Drawing& strokes, Placement placement);

// Every point lies within a million units of the field: further out it is no
// picture for a 256-unit field, and sums and squares of coordinates stay far
// inside a double's exact range and the grids' cell numbers small. A fitted
// drawing lands in the field unless its extent overflows (points near
// ±1e308) or underflows to a subnormal, and then its points come out as
// infinities or NaN.
bool withinReach(const Drawing& strokes);

// The extent of the strokes is finite: one past a double's range would be
// fitted into the field by a scale of 0, every point onto the centre.
bool finiteExtent(const Drawing& strokes);
// Every placed point is a number: a scale that overflowed leaves some that
// are not.
bool placedFinite(const Drawing& strokes);
// Every placed point rounds to one spot of the field: a still beam, not a
// picture.
bool onOneSpot(const Drawing& strokes);

// The placed strokes as the graph takes them.
struct Prepared {
  Drawing strokes;         // thinned, densified, repeats left out
  double extent = 0;       // the longer side of their bounds
  double spacing = 0;      // the most between vertices after densifying
  double joinSpacing = 0;  // about how far apart joins may end
  int droppedRepeats = 0;  // strokes left out as repeats
};

// Thins, densifies and leaves out repeats within kSameSpot.
Prepared prepareStrokes(Drawing strokes, Clock& clock);

// Drops strokes that repeat an earlier one within `tolerance`, both ways,
// and returns how many went.
int dropRepeats(Drawing& strokes, double tolerance, Clock& clock);
// Which strokes dropRepeats would drop, the strokes marked in `left` (when
// not empty) counted as gone already.
std::vector<char> repeatedStrokes(const Drawing& strokes, const std::vector<char>& left, double tolerance,
                                  Clock& clock);

}  // namespace laserpic::shapes::fit
