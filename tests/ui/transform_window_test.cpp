// SPDX-License-Identifier: GPL-3.0-or-later
// The window "Преобразование" and the button "Равномерно по длине" on the
// editor: the live preview, cancel, the undo snapshot, the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "editing/transform.h"
#include "support/controls.h"
#include "support/history.h"
#include "support/scripted_prompts.h"
#include "ui/base_form.h"

using namespace laserpic;
using fakes::control;

namespace {

class TransformWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Starts on the rectangle with nothing to undo, so that a command's own
    // step shows.
    model.PicX = rectX();
    model.PicY = rectY();
    form.FullReturn(1);
    ASSERT_FALSE(button("SpeedButtonUndo")->isEnabled());
  }

  // A 40 x 20 rectangle, its corners repeated round the list; the centre
  // of its points is (120, 110).
  model::PointArray rectX() const {
    model::PointArray a;
    for (int i = 0; i < model::kPointCount; ++i)
      a[size_t(i)] = static_cast<std::uint8_t>(i % 4 == 1 || i % 4 == 2 ? 140 : 100);
    return a;
  }
  model::PointArray rectY() const {
    model::PointArray a;
    for (int i = 0; i < model::kPointCount; ++i)
      a[size_t(i)] = static_cast<std::uint8_t>(i % 4 >= 2 ? 120 : 100);
    return a;
  }

  QToolButton* button(const char* name) { return control<QToolButton>(form, name); }

  // Clicks the button and runs `act` on the window once it is open.
  bool inTransformWindow(const std::function<void(QDialog*)>& act,
                         const char* opener = "SpeedButtonTransform") {
    bool opened = false;
    QTimer::singleShot(0, [&] {
      if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened = w->objectName() == QStringLiteral("TransformForm");
        act(w);
      }
    });
    QTest::mouseClick(button(opener), Qt::LeftButton);
    QApplication::processEvents();
    return opened;
  }

  static void press(QDialog* w, const char* name) {
    QTest::mouseClick(control<QPushButton>(*w, name), Qt::LeftButton);
  }

  fakes::ScriptedPrompts prompts;
  model::FigureModel model;
  ui::TBaseForm form{model};
};

TEST_F(TransformWindowTest, ButtonsSitInTheFreeRoomOfTheToolRow) {
  const struct {
    const char* name;
    QRect place;
    const char* hint;
  } cases[] = {
      {"SpeedButtonTransform", QRect(648, 0, 23, 22), "Преобразование"},
      {"SpeedButtonEvenLength", QRect(672, 0, 23, 22), "Равномерно по длине"},
  };
  for (const auto& c : cases) {
    QToolButton* b = button(c.name);
    EXPECT_EQ(b->geometry(), c.place);
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.hint));
    EXPECT_FALSE(b->icon().isNull());
  }
}

TEST_F(TransformWindowTest, PreviewShowsLiveAndCancelChangesNothing) {
  const int redraws = form.fullRedrawCount();
  model::PointArray shownX{};
  QString clamped, title;
  EXPECT_TRUE(inTransformWindow([&](QDialog* w) {
    title = w->windowTitle();
    control<QDoubleSpinBox>(*w, "SpinRotate")->setValue(90);
    shownX = model.PicX;  // what the drawing area shows now
    control<QDoubleSpinBox>(*w, "SpinMoveX")->setValue(200);
    clamped = control<QLabel>(*w, "LabelClamped")->text();
    press(w, "ButtonCancel");
  }));
  EXPECT_EQ(title, QStringLiteral("Преобразование"));
  EXPECT_EQ(shownX[0], 130);  // turned about the centre (120, 110)
  EXPECT_EQ(clamped, QStringLiteral("256 точек за краем поля"));
  EXPECT_GT(form.fullRedrawCount(), redraws + 1);
  EXPECT_EQ(model.PicX, rectX());
  EXPECT_EQ(model.PicY, rectY());
  EXPECT_FALSE(button("SpeedButtonUndo")->isEnabled());
}

TEST_F(TransformWindowTest, OkTakesTheUndoSnapshotThenApplies) {
  EXPECT_TRUE(inTransformWindow([&](QDialog* w) {
    control<QPushButton>(*w, "ButtonReset")->click();
    // Locked scales follow each other.
    control<QDoubleSpinBox>(*w, "SpinScaleX")->setValue(50);
    EXPECT_EQ(control<QDoubleSpinBox>(*w, "SpinScaleY")->value(), 50);
    control<QCheckBox>(*w, "CheckBoxMirrorY")->setChecked(true);
    press(w, "ButtonOk");
  }));
  // Half size about (120, 110), then top and bottom swapped.
  EXPECT_EQ(model.PicX[0], 110);
  EXPECT_EQ(model.PicY[0], 115);
  EXPECT_EQ(model.PicX[2], 130);
  EXPECT_EQ(model.PicY[2], 105);
  EXPECT_EQ(fakes::undoX(model), rectX());
  EXPECT_TRUE(button("SpeedButtonUndo")->isEnabled());

  QTest::mouseClick(button("SpeedButtonUndo"), Qt::LeftButton);
  EXPECT_EQ(model.PicX, rectX());
  EXPECT_EQ(model.PicY, rectY());
}

TEST_F(TransformWindowTest, RepeatedTurnsAreRoundedOnce) {
  const model::PointArray startX = model.PicX, startY = model.PicY;
  editing::TransformParams hundred;
  hundred.rotateDegrees = 100;
  model::PointArray all;
  all.fill(1);
  const editing::TransformResult once = editing::transformFigure(startX, startY, all, hundred);

  // The window keeps its values: the first time sets 10 degrees, the
  // others only press OK.
  for (int n = 0; n < 10; ++n)
    EXPECT_TRUE(inTransformWindow([&](QDialog* w) {
      if (n == 0) control<QDoubleSpinBox>(*w, "SpinRotate")->setValue(10);
      press(w, "ButtonOk");
    }));
  EXPECT_EQ(model.PicX, once.x);
  EXPECT_EQ(model.PicY, once.y);
}

TEST_F(TransformWindowTest, OnlyThePointsInTheRectangleShownMove) {
  model.State.AreaMode = model::EditMode::Area;
  // Around every (100, 100) corner.
  model.State.AreaLeft = 95;
  model.State.AreaTop = 95;
  model.State.AreaRight = 105;
  model.State.AreaBottom = 105;
  QString scope;
  EXPECT_TRUE(inTransformWindow([&](QDialog* w) {
    scope = control<QLabel>(*w, "LabelScope")->text();
    control<QPushButton>(*w, "ButtonReset")->click();
    // Y counts upward, as the editor's readout: 30 moves the points up.
    control<QDoubleSpinBox>(*w, "SpinMoveY")->setValue(30);
    press(w, "ButtonOk");
  }));
  EXPECT_EQ(scope, QStringLiteral("Изменяются выделенные точки: 64"));
  for (int i = 0; i < model::kPointCount; ++i) {
    const bool marked = i % 4 == 0;
    EXPECT_EQ(model.PicY[size_t(i)], marked ? 70 : rectY()[size_t(i)]) << i;
    EXPECT_EQ(model.PicX[size_t(i)], rectX()[size_t(i)]) << i;
  }
}

// The typed point is read as the readout shows it: Y upward, so the field's
// centre starts as (127, 128) and people's (100, 155) is the field's (100, 100).
TEST_F(TransformWindowTest, TheTypedPointCountsYUpward) {
  double startY = 0;
  EXPECT_TRUE(inTransformWindow([&](QDialog* w) {
    control<QPushButton>(*w, "ButtonReset")->click();
    startY = control<QDoubleSpinBox>(*w, "SpinPivotY")->value();
    control<QRadioButton>(*w, "RadioPivotPoint")->setChecked(true);
    control<QDoubleSpinBox>(*w, "SpinPivotX")->setValue(100);
    control<QDoubleSpinBox>(*w, "SpinPivotY")->setValue(155);
    control<QDoubleSpinBox>(*w, "SpinRotate")->setValue(90);
    press(w, "ButtonOk");
  }));
  EXPECT_EQ(startY, 128);
  EXPECT_EQ(model.PicX[0], 100);
  EXPECT_EQ(model.PicY[0], 100);
  EXPECT_EQ(model.PicX[2], 80);
  EXPECT_EQ(model.PicY[2], 140);
}

TEST_F(TransformWindowTest, EvenSpacingReplacesTheFigureAfterTheUndoSnapshot) {
  // Points bunched at the start of a line drawn out and back.
  for (int i = 0; i < model::kPointCount; ++i) {
    model.PicX[size_t(i)] = static_cast<std::uint8_t>(i < 200 ? 20 + i / 10 : 20 + (255 - i) * 200 / 55);
    model.PicY[size_t(i)] = 127;
  }
  const model::FigureModel before = model;
  const editing::RespaceResult expected = editing::respaceEvenly(before.PicX, before.PicY);
  ASSERT_NE(expected.x, before.PicX);
  QTest::mouseClick(button("SpeedButtonEvenLength"), Qt::LeftButton);
  EXPECT_EQ(model.PicX, expected.x);
  EXPECT_EQ(model.PicY, expected.y);
  EXPECT_EQ(fakes::undoX(model), before.PicX);
  EXPECT_TRUE(button("SpeedButtonUndo")->isEnabled());
  QTest::mouseClick(button("SpeedButtonUndo"), Qt::LeftButton);
  EXPECT_EQ(model.PicX, before.PicX);
}

}  // namespace
