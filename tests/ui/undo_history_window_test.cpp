// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history as the user meets it: every action is one step, however
// many rebuilds it runs; a click that changes nothing leaves none; saving
// keeps the history; the buttons show whether there is a step to take.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <functional>

#include "support/controls.h"
#include "support/history.h"
#include "support/scripted_prompts.h"
#include "support/temp_files.h"
#include "support/user_input.h"
#include "ui/base_form.h"
#include "ui/surfaces.h"

using namespace laserpic;
using fakes::clickArrow;
using fakes::control;
using fakes::whenModal;

namespace {

class UndoHistoryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    form.show();
    // Mouse events go to the window handle, so the window must be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  QToolButton* button(const char* name) { return control<QToolButton>(form, name); }
  void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
  // Turns drawing-area coordinates into form coordinates, the positions the window-level mouse
  // helpers take.
  QPoint onArea(int x, int y) { return control<ui::PaintBox>(form, "PaintBoxDraw")->mapTo(&form, QPoint(x, y)); }
  // Press, move and release go through the window handle, as with a real mouse drag.
  void drag(QPoint from, QPoint to) {
    QWindow* window = form.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, onArea(from.x(), from.y()));
    QTest::mouseMove(window, onArea(to.x(), to.y()));
    QTest::mouseRelease(window, Qt::LeftButton, {}, onArea(to.x(), to.y()));
  }
  // Shortcuts reach the active window only.
  void activate() {
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  // A snapshot of the points that compares by value, so states can be stored and checked later.
  model::FigurePoints figure() const { return model::figureOf(m); }

  QTemporaryDir dir;
  fakes::ScriptedPrompts prompts;
  model::FigureModel m;
  ui::TBaseForm form{m};
};

}  // namespace

TEST_F(UndoHistoryWindow, ButtonsAndUnsavedStateThroughASession) {
  // Scripts the file name and the overwrite answer, then clicks Save.
  auto saveAs = [&](const QString& path, bool overwrite = false) {
    prompts.fileNames = {path};
    prompts.answers = {overwrite};
    click("SpeedButtonSavePic");
  };
  const QString saved = dir.filePath("session.fgr");
  // A second file for the open step; opening it replaces the figure.
  const QString other = fakes::writeTestFile(dir, "other.fgr", QByteArray(2048, char(40)));

  const struct {
    const char* step;
    std::function<void()> act;
    bool canUndo, canRedo, unsaved;
  } session[] = {
      {"start", [] {}, false, false, false},
      {"circle", [&] { click("SpeedButtonCucle"); }, true, false, true},
      {"undo", [&] { click("SpeedButtonUndo"); }, false, true, false},
      {"redo", [&] { click("SpeedButtonRedo"); }, true, false, true},
      {"drag a point", [&] { drag({2 * m.PicX[0], 2 * m.PicY[0]}, {300, 200}); }, true, false, true},
      {"save", [&] { saveAs(saved); }, true, false, false},
      {"rotate the start point", [&] { QTest::mousePress(button("SpeedButtonRotatePoints"), Qt::LeftButton); },
       true, false, true},
      {"refuse to overwrite", [&] { saveAs(saved); }, true, false, true},
      {"overwrite", [&] { saveAs(saved, true); }, true, false, false},
      {"cancelled open", [&] { click("SpeedButtonOpenPic"); }, true, false, false},
      {"undo the rotation", [&] { click("SpeedButtonUndo"); }, true, true, true},
      {"a slider that changes nothing keeps the redo",
       [&] {
         // In this row the slider click changes nothing, so the redo step from the undo before
         // survives.
         click("SpeedButtonOffMade");
         clickArrow(control<QScrollBar>(form, "ScrollBarGorzFigura"), QStyle::SC_ScrollBarSubLine);
       },
       true, true, true},
      {"open", [&] {
         // With a file name scripted the open goes through: the redo steps are dropped, and the
         // loaded figure counts as saved.
         prompts.fileNames = {other};
         click("SpeedButtonOpenPic");
       },
       true, false, false},
      {"failed save", [&] { saveAs(dir.filePath("missing/x.fgr")); }, true, false, false},
      {"normalise", [&] { click("SpeedButtonNormalPoints"); }, true, false, false},
      {"undo the open", [&] { click("SpeedButtonUndo"); }, true, true, true},
  };
  QToolButton* undo = button("SpeedButtonUndo");
  QToolButton* redo = button("SpeedButtonRedo");
  // After each step, both buttons and the unsaved flag must match the row; "normalise" leaves the
  // flag off and the next undo takes back the open, so normalising added no step here.
  for (const auto& s : session) {
    SCOPED_TRACE(s.step);
    s.act();
    EXPECT_EQ(undo->isEnabled(), s.canUndo);
    EXPECT_EQ(redo->isEnabled(), s.canRedo);
    EXPECT_EQ(model::hasUnsavedChanges(m), s.unsaved);
  }
  EXPECT_EQ(prompts.messages.size(), 1u);  // the failed save, and nothing else
}

TEST_F(UndoHistoryWindow, UndoAndRedoThroughFiveChangesByButtonAndByKey) {
  activate();
  std::vector<model::FigurePoints> figures{figure()};
  const char* changes[] = {"SpeedButtonCucle", "SpeedButtonStars", "SpeedButtonFigura", "SpeedButtonLines",
                           "SpeedButtonTreug"};
  for (const char* b : changes) {
    click(b);
    // Each click must change the figure, so the five steps stay distinct.
    ASSERT_NE(figure(), figures.back()) << b;
    figures.push_back(figure());
  }
  const struct {
    const char* name;
    std::function<void()> undo, redo;
  } ways[] = {
      {"buttons", [&] { click("SpeedButtonUndo"); }, [&] { click("SpeedButtonRedo"); }},
      {"Ctrl+Z, Ctrl+Shift+Z", [&] { QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier); },
       [&] { QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }},
      {"Ctrl+Z, Ctrl+Y", [&] { QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier); },
       [&] { QTest::keyClick(&form, Qt::Key_Y, Qt::ControlModifier); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // Undo walks from figures[4] back to figures[0], redo from figures[1] to figures[5]; every way
    // ends where it began.
    for (int i = 4; i >= 0; --i) {
      way.undo();
      EXPECT_EQ(figure(), figures[size_t(i)]) << i;
    }
    EXPECT_FALSE(button("SpeedButtonUndo")->isEnabled());
    way.undo();  // nothing more to undo
    EXPECT_EQ(figure(), figures[0]);
    for (int i = 1; i <= 5; ++i) {
      way.redo();
      EXPECT_EQ(figure(), figures[size_t(i)]) << i;
    }
    EXPECT_FALSE(button("SpeedButtonRedo")->isEnabled());
  }
  // A new change drops the steps undone.
  click("SpeedButtonUndo");
  click("SpeedButtonUndo");
  // From figures[3], after two undos, a new change drops the redo steps; one undo returns to
  // figures[3].
  click("SpeedButtonPoints");
  EXPECT_FALSE(button("SpeedButtonRedo")->isEnabled());
  click("SpeedButtonUndo");
  EXPECT_EQ(figure(), figures[3]);
}

TEST_F(UndoHistoryWindow, AClickThatChangesNothingAddsNoStep) {
  click("SpeedButtonCucle");
  const model::FigurePoints circle = figure();
  const struct {
    const char* name;
    std::function<void()> act;
  } idle[] = {
      {"the circle again", [&] { click("SpeedButtonCucle"); }},
      {"a click on an empty spot", [&] { QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, onArea(4, 4)); }},
      {"a cancelled open", [&] { click("SpeedButtonOpenPic"); }},
      {"insert with no point chosen", [&] { click("SpeedButtonInsertPoint"); }},
  };
  // None of these may change the figure or add a step.
  for (const auto& a : idle) {
    SCOPED_TRACE(a.name);
    a.act();
    EXPECT_EQ(figure(), circle);
  }
  // One undo goes back past all of them, to before the circle.
  click("SpeedButtonUndo");
  // Only the circle was a step, so one undo empties the history.
  EXPECT_NE(figure(), circle);
  EXPECT_FALSE(button("SpeedButtonUndo")->isEnabled());
}

// The lock moves the other size slider, and each slider rebuilds: one click,
// one step, so the text added before comes back with one undo.
TEST_F(UndoHistoryWindow, ASliderClickAfterAnAddedTextIsUndoneInOneStep) {
  click("SpeedButtonCucle");
  // The size lock must be on so that one slider click moves both sliders.
  ASSERT_TRUE(control<QCheckBox>(form, "CheckBoxSizeTogeze")->isChecked());
  // The first lambda works the modal text dialog, the second opens it.
  EXPECT_TRUE(whenModal(
      [](QWidget* w) {
        w->findChild<QCheckBox*>(QStringLiteral("CheckBoxAdd"))->setChecked(true);
        auto* memo = w->findChild<QPlainTextEdit*>(QStringLiteral("MemoText"));
        memo->selectAll();
        memo->insertPlainText(QStringLiteral("ЛАЗЕР"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("ButtonOk")), Qt::LeftButton);
      },
      [&] { click("SpeedButtonText"); }));
  const model::FigurePoints withText = figure();
  clickArrow(control<QScrollBar>(form, "ScrollBarGorzFigura"), QStyle::SC_ScrollBarSubLine);
  // The vertical slider moved too, evidence that the lock applied.
  ASSERT_EQ(control<QScrollBar>(form, "ScrollBarVertFigura")->value(), 199);
  ASSERT_NE(figure(), withText);
  // Both rebuilds undo together, back to the figure with the text.
  click("SpeedButtonUndo");
  EXPECT_EQ(figure(), withText);
}

TEST_F(UndoHistoryWindow, ANewRectangleIsWhatTheTransformChanges) {
  // Two clusters of points: 64 at (50, 50), the rest at (200, 200).
  for (int i = 0; i < model::kPointCount; ++i) {
    // 64 points at (50, 50) and the other 192 at (200, 200).
    m.PicX[size_t(i)] = m.PicY[size_t(i)] = i < 64 ? 50 : 200;
  }
  form.FullReturn(1);
  QWindow* window = form.windowHandle();
  QTest::mouseDClick(window, Qt::LeftButton, {}, onArea(300, 300));  // area mode
  auto span = [&](QPoint from, QPoint to) {
    QTest::mousePress(window, Qt::RightButton, {}, onArea(from.x(), from.y()));
    QTest::mouseMove(window, onArea(to.x(), to.y()));
    QTest::mouseRelease(window, Qt::RightButton, {}, onArea(to.x(), to.y()));
  };
  span({80, 80}, {120, 120});                                          // A, round (50, 50)
  QTest::mouseClick(window, Qt::LeftButton, {}, onArea(100, 100));      // marks A's points
  span({440, 440}, {360, 360});                                        // B, round (200, 200), spanned backwards
  QString scope;
  EXPECT_TRUE(whenModal(
      [&](QWidget* w) {
        scope = control<QLabel>(*w, "LabelScope")->text();
        static_cast<QDialog*>(w)->reject();
      },
      [&] { click("SpeedButtonTransform"); }));
  // The scope counts rectangle B's 192 points (256 − 64), not the 64 marked in A: the newest
  // rectangle decides.
  EXPECT_EQ(scope, QStringLiteral("Изменяются выделенные точки: 192"));
}

TEST_F(UndoHistoryWindow, TheTransformWindowOpensWithTheValuesLastApplied) {
  click("SpeedButtonCucle");
  auto spin = [](QWidget* w, const char* name) { return control<QDoubleSpinBox>(*w, name); };
  struct Seen {
    double scale = 0, rotate = 0;
  };
  auto openWith = [&](const std::function<void(QWidget*)>& act) {
    Seen seen;
    EXPECT_TRUE(whenModal(
        [&](QWidget* w) {
          // Records the values the dialog opened with before the step acts on it.
          seen = {spin(w, "SpinScaleX")->value(), spin(w, "SpinRotate")->value()};
          act(w);
        },
        [&] { click("SpeedButtonTransform"); }));
    return seen;
  };
  const model::FigurePoints circle = figure();
  openWith([&](QWidget* w) {
    spin(w, "SpinScaleX")->setValue(80);
    spin(w, "SpinRotate")->setValue(20);
    QTest::mouseClick(control<QPushButton>(*w, "ButtonCancel"), Qt::LeftButton);
  });
  // Cancel leaves the figure unchanged.
  EXPECT_EQ(figure(), circle);
  Seen seen = openWith([&](QWidget* w) {
    spin(w, "SpinRotate")->setValue(10);
    QTest::mouseClick(control<QPushButton>(*w, "ButtonOk"), Qt::LeftButton);
  });
  EXPECT_EQ(seen.scale, 100);  // the cancelled 80 % and 20° are gone
  EXPECT_EQ(seen.rotate, 0);
  seen = openWith([&](QWidget* w) { QTest::mouseClick(control<QPushButton>(*w, "ButtonCancel"), Qt::LeftButton); });
  EXPECT_EQ(seen.rotate, 10);  // OK repeats what it applied
}
