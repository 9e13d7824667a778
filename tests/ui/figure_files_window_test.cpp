// SPDX-License-Identifier: GPL-3.0-or-later
// Opening ILDA and SVG files in the editor, and saving as ILDA.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "shapes/ilda.h"
#include "support/controls.h"
#include "support/scoped_environment.h"
#include "support/scripted_prompts.h"
#include "support/temp_files.h"
#include "ui/background_fit.h"
#include "ui/base_form.h"

using namespace laserpic;
using fakes::ScriptedPrompts;

namespace {

const QString kPicture = "Картинка для Vektrona (*.fgr)";
const QString kIlda = "ILDA (*.ild)";

class FigureFilesWindowTest : public ::testing::Test {
 protected:
  FigureFilesWindowTest() {
    // The figure before any open: a line down, so that a change shows.
    for (int i = 0; i < 256; ++i) {
      mModel.PicX[i] = 40;
      mModel.PicY[i] = std::uint8_t(i);
    }
  }

  QString write(const QString& name, const QByteArray& bytes) {
    return fakes::writeTestFile(mDir, name, bytes);
  }
  QToolButton* button(const char* name) { return fakes::control<QToolButton>(mForm, name); }
  void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
  bool modified() { return model::hasUnsavedChanges(mModel); }

  // An ILDA file of a figure with points on a diagonal.
  QString diagonalIlda(const QString& name) {
    for (int i = 0; i < 256; ++i) {
      mDiagonalX[i] = std::uint8_t(i);
      mDiagonalY[i] = std::uint8_t(255 - i);
    }
    return write(name, shapes::ilda::writeFigure(mDiagonalX, mDiagonalY, "diag"));
  }
  QString squareSvg(const QString& name) {
    return write(name,
                 "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                 "<rect x='1' y='1' width='8' height='8' fill='none' stroke='black'/></svg>");
  }

  QTemporaryDir mDir;
  ScriptedPrompts mPrompts;
  model::FigureModel mModel;
  ui::TBaseForm mForm{mModel};
  model::PointArray mDiagonalX{}, mDiagonalY{};
};

TEST_F(FigureFilesWindowTest, DialogsOfferEveryTypeWithThePictureFileFirst) {
  click("SpeedButtonOpenPic");
  click("SpeedButtonSavePic");
  ASSERT_EQ(mPrompts.dialogs.size(), 2u);
  EXPECT_EQ(mPrompts.dialogs[0].filter.split(";;"),
            (QStringList{kPicture, kIlda, "SVG (*.svg)", "Все картинки (*.fgr *.ild *.svg)"}));
  EXPECT_EQ(mPrompts.dialogs[1].filter.split(";;"), (QStringList{kPicture, kIlda}));
  EXPECT_EQ(mPrompts.dialogs[1].defaultSuffix, "fgr");
}

TEST_F(FigureFilesWindowTest, ImportWorksLikeOpeningAPicture) {
  const struct {
    const char* name;
    QString path;
    QString picName;
  } cases[] = {
      {"ILDA", diagonalIlda("diag.ild"), "diag"},
      {"SVG", squareSvg("Square.SVG"), "Square"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const model::PointArray beforeX = mModel.PicX, beforeY = mModel.PicY;
    const auto fileImage = mModel.FileImage;
    mPrompts.fileNames = {c.path};
    click("SpeedButtonOpenPic");

    EXPECT_TRUE(mPrompts.messages.empty()) << mPrompts.messageTexts().join('\n').toStdString();
    EXPECT_NE(mModel.PicX, beforeX);
    EXPECT_TRUE(modified());
    EXPECT_EQ(mModel.FileLabel, " [" + c.path + "]");
    EXPECT_TRUE(mForm.windowTitle().contains(c.path));
    EXPECT_EQ(mModel.PicName, c.picName);
    EXPECT_EQ(mModel.FileImage, fileImage);  // the spare stretches stay for the next save

    // The next save proposes a picture file beside the source.
    mPrompts.fileNames = {QString()};
    click("SpeedButtonSavePic");
    EXPECT_EQ(mPrompts.dialogs.back().initialPath, mDir.filePath(c.picName + ".fgr"));

    // Undo brings back the figure from before the open.
    mForm.SpeedButtonUndoClick();
    EXPECT_EQ(mModel.PicX, beforeX);
    EXPECT_EQ(mModel.PicY, beforeY);
  }
  // Our own ILDA frame comes in point for point.
  mPrompts.fileNames = {mDir.filePath("diag.ild")};
  click("SpeedButtonOpenPic");
  EXPECT_EQ(mModel.PicX, mDiagonalX);
  EXPECT_EQ(mModel.PicY, mDiagonalY);
  // The SVG square was fitted into the field.
  mPrompts.fileNames = {mDir.filePath("Square.SVG")};
  click("SpeedButtonOpenPic");
  EXPECT_EQ(*std::min_element(mModel.PicX.begin(), mModel.PicX.end()), 2);
  EXPECT_EQ(*std::max_element(mModel.PicY.begin(), mModel.PicY.end()), 253);
}

TEST_F(FigureFilesWindowTest, FailedImportShowsWhyAndChangesNothing) {
  const QString paths[] = {
      write("bad.ild", "not an ILDA file"),
      write("broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect"),
      write("empty.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"),
      mDir.filePath("missing.ild"),
  };
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    const model::PointArray beforeX = mModel.PicX;
    const QString title = mForm.windowTitle();
    mPrompts.messages.clear();
    mPrompts.fileNames = {path};
    click("SpeedButtonOpenPic");
    ASSERT_EQ(mPrompts.messages.size(), 1u);
    EXPECT_EQ(mPrompts.messages[0].icon, ui::PromptIcon::Error);
    EXPECT_TRUE(mPrompts.messages[0].text.startsWith(path + ": ")) << mPrompts.messages[0].text.toStdString();
    EXPECT_EQ(mModel.PicX, beforeX);
    EXPECT_EQ(mForm.windowTitle(), title);
    EXPECT_EQ(mModel.PicName, "No-Name-");
  }
}

// SVG is read in the helper: a reader that crashes on a document costs a
// message, never the picture being edited.
TEST_F(FigureFilesWindowTest, SvgReaderThatCrashesLeavesTheEditorAsItWas) {
  const QString crashing = write("crashing.sh", "#!/bin/sh\nkill -SEGV $$\n");
  QFile::setPermissions(crashing, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  fakes::ScopedEnvironment helper("LASERPIC_DECODER", crashing.toLocal8Bit());
  const model::PointArray beforeX = mModel.PicX;
  mPrompts.fileNames = {squareSvg("square.svg")};
  click("SpeedButtonOpenPic");
  ASSERT_EQ(mPrompts.messages.size(), 1u);
  EXPECT_TRUE(mPrompts.messages[0].text.contains(QStringLiteral("аварийно завершилась")))
      << mPrompts.messages[0].text.toStdString();
  EXPECT_EQ(mModel.PicX, beforeX);
  EXPECT_EQ(mModel.PicName, "No-Name-");
}

// A slow fit runs beside the window: it paints, the cursor waits, and a
// click made meanwhile is dropped rather than applied to the new figure.
TEST_F(FigureFilesWindowTest, ClicksDuringASlowFitAreDropped) {
  // The fit lasts until the window has been seen to live through it: five
  // ticks of the event loop with the click made in the first.
  std::atomic<bool> release = false;
  const shapes::Fitter original = ui::fitter();
  ui::fitter() = [&original, &release](const shapes::Drawing& drawing, shapes::Placement placement) {
    for (int waited = 0; !release && waited < 60000; waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return original(drawing, placement);
  };
  mPrompts.fileNames = {squareSvg("square.svg")};
  mForm.show();
  int ticks = 0;
  bool waitCursor = false;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!QGuiApplication::overrideCursor()) return;
    // The circle button would replace the figure if the click counted.
    if (++ticks == 1) click("SpeedButtonCucle");
    waitCursor = waitCursor || QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    if (ticks >= 5) release = true;
  });
  ticker.start(20);
  click("SpeedButtonOpenPic");
  ticker.stop();
  ui::fitter() = original;

  EXPECT_TRUE(mPrompts.messages.empty()) << mPrompts.messageTexts().join('\n').toStdString();
  EXPECT_GE(ticks, 5);
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // The fitted square, not a circle.
  EXPECT_EQ(*std::min_element(mModel.PicX.begin(), mModel.PicX.end()), 2);
  EXPECT_EQ(*std::max_element(mModel.PicX.begin(), mModel.PicX.end()), 253);
  EXPECT_EQ(mModel.PicName, "square");
}

// A drawing far too long for 256 points still opens, with a warning that
// names the file.
TEST_F(FigureFilesWindowTest, TooComplexDrawingOpensWithAWarning) {
  QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 300 300'>";
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 15; ++j)
      svg += QStringLiteral("<circle cx='%1' cy='%2' r='8' fill='black'/>")
                 .arg(10 + 20 * i)
                 .arg(10 + 20 * j)
                 .toUtf8();
  svg += "</svg>";
  const QString path = write("dots.svg", svg);
  const model::PointArray beforeX = mModel.PicX;
  mPrompts.fileNames = {path};
  click("SpeedButtonOpenPic");
  ASSERT_EQ(mPrompts.messages.size(), 1u);
  EXPECT_EQ(mPrompts.messages[0].icon, ui::PromptIcon::Warning);
  EXPECT_TRUE(mPrompts.messages[0].text.startsWith(path + ": ")) << mPrompts.messages[0].text.toStdString();
  EXPECT_TRUE(mPrompts.messages[0].text.contains(QStringLiteral("слишком сложен для 256 точек")));
  EXPECT_NE(mModel.PicX, beforeX);
}

TEST_F(FigureFilesWindowTest, SavingAsIldaExportsAndLeavesThePictureUnsaved) {
  const QString target = mDir.filePath("line.ild");
  mPrompts.fileNames = {target};
  click("SpeedButtonSavePic");

  EXPECT_TRUE(mPrompts.messages.empty()) << mPrompts.messageTexts().join('\n').toStdString();
  const shapes::ilda::FrameResult frame = shapes::ilda::readFrame(fakes::readTestFile(target), 1);
  ASSERT_TRUE(frame.ok) << frame.error.toStdString();
  EXPECT_TRUE(frame.exact);
  EXPECT_EQ(frame.x, mModel.PicX);
  EXPECT_EQ(frame.y, mModel.PicY);
  // Not a picture file: still modified, the title keeps its file, and the
  // close question still offers to save.
  EXPECT_TRUE(modified());
  EXPECT_EQ(mModel.FileLabel, " [no FileLaser] ");
  EXPECT_EQ(mModel.PicName, "line");  // as after any save command
  mPrompts.answers = {false};
  mForm.FormClose();
  ASSERT_FALSE(mPrompts.questions.empty());
  EXPECT_EQ(mPrompts.questions.back().text, " Записать последние изменения?");

  // Over an existing file the question comes first; No keeps it.
  const QByteArray old = fakes::readTestFile(target);
  mModel.PicX[0] = 200;
  mPrompts.fileNames = {target};
  mPrompts.answers = {false};
  click("SpeedButtonSavePic");
  EXPECT_EQ(mPrompts.questions.back().text, "Файл с таким именем существует, переписать?");
  EXPECT_EQ(fakes::readTestFile(target), old);
}

TEST_F(FigureFilesWindowTest, FailedExportAndSvgTargetChangeNothing) {
  const QString existing = write("drawing.svg", "<svg/>");
  const struct {
    QString path;
    const char* text;
  } cases[] = {
      {mDir.filePath("no/such/folder/x.ild"), "x.ild"},
      {existing, "В SVG картинка не записывается"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    mModel.PicName = "before";
    mPrompts.messages.clear();
    mPrompts.fileNames = {c.path};
    click("SpeedButtonSavePic");
    ASSERT_EQ(mPrompts.messages.size(), 1u);
    EXPECT_TRUE(mPrompts.messages[0].text.contains(QString::fromUtf8(c.text)))
        << mPrompts.messages[0].text.toStdString();
    EXPECT_TRUE(modified());
    EXPECT_EQ(mModel.PicName, "before");
  }
  EXPECT_EQ(fakes::readTestFile(existing), "<svg/>");
}

// The Qt save dialog: a name typed without an extension gets the one of the
// type chosen, and a proposed .ild starts the dialog on the ILDA type.
TEST(QtSaveDialog, ExtensionFollowsTheChosenType) {
  QTemporaryDir dir;
  const struct {
    QString initial;
    int chooseType;  // -1: leave the type as the dialog starts
    QString expectedType;
    QString typed;
    QString expected;
  } cases[] = {
      {dir.filePath("Pic001"), -1, kPicture, "star", "star.fgr"},
      {dir.filePath("Pic001"), 1, kIlda, "star", "star.ild"},
      {dir.filePath("old.ild"), -1, kIlda, "next", "next.ild"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QString shownType;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      if (c.chooseType >= 0) {
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(c.chooseType);
        // What the combo box says when the user picks a type.
        emit types->activated(c.chooseType);
        emit types->textActivated(types->itemText(c.chooseType));
      }
      shownType = dialog->selectedNameFilter();
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
      QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    const QString chosen =
        ui::prompts().saveFileName(nullptr, "Сохранить как", c.initial, kPicture + ";;" + kIlda, "fgr");
    EXPECT_EQ(shownType, c.expectedType);
    EXPECT_EQ(QFileInfo(chosen).fileName(), c.expected);
  }
}

}  // namespace
