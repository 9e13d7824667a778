// SPDX-License-Identifier: GPL-3.0-or-later
// Generator dispatch, the second-half copy and the 64-point fold.
#include "generators/generators.h"

namespace laserpic::generators {

// Only the Polygon case can report anything; every other kind returns Fine. GreateCorner has
// already written the whole outline before its report is returned early.
BuildStatus RunGenerator(model::FigureModel& m, const FigureParams& p) {
  switch (m.State.FigureKind) {
    case model::Generator::Circle:
      GreateCucle(m, p);
      break;
    case model::Generator::Polygon:
      if (GreateCorner(m, p)) return BuildStatus::StartNotBelowFinish;
      break;
    case model::Generator::LineHorizontal:
      GreateLines(m, p.SizeX);
      break;
    case model::Generator::Star:
      GreateStars(m);
      break;
    case model::Generator::LineVertical:
      GreateLinesV(m, p.SizeX);
      break;
    case model::Generator::Centre:
      GreatePoints(m);
      break;
    case model::Generator::Frame:
      GreateBegin(m);
      break;
    case model::Generator::None:
      break;
  }
  return BuildStatus::Fine;
}

// Point k goes to 255 - k, so 0 lands on 255 and 127 on 128. A mirrored axis stores 255 - v, which
// reflects about 127.5: x = 10 becomes 245.
void MadeHalf(model::FigureModel& m, bool half128, bool mirrorGor, bool mirrVert) {
  if (!half128) return;
  for (int k = 0; k < 128; ++k) {
    const std::uint8_t x = m.PicX[k];
    const std::uint8_t y = m.PicY[k];
    m.PicX[255 - k] = mirrorGor ? static_cast<std::uint8_t>(255 - x) : x;
    m.PicY[255 - k] = mirrVert ? static_cast<std::uint8_t>(255 - y) : y;
  }
}

// CornerFlag is reset here after ArrayLines set it to 1. The second loop must run after the first,
// because it reads points 64..127, which the first loop has just filled with 63..0.
void Made64(model::FigureModel& m) {
  m.State.CornerFlag = 0;
  for (int k = 0; k < 64; ++k) {
    m.PicX[127 - k] = m.PicX[k];
    m.PicY[127 - k] = m.PicY[k];
  }
  for (int k = 0; k < 128; ++k) {
    m.PicX[255 - k] = m.PicX[k];
    m.PicY[255 - k] = m.PicY[k];
  }
}

}  // namespace laserpic::generators
