// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "model/figure_model.h"

using namespace laserpic::model;

// CapturedPoint 1000 and CurrentPoint 500 lie beyond the 256 point indices, while a fresh model's
// points and LastX start at zero.
TEST(FigureModel, StartsZeroWithStateSentinels) {
  FigureModel m;
  EXPECT_EQ(m.PicX[0], 0);
  EXPECT_EQ(m.LastX[255], 0);
  EXPECT_EQ(m.State.CapturedPoint, 1000);
  EXPECT_EQ(m.State.CurrentPoint, 500);
  EXPECT_EQ(m.State.FigureKind, Generator::None);
  EXPECT_FALSE(canStepBack(m));
  EXPECT_EQ(m.State.AreaLeft, 127);
  EXPECT_EQ(m.State.AnchorY, 127);
}

TEST(FigureModel, ClearFigureCentresPointsAndFillsFileImage) {
  FigureModel m;
  m.LastX[3] = 9;
  m.AreaMark[4] = 1;
  // clearFigure resets only the figure: every point and every FileImage byte becomes 127, while
  // LastX and AreaMark keep what they held.
  clearFigure(m);
  for (int i = 0; i < kPointCount; ++i) {
    ASSERT_EQ(m.PicX[i], 127);
    ASSERT_EQ(m.PicY[i], 127);
  }
  for (auto b : m.FileImage) ASSERT_EQ(b, 127);
  // The change tracking and the marks are not part of the figure.
  EXPECT_EQ(m.LastX[3], 9);
  EXPECT_EQ(m.AreaMark[4], 1);
}

TEST(FigureModel, UndoAndRedoStepThroughPointsOnly) {
  FigureModel m;
  clearFigure(m);
  beginUndoStep(m);
  m.PicX[10] = 1;
  m.PicY[200] = 2;
  m.State.CurrentPoint = 7;
  // stepBack restores PicX and PicY as they were at beginUndoStep but leaves CurrentPoint at 7,
  // and one begun step gives one undo and one redo.
  ASSERT_TRUE(stepBack(m));
  EXPECT_EQ(m.PicX[10], 127);
  EXPECT_EQ(m.PicY[200], 127);
  EXPECT_EQ(m.State.CurrentPoint, 7);
  EXPECT_FALSE(canStepBack(m));
  ASSERT_TRUE(stepForward(m));
  EXPECT_EQ(m.PicX[10], 1);
  EXPECT_EQ(m.PicY[200], 2);
  EXPECT_FALSE(stepForward(m));
}

// hasUnsavedChanges compares the figure with the copy that rememberFigureAsSaved took, not with a
// flag set by edits.
TEST(FigureModel, UnsavedMeansDifferentFromTheFigureLastSaved) {
  FigureModel m;
  clearFigure(m);
  rememberFigureAsSaved(m);
  EXPECT_FALSE(hasUnsavedChanges(m));
  beginUndoStep(m);
  m.PicX[0] = 9;
  EXPECT_TRUE(hasUnsavedChanges(m));
  // Undo back to the saved figure leaves nothing to save.
  stepBack(m);
  EXPECT_FALSE(hasUnsavedChanges(m));
}

TEST(FigureModel, ChangeTrackingSeesAnyDifference) {
  FigureModel m;
  // A fresh model's points and LastX are both zero, so nothing counts as changed until a point
  // differs.
  EXPECT_FALSE(figureChangedSinceLast(m));
  m.PicY[255] = 1;
  EXPECT_TRUE(figureChangedSinceLast(m));
  rememberFigureAsLast(m);
  EXPECT_FALSE(figureChangedSinceLast(m));
}

TEST(FigureModel, TitleRunsThePartsTogether) {
  FigureModel m;
  m.TitleText = " A ";
  m.FileLabel = " [b] ";
  m.PictureLabel = " [c] ";
  // composeTitle joins the three parts as they are, adding no separator and trimming no space.
  EXPECT_EQ(composeTitle(m), QString(" A  [b]  [c] "));
}
