// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>

#include "ui/scene_render.h"

using namespace laserpic;
using ui::SceneOptions;

namespace {

const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kLime = qRgb(0, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(128, 128, 128);

QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y); }
bool empty(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) == 0; }

// A serpentine raster: points 1..255 run along rows 15 units apart, every
// other row backwards; point 0 sits alone in the bottom-right corner.
model::FigureModel raster() {
  model::FigureModel m;
  for (int i = 1; i < model::kPointCount; ++i) {
    const int row = i / 16;
    const int col = row % 2 == 0 ? i % 16 : 15 - i % 16;
    m.PicX[i] = static_cast<std::uint8_t>(10 + col * 15);
    m.PicY[i] = static_cast<std::uint8_t>(10 + row * 15);
  }
  m.PicX[0] = 240;
  m.PicY[0] = 250;
  return m;
}

// What each surface shows after drawing one scene on a fresh surface.
QImage drawArea(const model::FigureModel& m, const SceneOptions& o) {
  ui::SceneSurface surface(ui::kDrawAreaSize, true);
  ui::drawDrawArea(surface, m, o);
  return ui::shownImage(surface);
}

QImage preview(const model::FigureModel& m, const SceneOptions& o) {
  ui::SceneSurface surface(ui::kPreviewSize, false);
  std::minstd_rand rng;
  ui::drawPreview(surface, m, o, rng);
  return ui::shownImage(surface);
}

}  // namespace

TEST(SceneRender, CentredFigureShowsYellowMarkOverAllOthers) {
  model::FigureModel m;
  model::clearFigure(m);
  const QImage image = drawArea(m, {});
  // The 8 by 8 last-point mark covers 250..257 and hides the red and lime marks.
  for (int p : {250, 254, 257}) EXPECT_EQ(at(image, p, p), kYellow) << p;
  EXPECT_TRUE(empty(image, 258, 258));
  EXPECT_TRUE(empty(image, 249, 254));
  // Border, two pixels wide on each edge.
  EXPECT_EQ(at(image, 0, 100), kWhite);
  EXPECT_EQ(at(image, 1, 100), kWhite);
  EXPECT_EQ(at(image, 511, 300), kWhite);
  EXPECT_EQ(at(image, 300, 511), kWhite);
  EXPECT_TRUE(empty(image, 5, 100));

  const QImage view = preview(m, {});
  EXPECT_EQ(at(view, 127, 127), kLime);
  EXPECT_TRUE(empty(view, 131, 127));
}

// A redraw over earlier drawing, without clearing, shows the frame as a
// fresh one would, while earlier drawing inside the frame stays.
TEST(SceneRender, RedrawOverEarlierDrawingRestoresTheFrame) {
  model::FigureModel m;
  model::clearFigure(m);
  m.PicX[5] = 1;  // its red mark spans pixels 0..3 across, on the frame and inside it
  m.PicY[5] = 100;
  SceneOptions grid;
  grid.grid = true;
  ui::SceneSurface surface(ui::kDrawAreaSize, true);
  ui::drawDrawArea(surface, m, grid);
  QImage shown = ui::shownImage(surface);
  EXPECT_EQ(at(shown, 0, 199), kRed);
  EXPECT_EQ(at(shown, 3, 199), kRed);
  EXPECT_EQ(at(shown, 0, 16), kWhite);  // the grid stops at the frame
  EXPECT_EQ(at(shown, 511, 16), kWhite);
  EXPECT_EQ(at(shown, 100, 16), kGrey);

  m.PicX[5] = 127;
  m.PicY[5] = 127;
  ui::drawDrawArea(surface, m, {});
  shown = ui::shownImage(surface);
  EXPECT_EQ(at(shown, 0, 199), kWhite);
  EXPECT_EQ(at(shown, 3, 199), kRed);
  EXPECT_EQ(at(shown, 100, 16), kGrey);
}

// Clearing forgets every earlier scene, however far it spread.
TEST(SceneRender, ClearedSurfaceShowsOnlyTheNextScene) {
  model::FigureModel centred;
  model::clearFigure(centred);
  model::FigureModel area = raster();
  area.State.AreaMode = model::EditMode::Area;
  area.State.AreaLeft = 0;
  area.State.AreaTop = 0;
  area.State.AreaRight = 255;
  area.State.AreaBottom = 255;
  model::FigureModel corners;
  model::clearFigure(corners);
  corners.PicX[1] = 0;
  corners.PicY[1] = 0;
  corners.PicX[2] = 255;
  corners.PicY[2] = 255;
  SceneOptions grid;
  grid.grid = true;
  SceneOptions hot;
  hot.hotPoint = true;
  const struct {
    const char* name;
    const model::FigureModel& figure;
    SceneOptions options;
  } earlier[] = {
      {"raster", raster(), {}}, {"grid", centred, grid}, {"area", area, {}}, {"corners", corners, hot}};
  const QImage freshArea = drawArea(centred, {});
  const QImage freshView = preview(centred, {});
  for (const auto& e : earlier) {
    ui::SceneSurface drawSurface(ui::kDrawAreaSize, true);
    ui::SceneSurface viewSurface(ui::kPreviewSize, false);
    std::minstd_rand rng;
    ui::drawDrawArea(drawSurface, e.figure, e.options);
    ui::drawPreview(viewSurface, e.figure, e.options, rng);
    drawSurface.clear();
    viewSurface.clear();
    ui::drawDrawArea(drawSurface, centred, {});
    ui::drawPreview(viewSurface, centred, {}, rng);
    EXPECT_EQ(ui::shownImage(drawSurface), freshArea) << e.name;
    EXPECT_EQ(ui::shownImage(viewSurface), freshView) << e.name;
    // Nor does either image hold anything outside what it counts as drawn.
    for (const ui::SceneSurface* surface : {&drawSurface, &viewSurface}) {
      const QImage& image = surface->image();
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          if (!surface->drawn().contains(x, y)) {
            ASSERT_TRUE(empty(image, x, y)) << e.name << " " << x << "," << y;
          }
        }
    }
  }
}

TEST(SceneRender, PointModeMarksAndCurrentPoint) {
  model::FigureModel m = raster();
  m.State.CurrentPoint = 40;
  const QImage image = drawArea(m, {});
  EXPECT_EQ(at(image, 2 * m.PicX[0] + 3, 2 * m.PicY[0] - 3), kLime);
  EXPECT_EQ(at(image, 2 * m.PicX[255] + 3, 2 * m.PicY[255] - 3), kYellow);
  EXPECT_EQ(at(image, 2 * m.PicX[100] - 2, 2 * m.PicY[100] - 2), kRed);
  EXPECT_EQ(at(image, 2 * m.PicX[40] + 1, 2 * m.PicY[40] + 1), kBlue);
  // The 4 by 4 mark excludes its right and bottom edges.
  EXPECT_NE(at(image, 2 * m.PicX[100] + 2, 2 * m.PicY[100] - 2), kRed);
}

TEST(SceneRender, NothingSelectedMeansNoBlueMarkInPointMode) {
  model::FigureModel m = raster();
  const QImage image = drawArea(m, {});
  for (int i = 1; i < 255; ++i) EXPECT_EQ(at(image, 2 * m.PicX[i] - 2, 2 * m.PicY[i] - 2), kRed) << i;
}

TEST(SceneRender, AreaModeColoursAndRectangle) {
  model::FigureModel m = raster();
  m.State.AreaMode = model::EditMode::Area;
  m.State.AreaLeft = 200;
  m.State.AreaTop = 200;
  m.State.AreaRight = 150;  // corners out of order are drawn as they are
  m.State.AreaBottom = 220;
  const QImage image = drawArea(m, {});
  for (int i : {1, 100, 254}) EXPECT_EQ(at(image, 2 * m.PicX[i] - 2, 2 * m.PicY[i] - 2), kBlue) << i;
  EXPECT_EQ(at(image, 2 * m.PicX[0] + 3, 2 * m.PicY[0] - 3), kLime);
  // The top edge of the rectangle holds both cream dots and black gaps.
  bool cream = false, black = false;
  for (int x = 302; x < 398; ++x) {
    const QRgb c = at(image, x, 400);
    cream |= c == qRgb(255, 251, 240);
    black |= c == qRgb(0, 0, 0) && qAlpha(c) == 255;
  }
  EXPECT_TRUE(cream);
  EXPECT_TRUE(black);
}

TEST(SceneRender, PathIsYellowInAreaModeAndBlueOtherwise) {
  model::FigureModel m;
  model::clearFigure(m);
  m.PicX[1] = 60;  // a long horizontal segment from point 1 to point 2
  m.PicY[1] = 20;
  m.PicX[2] = 120;
  m.PicY[2] = 20;
  EXPECT_EQ(at(drawArea(m, {}), 180, 40), kBlue);
  m.State.AreaMode = model::EditMode::Area;
  EXPECT_EQ(at(drawArea(m, {}), 180, 40), kYellow);
}

TEST(SceneRender, HalfModeDrawsOnlyTheFirst128PointsOpen) {
  model::FigureModel m = raster();
  SceneOptions half;
  half.half128 = true;
  const QImage image = drawArea(m, half);
  EXPECT_EQ(at(image, 2 * m.PicX[127] + 3, 2 * m.PicY[127] - 3), kYellow);
  EXPECT_TRUE(empty(image, 2 * m.PicX[200], 2 * m.PicY[200]));
  // No closing segment: the middle of the line from point 127 back to point 0 stays empty.
  const int mx = m.PicX[0] + m.PicX[127];
  const int my = m.PicY[0] + m.PicY[127];
  EXPECT_TRUE(empty(image, mx, my));
  // The preview always shows all 256 points.
  EXPECT_EQ(at(preview(m, half), m.PicX[200], m.PicY[200]), kLime);
}

TEST(SceneRender, GridFollowsTheToggle) {
  model::FigureModel m;
  model::clearFigure(m);
  SceneOptions grid;
  grid.grid = true;
  EXPECT_EQ(at(drawArea(m, grid), 100, 255), kGrey);
  EXPECT_EQ(at(drawArea(m, grid), 100, 16), kGrey);
  EXPECT_EQ(at(drawArea(m, grid), 16, 100), kGrey);
  EXPECT_TRUE(empty(drawArea(m, {}), 100, 16));
}

TEST(SceneRender, HotColourPaintsEverySegmentButTheClosingOne) {
  model::FigureModel m;
  model::clearFigure(m);
  m.PicX[1] = 20;
  m.PicX[255] = 200;
  m.PicY[255] = 20;
  SceneOptions hot;
  hot.hotColor = true;
  const QImage view = preview(m, hot);
  EXPECT_EQ(at(view, 60, 127), kYellow);  // segment point 0 -> point 1
  // closing segment from (200, 20) back to (127, 127)
  const QImage plain = preview(m, {});
  EXPECT_EQ(at(view, 164, 73), at(plain, 164, 73));
  EXPECT_EQ(at(plain, 164, 73), kLime);
}

TEST(SceneRender, HotPointScatterStaysNearTheSpotAndAboveZero) {
  model::FigureModel m;
  model::clearFigure(m);
  SceneOptions hot;
  hot.hotPoint = true;
  const QImage view = preview(m, hot);
  int lit = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      if (!empty(view, x, y)) {
        ++lit;
        EXPECT_LE(std::abs(x - 127), 6) << x;
        EXPECT_LE(std::abs(y - 127), 6) << y;
      }
  EXPECT_GT(lit, 4);  // a scribble, not a single spot
}

TEST(SceneRender, HotPointDisplacementIsClampedBelowOnly) {
  const struct {
    int x, y, r, s;
    QPoint expected;
  } cases[] = {
      {1, 1, 0, 0, {1, 1}},  // -3 becomes 1
      {4, 4, 0, 0, {1, 1}},  // exactly 0 becomes 1
      {127, 127, 7, 0, {130, 123}},
      {255, 255, 7, 7, {258, 258}},  // no upper limit
  };
  for (const auto& c : cases) EXPECT_EQ(ui::hotPointPosition(c.x, c.y, c.r, c.s), c.expected) << c.x;
}

TEST(SceneRender, HotPointTestComparesStoredNeighbours) {
  model::FigureModel m = raster();
  EXPECT_FALSE(ui::isHotPoint(m, 0));
  EXPECT_FALSE(ui::isHotPoint(m, 5));
  m.PicX[6] = m.PicX[5];
  m.PicY[6] = m.PicY[5];
  EXPECT_TRUE(ui::isHotPoint(m, 6));
  m.PicX[0] = m.PicX[255];
  m.PicY[0] = m.PicY[255];
  EXPECT_FALSE(ui::isHotPoint(m, 0));
}
