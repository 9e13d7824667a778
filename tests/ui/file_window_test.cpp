// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <optional>

#include "support/controls.h"
#include "support/history.h"
#include "support/scripted_prompts.h"
#include "support/temp_files.h"
#include "ui/base_form.h"
#include "ui/surfaces.h"

using namespace laserpic;
using fakes::control;
using fakes::ScriptedPrompts;

namespace {

// First entry of the picture dialogs' filter list; the tests take the part before the first ";;",
// which is Qt's separator between filter entries.
const QString kFilter = "Картинка для Vektrona (*.fgr)";
// Exact question text for a save over an existing file; the changed-on-disk test uses it to tell
// the plain overwrite question from the changed-file one.
const QString kOverwrite = "Файл с таким именем существует, переписать?";
// Close question text, compared whole, so its leading space is part of what must match.
const QString kSaveChanges = " Записать последние изменения?";

// Gives an empty array when the file cannot be opened, so a missing file never compares equal to
// any expected picture content.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members initialise in declaration order, so mModel exists before mForm is built on it and is
// destroyed after it; each test gets a fresh temporary directory, prompt script, model and form.
class FileWindowTest : public ::testing::Test {
 protected:
  // Returns the path of the file written in the test's temporary directory, which the tests hand
  // to the scripted file dialog.
  QString write(const QString& name, const QByteArray& bytes) {
    return fakes::writeTestFile(mDir, name, bytes);
  }
  // A picture whose point i lies at (i, 255 - i).
  QString diagonal(const QString& name) {
    // A picture file is 2048 bytes: X of point i at byte i, Y at byte 1024 + i, as the open test
    // shows: point 10 reads bytes 10 and 1034, giving (10, 245). The bytes after the first 256 of
    // each half stay 127.
    QByteArray bytes(2048, char(127));
    for (int i = 0; i < 256; ++i) {
      bytes[i] = char(i);
      bytes[1024 + i] = char(255 - i);
    }
    return write(name, bytes);
  }
  // A real mouse click, so the button runs its handlers as it would for a user.
  void click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  QTemporaryDir mDir;
  ScriptedPrompts mPrompts;
  model::FigureModel mModel;
  ui::TBaseForm mForm{mModel};
};

}  // namespace

TEST_F(FileWindowTest, OpenLoadsFigureAndNamesEverything) {
  const QString path = diagonal("star01.fgr");
  // Undo runs first with nothing to undo; the open must still add its own step, checked below.
  mForm.SpeedButtonUndoClick();
  // The scripted open dialog answers with this path.
  mPrompts.fileNames = {path};
  click(control<QToolButton>(mForm, "SpeedButtonOpenPic"));

  ASSERT_EQ(mPrompts.dialogs.size(), 1u);
  EXPECT_EQ(mPrompts.dialogs[0].filter.split(";;").first(), kFilter);  // still the first type
  EXPECT_EQ(mModel.PicX[10], 10);
  EXPECT_EQ(mModel.PicY[10], 245);
  // The undo copy still holds the fresh figure, whose every coordinate is 127.
  EXPECT_EQ(fakes::undoX(mModel)[10], 127);  // one undo brings back the figure before
  EXPECT_TRUE(control<QToolButton>(mForm, "SpeedButtonUndo")->isEnabled());
  // The label wraps the full path as " [path]".
  EXPECT_EQ(mModel.FileLabel, " [" + path + "]");
  EXPECT_TRUE(mForm.windowTitle().contains(path));
  // The name is the file's base name without its suffix: star01.fgr gives "star01".
  EXPECT_EQ(mModel.PicName, "star01");
  EXPECT_TRUE(mPrompts.messages.empty());

  // The next save proposes the opened file.
  click(control<QToolButton>(mForm, "SpeedButtonSavePic"));
  // The second dialog of the test, the save, starts at the file just opened.
  EXPECT_EQ(mPrompts.dialogs.back().initialPath, path);
}

TEST_F(FileWindowTest, CancelledOpenSetsPicNameAndAddsNoStep) {
  // First time: no path was ever chosen.
  click(control<QToolButton>(mForm, "SpeedButtonOpenPic"));
  EXPECT_FALSE(control<QToolButton>(mForm, "SpeedButtonUndo")->isEnabled());
  EXPECT_EQ(mModel.PicName, " NoName ");

  // Later: the name comes from the path chosen the time before.
  const QString path = diagonal("cat.fgr");
  // The first open loads cat.fgr; the empty string makes the second open a cancel.
  mPrompts.fileNames = {path, QString()};
  click(control<QToolButton>(mForm, "SpeedButtonOpenPic"));
  // Undoing the first open leaves undo disabled, so the check after the cancel shows the cancel
  // added no step.
  mForm.SpeedButtonUndoClick();
  // Overwritten so the expectation below proves the cancelled open set the name again from the
  // earlier path.
  mModel.PicName = "x";
  click(control<QToolButton>(mForm, "SpeedButtonOpenPic"));
  EXPECT_EQ(mPrompts.dialogs.back().initialPath, path);
  EXPECT_FALSE(control<QToolButton>(mForm, "SpeedButtonUndo")->isEnabled());
  EXPECT_EQ(mModel.PicName, "cat");
}

TEST_F(FileWindowTest, OpenOfMissingOrShortFileChangesNothing) {
  // 1500 bytes is less than the 2048 a picture needs, so the read runs past the end.
  QByteArray shortBytes(1500, char(3));
  const struct {
    const char* name;
    QString path;
    ui::PromptIcon icon;
    QString text;
    QString picName;
  } cases[] = {
      {"missing", mDir.filePath("gone.fgr"), ui::PromptIcon::Error, "Файл не найден !", " NoName "},
      {"short", write("short.fgr", shortBytes), ui::PromptIcon::Error, "Read beyond end of file", "No-Name-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset each round so the picName column shows whether the failed open renamed the picture: a
    // missing file gives " NoName ", a short file keeps the old name.
    mModel.PicName = "No-Name-";
    const auto fileImage = mModel.FileImage;
    const auto picX = mModel.PicX;
    const QString title = mForm.windowTitle();
    mPrompts.messages.clear();
    mPrompts.fileNames = {c.path};
    click(control<QToolButton>(mForm, "SpeedButtonOpenPic"));
    ASSERT_EQ(mPrompts.messages.size(), 1u);
    EXPECT_EQ(mPrompts.messages[0].icon, c.icon);
    // Only part of the text is required; on failure the whole message is printed.
    EXPECT_TRUE(mPrompts.messages[0].text.contains(c.text)) << mPrompts.messages[0].text.toStdString();
    EXPECT_EQ(mModel.FileImage, fileImage);
    EXPECT_EQ(mModel.PicX, picX);
    EXPECT_EQ(mForm.windowTitle(), title);
    // The label keeps its starting value because no open in this test succeeds.
    EXPECT_EQ(mModel.FileLabel, " [no FileLaser] ");
    EXPECT_EQ(mModel.PicName, c.picName);
  }
}

TEST_F(FileWindowTest, SaveWritesFileAndMarksFigureSaved) {
  const QString path = mDir.filePath("new.fgr");
  mPrompts.fileNames = {path};
  click(control<QToolButton>(mForm, "SpeedButtonSavePic"));

  ASSERT_EQ(mPrompts.dialogs.size(), 1u);
  // With nothing named yet, the save dialog proposes "Pic001".
  EXPECT_EQ(mPrompts.dialogs[0].initialPath, "Pic001");
  EXPECT_EQ(mPrompts.dialogs[0].filter.split(";;").first(), kFilter);  // still the first type
  EXPECT_EQ(mPrompts.dialogs[0].defaultSuffix, "fgr");
  // The file does not exist yet, so no overwrite question is asked.
  EXPECT_TRUE(mPrompts.questions.empty());
  // The fresh figure, all 127, saved in the 2048-byte layout.
  EXPECT_EQ(readAll(path), QByteArray(2048, char(127)));
  EXPECT_FALSE(model::hasUnsavedChanges(mModel));
  EXPECT_EQ(mModel.FileLabel, " [" + path + "]");
  EXPECT_EQ(mModel.PicName, "new");
}

TEST_F(FileWindowTest, CancelledSaveAtStartGivesNoName) {
  click(control<QToolButton>(mForm, "SpeedButtonSavePic"));
  // A cancelled save names the picture the same way a first cancelled open does, and adds no step.
  EXPECT_EQ(mModel.PicName, " NoName ");
  EXPECT_FALSE(control<QToolButton>(mForm, "SpeedButtonUndo")->isEnabled());
}

TEST_F(FileWindowTest, OverwriteQuestion) {
  const QByteArray old(2048, char(9));
  const QString path = write("old.fgr", old);
  // Makes the figure differ from the saved copy, so unsaved changes are reported until a save
  // succeeds.
  mModel.SavedX.fill(0);  // the figure is not the one last saved

  mPrompts.fileNames = {path};
  // Answering No to the overwrite question leaves the file and the saved state untouched.
  mPrompts.answers = {false};
  click(control<QToolButton>(mForm, "SpeedButtonSavePic"));
  ASSERT_EQ(mPrompts.questions.size(), 1u);
  EXPECT_EQ(mPrompts.questions[0].text, kOverwrite);
  EXPECT_EQ(mPrompts.questions[0].icon, ui::PromptIcon::Warning);
  EXPECT_EQ(readAll(path), old);
  EXPECT_TRUE(model::hasUnsavedChanges(mModel));
  EXPECT_EQ(mModel.FileLabel, " [no FileLaser] ");
  // The name comes from the chosen path even though nothing was written, unlike the failed save
  // below.
  EXPECT_EQ(mModel.PicName, "old");  // named whether or not it was saved

  mPrompts.fileNames = {path};
  mPrompts.answers = {true};
  click(control<QToolButton>(mForm, "SpeedButtonSavePic"));
  EXPECT_EQ(readAll(path), QByteArray(2048, char(127)));
  EXPECT_FALSE(model::hasUnsavedChanges(mModel));
}

// Another program wrote the picture file after it was opened or saved here:
// the save asks before writing over it, with No as the default, and No
// saves nothing. Bytes rewritten as they were are no change.
TEST_F(FileWindowTest, ASaveOverAFileChangedOnDiskAsksFirst) {
  const QString kChanged = "Файл изменён другой программой. Записать поверх?";
  const QByteArray theirs(2048, char(9));
  const struct {
    const char* name;
    bool savedHereFirst;  // stamped by a save rather than by the open
    bool otherWrites;
    bool answer;
    QString question;
  } cases[] = {
      {"changed since the open, no", false, true, false, kChanged},
      {"changed since the open, yes", false, true, true, kChanged},
      {"changed since a save here", true, true, false, kChanged},
      {"only saved here since", true, false, true, kOverwrite},
      {"rewritten with the same bytes", false, false, true, kOverwrite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten each round so every case starts from the same file.
    const QString path = diagonal("shared.fgr");
    // A fresh model and form per case, so nothing recorded by one case's open or save reaches the
    // next.
    model::FigureModel m;
    ui::TBaseForm form(m);
    mPrompts.fileNames = {path};
    click(control<QToolButton>(form, "SpeedButtonOpenPic"));
    // ToUndo records a step, the edit makes the figure new, and the Yes answers the overwrite
    // question, so the last write to the file is this save.
    if (c.savedHereFirst) {
      form.ToUndo();
      m.PicX[1] = 100;
      mPrompts.fileNames = {path};
      mPrompts.answers = {true};
      click(control<QToolButton>(form, "SpeedButtonSavePic"));
    }
    // A second edit puts 200 in byte 0 of the figure, which shows below whether the final save
    // wrote.
    form.ToUndo();
    m.PicX[0] = 200;
    // Either the other program's all-9 bytes, or the file's own bytes written back unchanged,
    // which must not count as a change.
    write("shared.fgr", c.otherWrites ? theirs : readAll(path));

    mPrompts.questions.clear();
    mPrompts.fileNames = {path};
    mPrompts.answers = {c.answer};
    click(control<QToolButton>(form, "SpeedButtonSavePic"));
    ASSERT_EQ(mPrompts.questions.size(), 1u);
    EXPECT_EQ(mPrompts.questions[0].text, c.question);
    // Only the changed-on-disk question makes No the default.
    EXPECT_EQ(mPrompts.questions[0].defaultNo, c.question == kChanged);
    // Byte 0 holds 200 exactly when the answer let the save write.
    EXPECT_EQ(readAll(path)[0] == char(200), c.answer);
    EXPECT_EQ(model::hasUnsavedChanges(m), !c.answer);
  }
}

TEST_F(FileWindowTest, FailedSaveShowsErrorAndKeepsPictureUnsaved) {
  mModel.PicName = "before";
  mModel.SavedX.fill(0);  // the figure is not the one last saved
  // The folder does not exist, so writing fails.
  mPrompts.fileNames = {mDir.filePath("no-such-folder/x.fgr")};
  click(control<QToolButton>(mForm, "SpeedButtonSavePic"));
  ASSERT_EQ(mPrompts.messages.size(), 1u);
  EXPECT_EQ(mPrompts.messages[0].icon, ui::PromptIcon::Error);
  // The error names the file that could not be written.
  EXPECT_TRUE(mPrompts.messages[0].text.contains("x.fgr"));
  EXPECT_TRUE(model::hasUnsavedChanges(mModel));
  EXPECT_EQ(mModel.FileLabel, " [no FileLaser] ");
  // A failed save leaves the picture's name as it was.
  EXPECT_EQ(mModel.PicName, "before");
}

TEST_F(FileWindowTest, CloseQuestion) {
  const QString saved = mDir.filePath("closing.fgr");
  const struct {
    const char* name;
    // An empty optional stands for Escape: the question is dismissed with neither Yes nor No.
    std::deque<std::optional<bool>> answers;
    std::deque<QString> fileNames;
    size_t dialogs;
    bool written;
    bool closes;
  } cases[] = {
      {"no", {false}, {}, 0, false, true},
      {"escape", {std::nullopt}, {}, 0, false, false},
      {"yes then cancel", {true}, {QString()}, 1, false, false},
      {"yes then path", {true}, {saved}, 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed first so the written column reflects only this case.
    QFile::remove(saved);
    model::FigureModel m;
    ui::TBaseForm form(m);
    // Differs from the start figure, so closing has something to ask about.
    m.PicX[0] = 1;  // something to lose
    mPrompts.questions.clear();
    mPrompts.dialogs.clear();
    mPrompts.answers = c.answers;
    mPrompts.fileNames = c.fileNames;
    // Shown so that isVisible tells whether close() hid the window.
    form.show();
    // QWidget::close returns whether the window accepted the close.
    EXPECT_EQ(form.close(), c.closes);
    EXPECT_EQ(form.isVisible(), !c.closes);
    ASSERT_EQ(mPrompts.questions.size(), 1u);
    EXPECT_EQ(mPrompts.questions[0].text, kSaveChanges);
    EXPECT_EQ(mPrompts.questions[0].icon, ui::PromptIcon::Warning);
    EXPECT_EQ(mPrompts.dialogs.size(), c.dialogs);
    EXPECT_EQ(QFile::exists(saved), c.written);
    // A fresh model keeps "No-Name-" unless the close saved the file.
    EXPECT_EQ(m.PicName, c.written ? "closing" : "No-Name-");
  }
}

// Closing asks exactly while the figure differs from the one last saved or
// opened, or from the start figure when there is no file: whatever the
// history holds.
TEST_F(FileWindowTest, CloseAsksExactlyWhileTheFigureDiffersFromTheFile) {
  const QString opened = diagonal("opened.fgr");
  const QString saved = mDir.filePath("saved.fgr");
  const struct {
    const char* name;
    const char* script;  // o: open a file, d: drag a point, s: save, u: undo, r: redo, c: click an empty spot
    bool asks;
  } cases[] = {
      {"fresh start", "", false},
      {"a mere open", "o", false},
      {"a click on an empty spot", "c", false},
      {"drag", "d", true},
      {"drag, undo", "du", false},
      {"open, drag", "od", true},
      {"open, drag, undo", "odu", false},
      {"drag, save", "ds", false},
      {"drag, save, undo", "dsu", true},
      {"drag, save, undo, redo", "dsur", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(saved);
    model::FigureModel m;
    ui::TBaseForm form(m);
    form.show();
    // Mouse events are sent through the window, so it must be exposed before the script runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWindow* window = form.windowHandle();
    // Maps a paint-box point to form coordinates, which equal window coordinates because the form
    // is the top-level window.
    const auto onArea = [&](int x, int y) {
      return control<ui::PaintBox>(form, "PaintBoxDraw")->mapTo(&form, QPoint(x, y));
    };
    for (const char* step = c.script; *step; ++step) {
      switch (*step) {
        case 'o':
          mPrompts.fileNames = {opened};
          click(control<QToolButton>(form, "SpeedButtonOpenPic"));
          break;
        case 'd':
          // Presses where point 0 is drawn, at twice its coordinates, then drags it to (300, 200).
          QTest::mousePress(window, Qt::LeftButton, {}, onArea(2 * m.PicX[0], 2 * m.PicY[0]));
          QTest::mouseMove(window, onArea(300, 200));
          QTest::mouseRelease(window, Qt::LeftButton, {}, onArea(300, 200));
          break;
        case 's':
          mPrompts.fileNames = {saved};
          click(control<QToolButton>(form, "SpeedButtonSavePic"));
          break;
        case 'u':
          click(control<QToolButton>(form, "SpeedButtonUndo"));
          break;
        case 'r':
          click(control<QToolButton>(form, "SpeedButtonRedo"));
          break;
        case 'c':
          // The start figure has every point at 127, drawn near (254, 254), so (40, 40) hits no
          // point.
          QTest::mouseClick(window, Qt::LeftButton, {}, onArea(40, 40));
          break;
      }
    }
    ASSERT_TRUE(mPrompts.messages.empty());
    mPrompts.questions.clear();
    // Escape refuses any close question, so close() returns false exactly when it asked.
    mPrompts.answers = {std::nullopt};
    EXPECT_EQ(form.close(), !c.asks);
    EXPECT_EQ(mPrompts.questions.size(), c.asks ? 1u : 0u);
  }
}

// The real question box: Escape and its close button keep the window open.
TEST(CloseQuestionBox, EscapeOrClosingTheBoxKeepsTheWindow) {
  const struct {
    const char* name;
    std::function<void(QWidget*)> dismiss;
  } cases[] = {
      {"Escape", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }},
      {"close", [](QWidget* box) { box->close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::FigureModel m;
    ui::TBaseForm form(m);
    m.PicX[0] = 1;  // something to lose: closing asks
    form.show();
    QString asked;
    // Runs once close() has opened the modal box and entered its event loop; there the box is the
    // active modal widget.
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked = box->text();
        c.dismiss(box);
      }
    });
    EXPECT_FALSE(form.close());
    EXPECT_EQ(asked, kSaveChanges);
    EXPECT_TRUE(form.isVisible());
  }
}

TEST_F(FileWindowTest, CloseAfterSaveAsksNothing) {
  mPrompts.fileNames = {mDir.filePath("a.fgr")};
  click(control<QToolButton>(mForm, "SpeedButtonSavePic"));
  mPrompts.questions.clear();
  // FormClose is called directly, without the window being shown.
  mForm.FormClose();
  EXPECT_TRUE(mPrompts.questions.empty());
}

// Closing over a failed save would lose the changes: the question comes again.
TEST_F(FileWindowTest, CloseAsksAgainWhenTheSaveFails) {
  mModel.PicX[0] = 1;
  // Yes, then the save to a missing folder fails with an error; the question comes again, Yes, and
  // the empty path cancels the second dialog.
  mPrompts.answers = {true, true};
  mPrompts.fileNames = {mDir.filePath("no-such-folder/x.fgr"), QString()};
  mForm.FormClose();
  EXPECT_EQ(mPrompts.questions.size(), 2u);
  EXPECT_EQ(mPrompts.messages.size(), 1u);
  EXPECT_EQ(mPrompts.dialogs.size(), 2u);
}
