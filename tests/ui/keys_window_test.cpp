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
  ui::ProgramWindows windows{model};
  ui::TBaseForm& form = windows.BaseForm;

  Editor() { form.show(); }
  QToolButton* button(const char* name) { return control<QToolButton>(form, name); }
  // Shortcuts reach the active window only.
  bool activate() {
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    return QTest::qWaitForWindowActive(&form);
  }
  // A circle with point 11 chosen: every command below changes something.
  void prepare() {
    button("SpeedButtonCucle")->click();
    model.State.CurrentPoint = 10;
  }
};

// Runs `open` and closes the modal window it opens; tells which one opened.
QString modalOpenedBy(const std::function<void()>& open) {
  QString name;
  QTimer::singleShot(0, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      name = w->objectName();
      w->close();
    }
  });
  open();
  QApplication::processEvents();
  return name;
}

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
    Editor byKey, byButton;
    ASSERT_TRUE(byKey.activate());
    byKey.prepare();
    byButton.prepare();
    const model::PointArray before = byKey.model.PicX;
    QTest::keyClick(&byKey.form, c.keys.key(), c.keys.keyboardModifiers());
    QTest::mouseClick(byButton.button(c.button), Qt::LeftButton);
    EXPECT_NE(byKey.model.PicX, before);
    EXPECT_EQ(byKey.model.PicX, byButton.model.PicX);
    EXPECT_EQ(byKey.model.PicY, byButton.model.PicY);
    EXPECT_EQ(byKey.model.Modified, byButton.model.Modified);
    EXPECT_EQ(byKey.button(c.button)->isChecked(), byButton.button(c.button)->isChecked());
  }
}

TEST_F(KeysWindowTest, ShortcutsOpenTheDialogsAndWindowsOfTheirButtons) {
  Editor e;
  ASSERT_TRUE(e.activate());
  QTest::keyClick(&e.form, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(&e.form, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(prompts.dialogs.size(), 2u);
  EXPECT_TRUE(prompts.dialogs[0].filter.startsWith(QStringLiteral("Картинка для Vektrona (*.fgr)")));
  EXPECT_EQ(prompts.dialogs[1].defaultSuffix, QStringLiteral("fgr"));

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
  const model::FigureModel before = e.model;
  {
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
  EXPECT_EQ(e.model.Modified, before.Modified);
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
      {"SpeedButtonInsertPoint", "Вставить точку", "Вставить точку (Ins)"},
      {"SpeedButtonAbout", "О программе", "О программе (F1)"},
      {"SpeedButtonTrace", "Обвести фон", "Обвести фон (Ctrl+Shift+T)"},
      {"SpeedButtonAddPic", "Добавить к фигуре рисунок из файла (.fgr, .ild, .svg)",
       "Добавить к фигуре рисунок из файла (.fgr, .ild, .svg) (Ctrl+Shift+O)"},
      {"SpeedButtonTransform", "Преобразование", "Преобразование (Ctrl+R)"},
      {"SpeedButtonEvenLength", "Равномерно по длине", "Равномерно по длине (Ctrl+Shift+L)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    QToolButton* b = e.button(c.button);
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.hint));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(b, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.shown));
    QToolTip::hideText();
  }
}

class OpenAtStartTest : public KeysWindowTest {
 protected:
  QTemporaryDir dir;
};

TEST_F(OpenAtStartTest, APictureNamedAtStartOpensAsTheOpenCommandOpensIt) {
  QByteArray bytes(2048, char(127));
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
  } cases[] = {
      {"picture file", picture, 0, QStringLiteral("star01"), nullptr},
      {"drawing", svg, -1, QStringLiteral("logo"), nullptr},
      {"missing file", dir.filePath(QStringLiteral("gone.fgr")), 127, QStringLiteral(" NoName "),
       "Файл не найден !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    prompts.messages.clear();
    Editor e;
    e.form.OpenAtStart(c.path);
    if (c.firstX >= 0) {
      EXPECT_EQ(e.model.PicX[0], c.firstX);
    } else {
      EXPECT_NE(e.model.PicX, e.model.UndoX);
    }
    EXPECT_EQ(e.model.PicName, c.picName);
    EXPECT_TRUE(e.model.Modified);  // the open command's undo snapshot
    if (c.message) {
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(prompts.messages[0].text, QString::fromUtf8(c.message));
    } else {
      EXPECT_TRUE(prompts.messages.empty());
      EXPECT_TRUE(e.form.windowTitle().contains(QFileInfo(c.path).absoluteFilePath()));
    }
  }
}

TEST_F(OpenAtStartTest, ARelativeNameIsTakenFromWhereTheProgramStarted) {
  QByteArray bytes(2048, char(5));
  fakes::writeTestFile(dir, QStringLiteral("near.fgr"), bytes);
  const QString here = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  Editor e;
  e.form.OpenAtStart(QStringLiteral("near.fgr"));
  QDir::setCurrent(here);
  EXPECT_EQ(e.model.PicX[0], 5);
  EXPECT_TRUE(e.form.windowTitle().contains(dir.filePath(QStringLiteral("near.fgr"))));
}

}  // namespace
