// SPDX-License-Identifier: GPL-3.0-or-later
// The model owns the modified flag and the undo button only shows it: through
// a session of user actions, the button is enabled exactly while the flag is
// set, and the flag follows the undo snapshots, undos and saves.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <functional>

#include "support/controls.h"
#include "support/scripted_prompts.h"
#include "support/temp_files.h"
#include "ui/base_form.h"
#include "ui/surfaces.h"

using namespace laserpic;
using fakes::control;

TEST(ModifiedFlag, UndoButtonShowsTheModelsFlagThroughASession) {
  QTemporaryDir dir;
  fakes::ScriptedPrompts prompts;
  model::FigureModel m;
  ui::TBaseForm form(m);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  QWindow* window = form.windowHandle();
  auto click = [&](const char* name) { QTest::mouseClick(control<QToolButton>(form, name), Qt::LeftButton); };
  auto onArea = [&](int x, int y) {
    return control<ui::PaintBox>(form, "PaintBoxDraw")->mapTo(&form, QPoint(x, y));
  };
  // The save dialog names a path; an overwrite question, if any, gets the answer.
  auto saveAs = [&](const QString& path, bool overwrite = false) {
    prompts.fileNames = {path};
    prompts.answers = {overwrite};
    click("SpeedButtonSavePic");
  };
  const QString saved = dir.filePath("session.fgr");
  const QString other = fakes::writeTestFile(dir, "other.fgr", QByteArray(2048, char(40)));

  const struct {
    const char* step;
    std::function<void()> act;
    bool modified;
  } session[] = {
      {"start", [] {}, true},
      {"undo", [&] { click("SpeedButtonUndo"); }, false},
      {"circle", [&] { click("SpeedButtonCucle"); }, true},
      {"undo again", [&] { click("SpeedButtonUndo"); }, false},
      {"drag a point",
       [&] {
         QTest::mousePress(window, Qt::LeftButton, {}, onArea(254, 254));
         QTest::mouseMove(window, onArea(300, 200));
         QTest::mouseRelease(window, Qt::LeftButton, {}, onArea(300, 200));
       },
       true},
      {"save", [&] { saveAs(saved); }, false},
      {"rotate the start point",
       [&] { QTest::mousePress(control<QToolButton>(form, "SpeedButtonRotatePoints"), Qt::LeftButton); },
       false},
      {"insert a point", [&] { click("SpeedButtonInsertPoint"); }, true},
      {"refuse to overwrite", [&] { saveAs(saved); }, true},
      {"overwrite", [&] { saveAs(saved, true); }, false},
      {"cancelled open", [&] { click("SpeedButtonOpenPic"); }, true},
      {"undo the open", [&] { click("SpeedButtonUndo"); }, false},
      {"open",
       [&] {
         prompts.fileNames = {other};
         click("SpeedButtonOpenPic");
       },
       true},
      {"failed save", [&] { saveAs(dir.filePath("missing/x.fgr")); }, true},
      {"save under another name", [&] { saveAs(dir.filePath("second.fgr")); }, false},
      {"delete a point", [&] { click("SpeedButtonDeletePoint"); }, true},
      {"undo the delete", [&] { click("SpeedButtonUndo"); }, false},
      {"normalise", [&] { click("SpeedButtonNormalPoints"); }, true},
      {"save once more", [&] { saveAs(dir.filePath("third.fgr")); }, false},
      {"slider without a generator",
       [&] {
         control<QScrollBar>(form, "ScrollBarGorzFigura")->triggerAction(QScrollBar::SliderSingleStepSub);
       },
       true},
  };
  QToolButton* undo = control<QToolButton>(form, "SpeedButtonUndo");
  for (const auto& s : session) {
    SCOPED_TRACE(s.step);
    s.act();
    EXPECT_EQ(m.Modified, s.modified);
    EXPECT_EQ(undo->isEnabled(), m.Modified);
  }
  EXPECT_EQ(prompts.messages.size(), 1u);  // the failed save, and nothing else

  // Closing asks exactly while there is something unsaved.
  prompts.answers = {false};
  form.FormClose();
  EXPECT_EQ(prompts.questions.size(), 3u);  // two overwrite questions and this one
  m.Modified = false;
  form.FormClose();
  EXPECT_EQ(prompts.questions.size(), 3u);
}
