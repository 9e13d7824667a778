// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "editing/point_drag.h"
#include "fixtures.h"

using namespace laserpic;
using namespace laserpic::editing;
using editing::fixtures::parkedFigure;
using editing::fixtures::place;

// Points 4 and 5 share one spot. A forward search must report 5 and a reverse one 4, so the
// direction decides which overlapping point wins and is stored as captured.
TEST(SearchPoint, OverlappingPointsPickedByDirection) {
  struct Case {
    bool reverse;
    int point;
  } cases[] = {
      {false, 5},
      {true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reverse ? "reverse" : "forward");
    auto m = parkedFigure();
    place(m, 4, 50, 60);
    place(m, 5, 50, 60);
    const auto hit = SearchPoint(m, 50, 60, {false, c.reverse});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->point, c.point);
    EXPECT_EQ(m.State.CapturedPoint, c.point);
    EXPECT_EQ(hit->reverse, c.reverse);
  }
}

// A point is found when the cursor is within 3 units of it on each axis. For example, a point at
// 10 is found from 7 through 13 but not from 6 or 14. Distances do not wrap past 255, so a point
// at 254 is missed from 1.
TEST(SearchPoint, SevenBySevenWindowWithoutWrap) {
  struct Case {
    int px, py;  // where the point lies
    int fx, fy;  // where the cursor is
    bool found;
  } cases[] = {
      {10, 10, 7, 7, true},    {10, 10, 13, 13, true},     {10, 10, 7, 13, true},   {10, 10, 6, 10, false},
      {10, 10, 14, 10, false}, {10, 10, 10, 6, false},     {10, 10, 10, 14, false}, {254, 10, 1, 10, false},
      {10, 254, 10, 1, false}, {255, 255, 255, 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "point " << c.px << "," << c.py << " cursor " << c.fx << "," << c.fy);
    auto m = parkedFigure();
    place(m, 30, c.px, c.py);
    // 77 is a marker value: a failed search must leave it in place, and a hit must overwrite it
    // with 30.
    m.State.CapturedPoint = 77;
    const auto hit = SearchPoint(m, c.fx, c.fy, {});
    EXPECT_EQ(hit.has_value(), c.found);
    // A search that finds nothing keeps the capture as it was.
    EXPECT_EQ(m.State.CapturedPoint, c.found ? 30 : 77);
  }
}

// With the first option set, only indices below 128 can be found, so point 128 is missed until the
// option is cleared, in either direction.
TEST(SearchPoint, FirstHalfOnlyWhile128IsDown) {
  for (bool reverse : {false, true}) {
    auto m = parkedFigure();
    place(m, 127, 40, 40);
    place(m, 128, 90, 90);
    EXPECT_TRUE(SearchPoint(m, 40, 40, {true, reverse}));
    EXPECT_FALSE(SearchPoint(m, 90, 90, {true, reverse}));
    EXPECT_TRUE(SearchPoint(m, 90, 90, {false, reverse}));
  }
}

TEST(MouseMove, PositionClampedAtTheBorders) {
  struct Case {
    int X, Y;
    int x, y;
  } cases[] = {
      {0, 0, 0, 0},          // top pixel row
      {0, 511, 0, 255},      // bottom pixel row
      {511, 300, 255, 150},  // right pixel column
      {-1, -1, 0, 0},        // just outside: truncation, then clamp
      {-300, 2000, 0, 255}, {2000, -300, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.X << "," << c.Y);
    auto m = parkedFigure();
    // Widget coordinates are halved, truncated toward zero and held to 0..255. For example, 300
    // gives 150, and 2000 gives 1000 and then 255.
    const MoveResult r = mouseMove(m, c.X, c.Y, {});
    EXPECT_EQ(r.pos.x, c.x);
    EXPECT_EQ(r.pos.y, c.y);
  }
}

TEST(PointDrag, DragBeyondTheAreaPinsPointToTheBorder) {
  struct Case {
    int X, Y;
    int x, y;
  } cases[] = {{-50, 200, 0, 100}, {200, 700, 100, 255}, {900, -9, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.X << "," << c.Y);
    auto m = parkedFigure();
    place(m, 12, 100, 100);
    // The press at (200,200) is (100,100) in drawing units, right on point 12, so it selects the
    // point and shows the drag cursor.
    const PressResult press = mouseDown(m, MouseButton::Left, 200, 200, {});
    EXPECT_EQ(press.cursor, Cursor::Drag);
    EXPECT_EQ(m.State.CurrentPoint, 12);
    // The dragged point follows the halved cursor but stays on the field. (-50,200) gives
    // (-25,100), held to (0,100); (900,-9) gives (450,-4), held to (255,0).
    mouseMove(m, c.X, c.Y, {});
    EXPECT_EQ(m.PicX[12], c.x);
    EXPECT_EQ(m.PicY[12], c.y);
    EXPECT_EQ(m.State.CapturedPoint, 12);
  }
}

TEST(PointDrag, LeftPressDeselectsGeneratorAndShowsSelection) {
  auto m = parkedFigure();
  place(m, 9, 100, 100);
  m.State.FigureKind = model::Generator::LineHorizontal;
  // Nothing under the cursor and nothing selected yet.
  PressResult r = mouseDown(m, MouseButton::Left, 20, 20, {});
  // A press on an empty spot still counts as a held left button. It drops the generator to None
  // and asks to show the selection even though nothing is selected.
  EXPECT_EQ(m.State.CapturedPoint, model::kNoCapturedPoint);
  EXPECT_EQ(m.State.CurrentPoint, model::kNoCurrentPoint);
  EXPECT_TRUE(r.showCurrentPoint);
  EXPECT_TRUE(r.pressOffMade);
  EXPECT_EQ(m.State.FigureKind, model::Generator::None);
  EXPECT_EQ(m.State.DragMode, model::HeldButton::Left);

  // Still held: the move onto the point captures it and it jumps to the cursor.
  const MoveResult moved = mouseMove(m, 205, 203, {});
  // 205/2 and 203/2 truncate to (102,101), within 3 units of (100,100), so the held button
  // captures point 9 and moves it onto the cursor.
  ASSERT_TRUE(moved.hit);
  EXPECT_EQ(m.State.CapturedPoint, 9);
  EXPECT_EQ(m.PicX[9], 102);
  EXPECT_EQ(m.PicY[9], 101);
  // The selection only follows presses.
  EXPECT_EQ(m.State.CurrentPoint, model::kNoCurrentPoint);

  mouseUp(m);
  // (204,202) halves to (102,101), where point 9 now lies, so this press makes it current.
  r = mouseDown(m, MouseButton::Left, 204, 202, {});
  EXPECT_EQ(m.State.CurrentPoint, 9);
  EXPECT_TRUE(r.showCurrentPoint);
}

// Over point 3, a right press only asks for the direction to be toggled and a middle press does
// nothing. Neither starts a drag nor selects.
TEST(PointDrag, OtherButtonsOnlyToggleDirectionOrNothing) {
  struct Case {
    MouseButton button;
    bool toggle;
  } cases[] = {{MouseButton::Right, true}, {MouseButton::Middle, false}};
  for (const Case& c : cases) {
    auto m = parkedFigure();
    place(m, 3, 100, 100);
    const PressResult r = mouseDown(m, c.button, 200, 200, {});
    EXPECT_EQ(r.toggleDirect, c.toggle);
    EXPECT_FALSE(r.hit);
    EXPECT_FALSE(r.pressOffMade);
    EXPECT_EQ(m.State.DragMode, model::HeldButton::None);
    EXPECT_EQ(m.State.CurrentPoint, model::kNoCurrentPoint);
  }
}

TEST(PointDrag, IdleMovesDropTheCaptureAndReleaseEndsTheDrag) {
  auto m = parkedFigure();
  place(m, 7, 100, 100);
  // With no button held, hovering over point 7 captures it without moving it, and moving away
  // drops the capture.
  mouseMove(m, 200, 200, {});
  EXPECT_EQ(m.State.CapturedPoint, 7);
  mouseMove(m, 20, 20, {});
  EXPECT_EQ(m.State.CapturedPoint, model::kNoCapturedPoint);

  mouseDown(m, MouseButton::Left, 200, 200, {});
  // Releasing gives the arrow cursor and clears both the drag state and the capture.
  EXPECT_EQ(mouseUp(m), Cursor::Arrow);
  EXPECT_EQ(m.State.DragMode, model::HeldButton::None);
  EXPECT_EQ(m.State.CapturedPoint, model::kNoCapturedPoint);
  // After the release a move no longer drags.
  mouseMove(m, 40, 40, {});
  EXPECT_EQ(m.PicX[7], 100);

  // In area mode the release reports Unchanged instead of Arrow.
  m.State.AreaMode = model::EditMode::Area;
  EXPECT_EQ(mouseUp(m), Cursor::Unchanged);
}
