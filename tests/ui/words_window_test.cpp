// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

#include "shapes/combine.h"
#include "shapes/figure_files.h"
#include "shapes/text.h"
#include "support/controls.h"
#include "support/history.h"
#include "support/scripted_prompts.h"
#include "support/temp_files.h"
#include "support/user_input.h"
#include "ui/base_form.h"
#include "ui/surfaces.h"
#include "ui/text_form.h"
#include "ui/transfer_input_block.h"

using namespace laserpic;
using fakes::control;

namespace {

// A black disc of radius 80 in the middle of a white 200 x 200 picture.
QByteArray discPicture() {
  QImage image(200, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is encoded.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(100, 100), 80, 80);
  }
  // The picture is encoded as BMP bytes in memory so a test can write it out as a file for the
  // load button to open.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "bmp");
  return bytes;
}

// Each test gets a fresh temporary directory, scripted prompts, model and window. Members are
// built in declaration order, so the model exists before the form that is constructed on it, and
// the form is destroyed first.
class WordsWindowTest : public ::testing::Test {
 protected:
  // The window must be exposed before the tests read button geometry or send clicks to it.
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }

  // Looks a tool button up by object name, records a failure naming it when absent, and returns
  // whatever was found.
  QToolButton* button(const char* name) {
    auto* b = form.findChild<QToolButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }

  // Shortcuts reach the active window only.
  void activate() {
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  // Starts with nothing to undo, so that a command's own step shows.
  void markSaved() {
    model.History.clear();
    form.FullReturn(1);
    ASSERT_FALSE(button("SpeedButtonUndo")->isEnabled());
  }

  void loadDisc() {
    // The queued file name is what the load button's file dialog answers with.
    prompts.fileNames = {fakes::writeTestFile(dir, QStringLiteral("disc.bmp"), discPicture())};
    QTest::mouseClick(button("SpeedButtonLoadPicture"), Qt::LeftButton);
    // The picture decodes while the window's own loop runs.
    const QDeadlineTimer limit(60000);
    while (form.pictureLoading() && !limit.hasExpired()) QTest::qWait(5);
    ASSERT_FALSE(form.pictureLoading());
    // An empty message list means that decoding the file raised no error prompt.
    ASSERT_TRUE(prompts.messages.empty());
  }

  // Runs open, and runs act on the modal window that it brings up; the tests read a false result
  // as no window having opened.
  static bool whenModal(const std::function<void(QWidget*)>& act, const std::function<void()>& open) {
    return fakes::whenModal(act, open);
  }

  // Selecting everything first makes the typed text replace whatever the memo already held, rather
  // than adding to it.
  static void typeAndAccept(QWidget* window, const QString& text) {
    auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("MemoText"));
    memo->selectAll();
    memo->insertPlainText(text);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ButtonOk")), Qt::LeftButton);
  }

  // A square at the field's top right, as the figure to add to.
  void squareFigure() {
    // The square runs from 150, 20 to 230, 100. markSaved comes first and the points are then
    // written straight into the model, so the square becomes the starting figure with no undo step
    // of its own.
    const shapes::FitResult square =
        shapes::fitDrawing({{{{150, 20}, {230, 20}, {230, 100}, {150, 100}}, true}}, shapes::Placement::Keep);
    markSaved();
    model.PicX = square.x;
    model.PicY = square.y;
  }

  // How far the farthest point of another figure lies from this figure's
  // closed path.
  double farthestFrom(const model::PointArray& x, const model::PointArray& y) const {
    // For each given point, takes the shortest distance to any segment of the model's path, where
    // k wraps to 0 to close it, and returns the largest of these. For example, point 190, 10
    // against the edge from 150, 20 to 230, 20 gives t = 0.5, foot 190, 20, distance 10.
    double farthest = 0;
    for (int i = 0; i < model::kPointCount; ++i) {
      double best = 1e18;
      for (int j = 0; j < model::kPointCount; ++j) {
        const int k = (j + 1) % model::kPointCount;
        const QPointF p(x[i], y[i]), a(model.PicX[j], model.PicY[j]), b(model.PicX[k], model.PicY[k]);
        const QPointF ab = b - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        // The projection is clamped to the segment; a segment of zero length falls back to its
        // first end.
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, QLineF(p, a + ab * t).length());
      }
      farthest = std::max(farthest, best);
    }
    return farthest;
  }

  QTemporaryDir dir;
  fakes::ScriptedPrompts prompts;
  model::FigureModel model;
  ui::TBaseForm form{model};
};

// The text and trace buttons sit side by side: 23 pixels wide with one pixel between them, so they
// are 24 apart.
TEST_F(WordsWindowTest, ButtonsSitInTheFreeRoomOfTheToolRow) {
  const struct {
    const char* name;
    QRect place;
    const char* hint;
  } cases[] = {
      {"SpeedButtonText", QRect(600, 0, 23, 22), "Текст"},
      {"SpeedButtonTrace", QRect(624, 0, 23, 22), "Обвести фон"},
      {"SpeedButtonAddPic", QRect(96, 0, 23, 22), "Добавить к фигуре рисунок из файла (.fgr, .ild, .svg)"},
  };
  for (const auto& c : cases) {
    QToolButton* b = button(c.name);
    EXPECT_EQ(b->geometry(), c.place);
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.hint));
    EXPECT_FALSE(b->icon().isNull());
  }
}

TEST_F(WordsWindowTest, TextReplacesTheFigureAfterTheUndoSnapshot) {
  markSaved();
  const model::PointArray before = model.PicX;

  // Cancel leaves everything as it was.
  EXPECT_TRUE(whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); },
                        [&] { QTest::mouseClick(button("SpeedButtonText"), Qt::LeftButton); }));
  EXPECT_EQ(model.PicX, before);
  EXPECT_FALSE(button("SpeedButtonUndo")->isEnabled());

  // Counting full redraws beforehand proves that accepting the text redrew the figure at least
  // once.
  const int redraws = form.fullRedrawCount();
  EXPECT_TRUE(whenModal([](QWidget* w) { typeAndAccept(w, QStringLiteral("O")); },
                        [&] { QTest::mouseClick(button("SpeedButtonText"), Qt::LeftButton); }));
  const shapes::TextFigure expected = shapes::textFigure(QStringLiteral("O"));
  EXPECT_EQ(model.PicX, expected.fit.x);
  EXPECT_EQ(model.PicY, expected.fit.y);
  // The undo snapshot holds the figure as it was before the text replaced it.
  EXPECT_EQ(fakes::undoX(model), before);
  EXPECT_TRUE(button("SpeedButtonUndo")->isEnabled());
  EXPECT_GT(form.fullRedrawCount(), redraws);

  QTest::mouseClick(button("SpeedButtonUndo"), Qt::LeftButton);
  EXPECT_EQ(model.PicX, before);
}

TEST_F(WordsWindowTest, TraceWithoutAPictureOnlySaysSo) {
  markSaved();
  const model::PointArray before = model.PicX;
  // The sample picture that shows before any load is not the user's.
  QTest::mouseClick(button("SpeedButtonPicVisible"), Qt::LeftButton);
  QTest::mouseClick(button("SpeedButtonTrace"), Qt::LeftButton);
  // Exactly one message is shown, matched by a word stem so that any grammatical ending passes.
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("картинк")));
  EXPECT_EQ(model.PicX, before);
  EXPECT_FALSE(button("SpeedButtonUndo")->isEnabled());
}

TEST_F(WordsWindowTest, TraceLandsWhereThePictureIsShown) {
  loadDisc();
  const struct {
    const char* name;
    int sliderX;  // 0: the design bounds
    QPointF centre;
    double rx, ry;
  } cases[] = {
      // Bounds 48, 72, 385 x 433 stretch the disc into an ellipse.
      {"design bounds", 0, {(48 - 8 + 192.5) / 2, (72 - 24 + 216.5) / 2}, 80 * 385 / 400.0, 80 * 433 / 400.0},
      // 250 x 250 at 138, 161.
      {"sized by the slider", 250, {(138 - 8 + 125) / 2.0, (161 - 24 + 125) / 2.0}, 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The slider value stays set for later cases, so the design-bounds case must come first.
    if (c.sliderX) form.findChild<QScrollBar*>(QStringLiteral("ScrollBarRazmX"))->setValue(c.sliderX);
    markSaved();
    const model::PointArray before = model.PicX;
    QTest::mouseClick(button("SpeedButtonTrace"), Qt::LeftButton);
    // The last message is printed only on failure, when the list is not empty.
    ASSERT_TRUE(prompts.messages.empty()) << prompts.messages.back().text.toStdString();
    EXPECT_EQ(fakes::undoX(model), before);
    EXPECT_TRUE(button("SpeedButtonUndo")->isEnabled());
    for (int i = 0; i < model::kPointCount; ++i) {
      // Each point is scaled into the ellipse's own frame, where the ellipse itself lies at
      // distance 1 from the centre.
      const double dx = (model.PicX[i] - c.centre.x()) / c.rx, dy = (model.PicY[i] - c.centre.y()) / c.ry;
      // Within about a unit and a half of the ellipse.
      EXPECT_NEAR(std::hypot(dx, dy), 1.0, 1.5 / std::min(c.rx, c.ry)) << i;
    }
  }
}

TEST_F(WordsWindowTest, ShortcutsDoWhatTheButtonsDoButNotDuringATransfer) {
  loadDisc();
  activate();
  markSaved();

  {
    // While the block lives, Ctrl+T must open no window and Ctrl+Shift+T must leave nothing to
    // undo. Leaving the scope ends the block.
    ui::TransferInputBlock noInput;
    EXPECT_FALSE(whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); },
                           [&] { QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier); }));
    QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(button("SpeedButtonUndo")->isEnabled());
  }

  EXPECT_TRUE(whenModal([](QWidget* w) { typeAndAccept(w, QStringLiteral("O")); },
                        [&] { QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier); }));
  EXPECT_EQ(model.PicX, shapes::textFigure(QStringLiteral("O")).fit.x);

  // Activation is requested again after the text window closes, since only the active window
  // receives the shortcut.
  activate();
  const model::PointArray text = model.PicX;
  QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NE(model.PicX, text);
  // The trace replaced the text, so the text is now what undo would bring back.
  EXPECT_EQ(fakes::undoX(model), text);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(WordsWindowTest, TextAddedToTheFigureIsUndoneAtOnce) {
  squareFigure();
  const model::PointArray beforeX = model.PicX, beforeY = model.PicY;
  const shapes::TextPlacement below{30, std::nullopt};
  // Height 30 and the add box are set before accepting, so the expected figure is built with the
  // same height, 30.
  EXPECT_TRUE(whenModal(
      [](QWidget* w) {
        w->findChild<QSpinBox*>(QStringLiteral("SpinBoxHeight"))->setValue(30);
        w->findChild<QCheckBox*>(QStringLiteral("CheckBoxAdd"))->setChecked(true);
        typeAndAccept(w, QStringLiteral("HI"));
      },
      [&] { QTest::mouseClick(button("SpeedButtonText"), Qt::LeftButton); }));
  const shapes::TextFigure expected =
      shapes::textAddedToFigure(beforeX, beforeY, QStringLiteral("HI"), shapes::kDefaultTextFont, below);
  EXPECT_EQ(model.PicX, expected.fit.x);
  EXPECT_EQ(model.PicY, expected.fit.y);
  // Every point of the old square lies within 2.5 units of the new path, so the square survives
  // inside the combined figure.
  EXPECT_LT(farthestFrom(beforeX, beforeY), 2.5);

  QTest::mouseClick(button("SpeedButtonUndo"), Qt::LeftButton);
  EXPECT_EQ(model.PicX, beforeX);
  EXPECT_EQ(model.PicY, beforeY);
}

// The text window's point is the one the editor's readout names: text put at
// X 60, Y 150 reads "X = 60", "Y = 150" with the mouse on the middle of it.
TEST_F(WordsWindowTest, TextStandsWhereTheReadoutSaysItsPointIs) {
  EXPECT_TRUE(whenModal(
      [](QWidget* w) {
        w->findChild<QSpinBox*>(QStringLiteral("SpinBoxHeight"))->setValue(30);
        w->findChild<QRadioButton*>(QStringLiteral("RadioButtonPoint"))->setChecked(true);
        w->findChild<QSpinBox*>(QStringLiteral("SpinBoxX"))->setValue(60);
        w->findChild<QSpinBox*>(QStringLiteral("SpinBoxY"))->setValue(150);
        typeAndAccept(w, QStringLiteral("HI"));
      },
      [&] { QTest::mouseClick(button("SpeedButtonText"), Qt::LeftButton); }));
  const auto [left, right] = std::minmax_element(model.PicX.begin(), model.PicX.end());
  const auto [top, bottom] = std::minmax_element(model.PicY.begin(), model.PicY.end());
  // The middle of the figure's bounding box, in figure units.
  const QPoint middle((*left + *right + 1) / 2, (*top + *bottom + 1) / 2);
  // The drawing area shows unit x at pixel 2x.
  auto* area = control<ui::PaintBox>(form, "PaintBoxDraw");
  // Doubling turns units into drawing-area pixels, which are then mapped into form coordinates for
  // the window-level mouse move.
  QTest::mouseMove(form.windowHandle(), area->mapTo(&form, middle * 2));
  // The readout updates after the move event is handled, so the comparison retries until it
  // matches.
  QTRY_COMPARE(control<QLabel>(form, "LabelPosX")->text(), QStringLiteral("X = 60"));
  EXPECT_EQ(control<QLabel>(form, "LabelPosY")->text(), QStringLiteral("Y = 150"));
}

TEST_F(WordsWindowTest, AddingAFileKeepsThePictureAndItsName) {
  squareFigure();
  const model::PointArray beforeX = model.PicX, beforeY = model.PicY;
  const QString name = model.PicName;
  const shapes::FitResult disc =
      shapes::fitDrawing({{{{20, 140}, {100, 140}, {100, 220}, {20, 220}}, true}}, shapes::Placement::Keep);
  const QString other = dir.filePath(QStringLiteral("other.fgr"));
  ASSERT_TRUE(shapes::exportFigure(other, disc.x, disc.y, QStringLiteral("other")).ok);

  // Cancelled, and a file that cannot be read: nothing changes.
  prompts.fileNames = {QString(), dir.filePath(QStringLiteral("missing.ild"))};
  QTest::mouseClick(button("SpeedButtonAddPic"), Qt::LeftButton);
  QTest::mouseClick(button("SpeedButtonAddPic"), Qt::LeftButton);
  // Only the missing file produces a message; the cancelled dialog produces none.
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("missing.ild")));
  EXPECT_EQ(model.PicX, beforeX);
  EXPECT_FALSE(button("SpeedButtonUndo")->isEnabled());
  // Both clicks opened a file dialog, and its filter begins with the all-pictures entry.
  ASSERT_EQ(prompts.dialogs.size(), 2u);
  EXPECT_TRUE(prompts.dialogs[0].filter.startsWith(QStringLiteral("Все картинки (*.fgr *.ild *.svg)")));

  prompts.messages.clear();
  activate();
  prompts.fileNames = {other};
  // Ctrl+Shift+O must do what the add-picture button does.
  QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(prompts.messages.empty());
  const shapes::FitResult expected =
      shapes::addToFigure(beforeX, beforeY, shapes::importDrawing(other).drawing);
  EXPECT_EQ(model.PicX, expected.x);
  EXPECT_EQ(model.PicY, expected.y);
  EXPECT_LT(farthestFrom(beforeX, beforeY), 2.5);
  // Both the square and the added file's square lie on the resulting path.
  EXPECT_LT(farthestFrom(disc.x, disc.y), 2.5);
  // Adding a file keeps the figure's name rather than taking the name of the file.
  EXPECT_EQ(model.PicName, name);

  QTest::mouseClick(button("SpeedButtonUndo"), Qt::LeftButton);
  EXPECT_EQ(model.PicX, beforeX);
  EXPECT_EQ(model.PicY, beforeY);
}

// The keys do what the hint says, whatever modifiers they take: Ctrl+Shift+T
// replaces the figure, as a plain click does.
TEST_F(WordsWindowTest, CtrlShiftTReplacesTheFigureWithTheTrace) {
  loadDisc();
  // The trace is made once by click to record its points. squareFigure then clears history and
  // replaces the figure before the shortcut is tried.
  form.findChild<QScrollBar*>(QStringLiteral("ScrollBarRazmX"))->setValue(150);
  QTest::mouseClick(button("SpeedButtonTrace"), Qt::LeftButton);
  const model::PointArray traceX = model.PicX, traceY = model.PicY;
  squareFigure();
  activate();
  QTest::keyClick(&form, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(prompts.messages.empty()) << prompts.messages.back().text.toStdString();
  // The shortcut must give exactly the points the plain click gave, not a trace added to the
  // square.
  EXPECT_EQ(model.PicX, traceX);
  EXPECT_EQ(model.PicY, traceY);
}

TEST_F(WordsWindowTest, ShiftAddsTheTraceToTheFigure) {
  loadDisc();
  form.findChild<QScrollBar*>(QStringLiteral("ScrollBarRazmX"))->setValue(150);
  QTest::mouseClick(button("SpeedButtonTrace"), Qt::LeftButton);
  const model::PointArray traceX = model.PicX, traceY = model.PicY;
  // Shift-click and Alt+Shift+T are the two ways to add the trace. Each starts from a fresh
  // square, and the undo at the end of the loop checks that the square comes back.
  const std::function<void()> ways[] = {
      [&] { QTest::mouseClick(button("SpeedButtonTrace"), Qt::LeftButton, Qt::ShiftModifier); },
      [&] {
        activate();
        QTest::keyClick(&form, Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier);
      },
  };
  for (const auto& add : ways) {
    squareFigure();
    const model::PointArray beforeX = model.PicX, beforeY = model.PicY;
    add();
    ASSERT_TRUE(prompts.messages.empty()) << prompts.messages.back().text.toStdString();
    EXPECT_LT(farthestFrom(beforeX, beforeY), 2.5);
    EXPECT_LT(farthestFrom(traceX, traceY), 2.5);
    QTest::mouseClick(button("SpeedButtonUndo"), Qt::LeftButton);
    EXPECT_EQ(model.PicX, beforeX);
  }
}

}  // namespace
