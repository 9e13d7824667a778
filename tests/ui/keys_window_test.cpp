// SPDX-License-Identifier: GPL-3.0-or-later
// The editor window's shortcuts and a picture named on the command line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <functional>
#include <memory>

#include "model/picture_file.h"
#include "support/controls.h"
#include "support/history.h"
#include "support/scripted_prompts.h"
#include "support/temp_files.h"
#include "ui/program_windows.h"
#include "ui/transfer_input_block.h"

using namespace laserpic;
using fakes::control;

namespace {

// One editor with its secondary windows, as the program makes them.
struct Editor {
  model::FigureModel model;
  // Declared after model because members initialise in declaration order and the windows are built
  // on that model.
  ui::ProgramWindows windows{model};
  // A reference into windows, so it is valid only while this Editor lives; tests reach the main
  // window's controls through it.
  ui::TBaseForm& form = windows.BaseForm;

  // The form is shown at once so that it can be activated and clicked on.
  Editor() { form.show(); }
  QToolButton* button(const char* name) { return control<QToolButton>(form, name); }
  // Shortcuts reach the active window only.
  bool activate() {
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    // False when the window did not become active in time; callers assert on it, since a key sent
    // to an inactive window would test nothing.
    return QTest::qWaitForWindowActive(&form);
  }
  // A circle with point 11 chosen: every command below changes something.
  void prepare() {
    // The circle command, so that the figure differs from the starting one and every later command
    // has points to act on.
    button("SpeedButtonCucle")->click();
    model.State.CurrentPoint = 10;
  }
};

// Runs `open` and closes the modal window it opens; tells which one opened.
QString modalOpenedBy(const std::function<void()>& open) {
  // Filled in by the timer below, if a modal window was open when it ran.
  QString name;
  // Queued before open() runs: a modal window's own event loop runs this timer, which closes the
  // window and so lets open() return.
  QTimer::singleShot(0, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      name = w->objectName();
      w->close();
    }
  });
  // Also runs when open() shows no modal window; then the timer is still pending at this point.
  open();
  // Runs the pending timer when open() showed no modal window, so the lambda never runs after name
  // has gone out of scope; name then stays empty.
  QApplication::processEvents();
  return name;
}

// Each test gets its own prompts, built before any Editor in the test body, and kept until the
// test ends.
class KeysWindowTest : public ::testing::Test {
 protected:
  fakes::ScriptedPrompts prompts;
};

TEST_F(KeysWindowTest, EachShortcutDoesWhatItsButtonDoes) {
  const struct {
    const char* button;
    QKeyCombination keys;
  } cases[] = {
      {"SpeedButtonPoints", Qt::CTRL | Qt::Key_N},
      {"SpeedButtonUndo", Qt::CTRL | Qt::Key_Z},
      {"SpeedButtonInsertPoint", QKeyCombination(Qt::Key_Insert)},
      {"SpeedButtonDeletePoint", QKeyCombination(Qt::Key_Delete)},
      {"SpeedButtonEvenLength", Qt::CTRL | Qt::SHIFT | Qt::Key_L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Two editors from the same start: one is driven by keys, the other by clicks, and their
    // results must match.
    Editor byKey, byButton;
    // Only the keyboard editor needs to be active; a mouse click reaches its button whether the
    // window is active or not.
    ASSERT_TRUE(byKey.activate());
    byKey.prepare();
    byButton.prepare();
    // Taken so that the next check proves the keys changed the figure; two untouched models would
    // also compare equal.
    const model::PointArray before = byKey.model.PicX;
    QTest::keyClick(&byKey.form, c.keys.key(), c.keys.keyboardModifiers());
    QTest::mouseClick(byButton.button(c.button), Qt::LeftButton);
    EXPECT_NE(byKey.model.PicX, before);
    EXPECT_EQ(byKey.model.PicX, byButton.model.PicX);
    EXPECT_EQ(byKey.model.PicY, byButton.model.PicY);
    // The keys and the click must leave the same undo step behind.
    EXPECT_EQ(model::canStepBack(byKey.model), model::canStepBack(byButton.model));
    // For buttons that toggle, the keys must leave the same checked state as the click.
    EXPECT_EQ(byKey.button(c.button)->isChecked(), byButton.button(c.button)->isChecked());
  }
}

TEST_F(KeysWindowTest, ShortcutsOpenTheDialogsAndWindowsOfTheirButtons) {
  Editor e;
  ASSERT_TRUE(e.activate());
  // Neither key opens a modal window here; each asks prompts for a file name, which records the
  // dialog.
  QTest::keyClick(&e.form, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(&e.form, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(prompts.dialogs.size(), 2u);
  // The open dialog lists .fgr pictures first; the save dialog adds "fgr" to a bare name.
  EXPECT_TRUE(prompts.dialogs[0].filter.startsWith(QStringLiteral("Картинка для Vektrona (*.fgr)")));
  EXPECT_EQ(prompts.dialogs[1].defaultSuffix, QStringLiteral("fgr"));

  // Shortcuts reach the active window only, so the editor is made active again before each key.
  ASSERT_TRUE(e.activate());
  EXPECT_EQ(modalOpenedBy([&] { QTest::keyClick(&e.form, Qt::Key_F1); }), QStringLiteral("AboutForm"));
  ASSERT_TRUE(e.activate());
  EXPECT_EQ(modalOpenedBy([&] { QTest::keyClick(&e.form, Qt::Key_U, Qt::ControlModifier); }),
            QStringLiteral("TxComForm"));
  ASSERT_TRUE(e.activate());
  EXPECT_EQ(modalOpenedBy([&] { QTest::keyClick(&e.form, Qt::Key_R, Qt::ControlModifier); }),
            QStringLiteral("TransformForm"));
}

TEST_F(KeysWindowTest, NoShortcutFiresWhileATransferRuns) {
  Editor e;
  ASSERT_TRUE(e.activate());
  e.prepare();
  // A full copy, so that the figure and the undo state can both be compared once the block ends.
  const model::FigureModel before = e.model;
  {
    // The keys below are pressed only while this block lives; the checks after the closing brace
    // run once it is gone.
    ui::TransferInputBlock noInput;
    const QKeyCombination keys[] = {Qt::CTRL | Qt::Key_N,
                                    Qt::CTRL | Qt::Key_Z,
                                    QKeyCombination(Qt::Key_Insert),
                                    QKeyCombination(Qt::Key_Delete),
                                    Qt::CTRL | Qt::Key_O,
                                    Qt::CTRL | Qt::Key_S,
                                    Qt::CTRL | Qt::Key_U,
                                    QKeyCombination(Qt::Key_F1),
                                    Qt::CTRL | Qt::Key_R,
                                    Qt::CTRL | Qt::SHIFT | Qt::Key_L};
    for (const QKeyCombination& k : keys)
      EXPECT_TRUE(modalOpenedBy([&] { QTest::keyClick(&e.form, k.key(), k.keyboardModifiers()); }).isEmpty());
  }
  EXPECT_EQ(e.model.PicX, before.PicX);
  EXPECT_EQ(e.model.PicY, before.PicY);
  EXPECT_EQ(model::canStepBack(e.model), model::canStepBack(before));
  // No open or save dialog was asked for either.
  EXPECT_TRUE(prompts.dialogs.empty());
}

TEST_F(KeysWindowTest, HintsNameTheShortcutAndKeepTheirText) {
  Editor e;
  const struct {
    const char* button;
    const char* hint;
    const char* shown;
  } cases[] = {
      {"SpeedButtonOpenPic", "Открыть файл лазерной картинки для редактирования",
       "Открыть файл лазерной картинки для редактирования (Ctrl+O)"},
      {"SpeedButtonUndo", "вернуть прежнюю картинку", "вернуть прежнюю картинку (Ctrl+Z)"},
      {"SpeedButtonRedo", "вернуть отменённое изменение", "вернуть отменённое изменение (Ctrl+Shift+Z, Ctrl+Y)"},
      {"SpeedButtonInsertPoint", "Вставить точку", "Вставить точку (Ins)"},
      {"SpeedButtonAbout", "О программе", "О программе (F1)"},
      {"SpeedButtonTrace", "Обвести фон", "Обвести фон (Ctrl+Shift+T)"},
      {"SpeedButtonAddPic", "Добавить к фигуре рисунок из файла (.fgr, .ild, .svg)",
       "Добавить к фигуре рисунок из файла (.fgr, .ild, .svg) (Ctrl+Shift+O)"},
      {"SpeedButtonTransform", "Преобразование", "Преобразование (Ctrl+R)"},
      {"SpeedButtonEvenLength", "Равномерно по длине", "Равномерно по длине (Ctrl+Shift+L)"},
      {"SpeedButtonBeam", "Луч: как устройство нарисует фигуру",
       "Луч: как устройство нарисует фигуру (Ctrl+B)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    QToolButton* b = e.button(c.button);
    // The toolTip property keeps the bare hint; the keys are added only where the tip is shown.
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.hint));
    // A tooltip help event at a point inside the button, as a resting mouse would send.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(b, &help);
    // Buttons with two shortcuts show both, joined by a comma, as with redo.
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.shown));
    // Hidden before the next button, so its text is not read from this button's tip.
    QToolTip::hideText();
  }
}

// Every hint that names keys is kept by those keys: the table below checks
// what each does, and no button of the window shows keys it does not list.
TEST_F(KeysWindowTest, EveryHintedShortcutDoesWhatItsHintSays) {
  struct Row {
    const char* button;
    QKeyCombination keys;
    // Run on a fresh editor with a circle and point 11 chosen; true when the
    // keys did what the button's hint says.
    std::function<bool(Editor&)> did;
  };
  // Builds a check that clicks the button in a second prepared editor, then presses the keys in
  // the given one; it passes only if the keys changed X and left X and Y as the click did.
  auto changedLike = [](const char* button, QKeyCombination keys) {
    return [button, keys](Editor& e) {
      Editor byButton;
      byButton.prepare();
      QTest::mouseClick(byButton.button(button), Qt::LeftButton);
      const model::PointArray before = e.model.PicX;
      QTest::keyClick(&e.form, keys.key(), keys.keyboardModifiers());
      return e.model.PicX != before && e.model.PicX == byButton.model.PicX && e.model.PicY == byButton.model.PicY;
    };
  };
  auto opensWindow = [](const char* name, QKeyCombination keys) {
    return [name, keys](Editor& e) {
      // Passes when the keys open a modal window with exactly this object name.
      return modalOpenedBy([&] { QTest::keyClick(&e.form, keys.key(), keys.keyboardModifiers()); }) ==
             QLatin1String(name);
    };
  };
  // Captures this so that the check can read the fixture's prompts; the list is cleared first, so
  // exactly one dialog with the given caption must come from the keys.
  auto opensDialog = [this](const char* caption, QKeyCombination keys) {
    return [this, caption, keys](Editor& e) {
      prompts.dialogs.clear();
      QTest::keyClick(&e.form, keys.key(), keys.keyboardModifiers());
      return prompts.dialogs.size() == 1 && prompts.dialogs[0].caption == QString::fromUtf8(caption);
    };
  };
  // Ctrl+Z first undoes the circle; if it changed nothing, a redo that "restores" the circle would
  // pass without doing anything, so that case fails.
  auto undoThenRedo = [](QKeyCombination keys) {
    return [keys](Editor& e) {
      const model::PointArray circle = e.model.PicX;
      QTest::keyClick(&e.form, Qt::Key_Z, Qt::ControlModifier);
      if (e.model.PicX == circle) return false;
      QTest::keyClick(&e.form, keys.key(), keys.keyboardModifiers());
      return e.model.PicX == circle;
    };
  };
  const Row rows[] = {
      {"SpeedButtonPoints", Qt::CTRL | Qt::Key_N, changedLike("SpeedButtonPoints", Qt::CTRL | Qt::Key_N)},
      {"SpeedButtonOpenPic", Qt::CTRL | Qt::Key_O, opensDialog("Открыть", Qt::CTRL | Qt::Key_O)},
      {"SpeedButtonAddPic", Qt::CTRL | Qt::SHIFT | Qt::Key_O, opensDialog("Добавить", Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
      {"SpeedButtonSavePic", Qt::CTRL | Qt::Key_S, opensDialog("Сохранить как", Qt::CTRL | Qt::Key_S)},
      {"SpeedButtonUndo", Qt::CTRL | Qt::Key_Z,
       [](Editor& e) {
         QTest::keyClick(&e.form, Qt::Key_Z, Qt::ControlModifier);
         // One undo from the prepared circle must give back the figure from before the circle,
         // whose X values are all 127.
         return std::all_of(e.model.PicX.begin(), e.model.PicX.end(), [](std::uint8_t v) { return v == 127; });
       }},
      {"SpeedButtonRedo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, undoThenRedo(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
      {"SpeedButtonRedo", Qt::CTRL | Qt::Key_Y, undoThenRedo(Qt::CTRL | Qt::Key_Y)},
      {"SpeedButtonInsertPoint", QKeyCombination(Qt::Key_Insert),
       changedLike("SpeedButtonInsertPoint", QKeyCombination(Qt::Key_Insert))},
      {"SpeedButtonDeletePoint", QKeyCombination(Qt::Key_Delete),
       changedLike("SpeedButtonDeletePoint", QKeyCombination(Qt::Key_Delete))},
      {"SpeedButtonLink", Qt::CTRL | Qt::Key_U, opensWindow("TxComForm", Qt::CTRL | Qt::Key_U)},
      {"SpeedButtonAbout", QKeyCombination(Qt::Key_F1), opensWindow("AboutForm", QKeyCombination(Qt::Key_F1))},
      {"SpeedButtonText", Qt::CTRL | Qt::Key_T, opensWindow("TextForm", Qt::CTRL | Qt::Key_T)},
      // With no picture to trace it only says so; what it does with one is
      // checked where the pictures are.
      {"SpeedButtonTrace", Qt::CTRL | Qt::SHIFT | Qt::Key_T,
       [this](Editor& e) {
         prompts.messages.clear();
         QTest::keyClick(&e.form, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
         // Exactly one message, titled as the button's hint.
         return prompts.messages.size() == 1 && prompts.messages[0].title == QStringLiteral("Обвести фон");
       }},
      {"SpeedButtonTransform", Qt::CTRL | Qt::Key_R, opensWindow("TransformForm", Qt::CTRL | Qt::Key_R)},
      {"SpeedButtonEvenLength", Qt::CTRL | Qt::SHIFT | Qt::Key_L,
       changedLike("SpeedButtonEvenLength", Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
      // A window of its own beside the editor, not a modal one.
      {"SpeedButtonBeam", Qt::CTRL | Qt::Key_B,
       [](Editor& e) {
         QTest::keyClick(&e.form, Qt::Key_B, Qt::ControlModifier);
         auto* view = e.form.findChild<QWidget*>(QStringLiteral("BeamView"));
         // The beam view must exist as a child of the form, be visible and be a top-level window,
         // while no modal window is open.
         return view && view->isVisible() && view->isWindow() && !QApplication::activeModalWidget();
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(QKeySequence(r.keys).toString().toStdString());
    // A fresh editor for each row, so that no row sees what an earlier one did.
    Editor e;
    ASSERT_TRUE(e.activate());
    e.prepare();
    EXPECT_TRUE(r.did(e));
  }

  // Every key a hint names is in the table.
  Editor e;
  // Every tool button of the form is checked, not only those in the table.
  for (QToolButton* b : e.form.findChildren<QToolButton*>()) {
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
    // Cleared first, so that a button with no tip cannot leave an earlier button's text to be
    // read.
    QToolTip::hideText();
    QApplication::sendEvent(b, &help);
    const QString shown = QToolTip::text();
    QToolTip::hideText();
    // A tip shown as the bare hint, or not ending in ')', names no keys and is skipped.
    if (shown == b->toolTip() || !shown.endsWith(QLatin1Char(')'))) continue;
    // Takes the text after the last '(', so a hint holding its own brackets works: "(.fgr, .ild,
    // .svg) (Ctrl+Shift+O)" gives "Ctrl+Shift+O", and "(Ctrl+Shift+Z, Ctrl+Y)" gives two keys
    // after the split.
    const QString keys = shown.mid(shown.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
    for (const QString& k : keys.split(QStringLiteral(", "))) {
      const bool listed = std::any_of(std::begin(rows), std::end(rows), [&](const Row& r) {
        return QLatin1String(r.button) == b->objectName() &&
               QKeySequence(r.keys).toString(QKeySequence::NativeText) == k;
      });
      EXPECT_TRUE(listed) << b->objectName().toStdString() << " " << k.toStdString();
    }
  }
}

// Keeps the fixture's prompts and adds a temporary folder for the files opened.
class OpenAtStartTest : public KeysWindowTest {
 protected:
  QTemporaryDir dir;
};

TEST_F(OpenAtStartTest, APictureNamedAtStartOpensAsTheOpenCommandOpensIt) {
  QByteArray bytes(2048, char(127));
  // The first 256 bytes run from 0 to 255 and the rest are 127, so a picture opened from this file
  // starts with X equal to 0.
  for (int i = 0; i < 256; ++i) bytes[i] = char(i);
  const QString picture = fakes::writeTestFile(dir, QStringLiteral("star01.fgr"), bytes);
  const QString svg = fakes::writeTestFile(
      dir, QStringLiteral("logo.svg"),
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="5"/></svg>)");
  const struct {
    const char* label;
    QString path;
    int firstX;  // of the figure afterwards
    QString picName;
    const char* message;
    bool unsaved;  // a drawing is no picture file: closing offers to save it
  } cases[] = {
      {"picture file", picture, 0, QStringLiteral("star01"), nullptr, false},
      {"drawing", svg, -1, QStringLiteral("logo"), nullptr, true},
      {"missing file", dir.filePath(QStringLiteral("gone.fgr")), 127, QStringLiteral(" NoName "),
       "Файл не найден !", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    prompts.messages.clear();
    Editor e;
    e.form.OpenAtStart(c.path);
    // A firstX of -1 marks the drawing; its first X is not checked, only that the figure differs
    // from the undo snapshot.
    if (c.firstX >= 0) {
      EXPECT_EQ(e.model.PicX[0], c.firstX);
    } else {
      EXPECT_NE(e.model.PicX, fakes::undoX(e.model));
    }
    EXPECT_EQ(e.model.PicName, c.picName);
    // The open is one step, unless it changed nothing.
    EXPECT_EQ(model::canStepBack(e.model), c.firstX != 127);
    EXPECT_EQ(model::hasUnsavedChanges(e.model), c.unsaved);
    if (c.message) {
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(prompts.messages[0].text, QString::fromUtf8(c.message));
    } else {
      EXPECT_TRUE(prompts.messages.empty());
      // After a good open the title carries the absolute path, even if the path given was written
      // otherwise.
      EXPECT_TRUE(e.form.windowTitle().contains(QFileInfo(c.path).absoluteFilePath()));
    }
  }
}

TEST_F(OpenAtStartTest, ARelativeNameIsTakenFromWhereTheProgramStarted) {
  QByteArray bytes(2048, char(5));
  fakes::writeTestFile(dir, QStringLiteral("near.fgr"), bytes);
  const QString here = QDir::currentPath();
  // The relative name below is then resolved against the temporary folder.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  Editor e;
  e.form.OpenAtStart(QStringLiteral("near.fgr"));
  // The old folder is restored before the checks, so a failed check cannot leave later tests in
  // the temporary folder.
  QDir::setCurrent(here);
  // Every byte of near.fgr is 5, so its first X shows that the file was opened.
  EXPECT_EQ(e.model.PicX[0], 5);
  EXPECT_TRUE(e.form.windowTitle().contains(dir.filePath(QStringLiteral("near.fgr"))));
}

}  // namespace
