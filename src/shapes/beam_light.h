// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <cstdint>
#include <vector>

#include "model/points.h"

// How the device lights a figure. It shows the 256 points over and over,
// each for the same time, with the beam always on, so every step is a lit
// line: the light of one point's time spreads over its step (per unit of
// length it falls as 1/the step's length) and part of it stays on the point
// as a spot while the mirrors settle. Plain C++ and Qt Core: the editor's
// "Луч" window and `laserpic-cli preview` share it.
namespace laserpic::shapes {

// What the figure's light tells a user, in field units. A step runs from a
// point to the next; the last goes back to the first.
struct BeamReadouts {
  double length = 0;      // the closed path
  double meanStep = 0;    // length / 256
  double medianStep = 0;  // of the steps that move; 0 when none does
  double longestStep = 0;
  // The longest step against the median: how much dimmer the dimmest
  // stretch is than the usual one. 0 when no step moves.
  double unevenness = 0;
  // Points on the spot of the one before (point 1 follows point 256).
  int sharedSpots = 0;
  // Steps over twice the median (index of the step's first point).
  std::vector<int> dimSteps;
  // Points whose light gathers: the mean of the steps in and out is under
  // half the median (a repeated point among them).
  std::vector<int> brightPoints;
};

BeamReadouts beamReadouts(const model::PointArray& x, const model::PointArray& y);

// The readouts as lines "name: value", Russian numbers with a decimal comma.
QStringList beamReadoutLines(const BeamReadouts& r);

// The light of one lap gathered on a square of pixels, linear: a pixel holds
// the light per unit of field length (a step's line) plus the spots.
struct BeamExposure {
  int size = 0;
  std::vector<float> light;  // row by row, Y down as in the field
  // The pixels that may hold light (inclusive); dark elsewhere.
  struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
  } lit;
};

// The fraction of a point's time the beam stays on it as a spot.
inline constexpr double kSpotShare = 0.3;

BeamExposure beamExposure(const model::PointArray& x, const model::PointArray& y, int size);
// The same into `e`, whose memory is used again when the size stays: the
// view lays a figure down at every change.
void exposeBeam(const model::PointArray& x, const model::PointArray& y, int size, BeamExposure& e);

struct Rgb {
  std::uint8_t r, g, b;
};
// The colour the editor's preview draws the path in.
inline constexpr Rgb kBeamGreen{0, 255, 0};

// The exposure as a picture: additive light of `colour` on black, brighter
// with `exposure` (1 shows a usual figure well), a glare going white.
// Pixels are 0xffRRGGBB, row by row.
std::vector<std::uint32_t> beamPixels(const BeamExposure& e, double exposure, Rgb colour = kBeamGreen);
// The same into rows of `stride` pixels, such as an image's.
void paintBeam(const BeamExposure& e, double exposure, Rgb colour, std::uint32_t* pixels,
               std::ptrdiff_t stride);

// Where the beam is at `phase` of a lap (0 at point 1, 1 back there): it
// spends the same time on each step and moves evenly along it.
struct BeamSpot {
  int point = 0;  // the step's first point, 0-based
  double x = 0, y = 0;
};
BeamSpot beamSpot(const model::PointArray& x, const model::PointArray& y, double phase);

}  // namespace laserpic::shapes
