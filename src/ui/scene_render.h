// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>

#include <random>

#include "model/figure_model.h"

class QPainter;

namespace laserpic::ui {

// The control states the redraw reads.
struct SceneOptions {
  bool half128 = false;   // SpeedButton128 down: only points 0..127 on the drawing area
  bool grid = false;      // SpeedButtonWeb down
  bool hotPoint = false;  // CheckBoxHotPoint ticked
  bool hotColor = false;  // CheckBoxHotCol ticked
};

// Figure point (x, y) lands on the drawing area at (2x, 2y).
constexpr int kDrawAreaSize = 512;
constexpr int kPreviewSize = 256;
// The colour the preview draws the figure's path in (hot points aside).
constexpr QRgb kPreviewPathColour = qRgb(0, 255, 0);

// True when point i dwells on the spot of point i - 1. Point 0 never does.
bool isHotPoint(const model::FigureModel& m, int i);

// Where the preview draws a hot point displaced by the random r and s (0..7):
// never at 0 or less, with no upper limit (drawing is clipped).
QPoint hotPointPosition(int x, int y, int r, int s);

// One of the two surfaces the scene is drawn on: a square image, transparent
// where nothing is drawn, and the part of it drawn on since it was last
// cleared. Only that part is ever cleared and shown, so the memory of the
// rest stays untouched: a start writes and shows the few pixels of the
// centred figure, not a megabyte and a quarter of transparency.
//
// The drawing area's white frame is not in the image: the surface paints it
// under the image, and drawing keeps the image clear on the frame except
// where the latest drawing lies on it.
class SceneSurface {
 public:
  SceneSurface(int size, bool framed);

  const QImage& image() const { return mImage; }
  QRect drawn() const { return mDrawn; }
  bool framed() const { return mFramed; }
  // Back to all transparent.
  void clear();

  // For the renderer: pixels to write and the part they were written in.
  QImage& pixels() { return mImage; }
  void addDrawn(const QRect& part) { mDrawn |= part; }

 private:
  QImage mImage;
  QRect mDrawn;
  bool mFramed;
};

// Draw the scene over what the surfaces already hold; the caller clears them
// first for a full redraw. Drawing is aliased so pixels land exactly.
void drawDrawArea(SceneSurface& surface, const model::FigureModel& m, const SceneOptions& options);
void drawPreview(SceneSurface& surface, const model::FigureModel& m, const SceneOptions& options,
                 std::minstd_rand& scatter);

// Paints what the surface shows, with its top-left corner at the painter's
// origin: the frame, if any, and over it the drawn part of the image. Only
// `exposed` needs painting.
void paintSurface(QPainter& painter, const SceneSurface& surface, const QRect& exposed);
// The same into an image of the surface's size, transparent elsewhere.
QImage shownImage(const SceneSurface& surface);

}  // namespace laserpic::ui
