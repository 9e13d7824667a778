// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "support/controls.h"
#include "ui/base_form.h"
#include "ui/program_windows.h"
#include "ui/surfaces.h"

using namespace laserpic;
using fakes::control;

namespace {

// The colours read back from pixels: yellow and lime marks, the black preview field and the grey
// grid.
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kLime = qRgb(0, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrey = qRgb(128, 128, 128);

// Each test gets a fresh model and an editor built over it; the model is declared first, so it
// exists before the form uses it.
class BaseFormTest : public ::testing::Test {
 protected:
  model::FigureModel m;
  ui::TBaseForm form{m};

  // What a person sees at a window pixel, everything stacked.
  QRgb windowPixel(int x, int y) { return form.grab(QRect(x, y, 1, 1)).toImage().pixel(0, 0); }
  // Reads the drawing area's own image without anything stacked under it, so its empty parts have
  // zero alpha.
  QRgb drawPixel(int x, int y) { return form.drawAreaImage().pixel(x, y); }
  QRgb previewPixel(int x, int y) { return form.previewImage().pixel(x, y); }

  // Selects a colour by the data stored with it, so the combo box's change handler runs just as it
  // does for a user's choice.
  void chooseColor(const QColor& color) {
    control<QComboBox>(form, "ColorBoxShapeView")
        ->setCurrentIndex(control<QComboBox>(form, "ColorBoxShapeView")->findData(color));
  }
};

}  // namespace

TEST_F(BaseFormTest, StartState) {
  // Every point starts at 127 on both axes, with nothing recorded in LastX or LastY.
  for (int i = 0; i < model::kPointCount; ++i) {
    ASSERT_EQ(m.PicX[i], 127);
    ASSERT_EQ(m.PicY[i], 127);
    ASSERT_EQ(m.LastX[i], 0);
    ASSERT_EQ(m.LastY[i], 0);
  }
  for (auto b : m.FileImage) ASSERT_EQ(b, 127);
  EXPECT_EQ(m.State.CurrentPoint, 500);
  EXPECT_EQ(m.State.CapturedPoint, 1000);
  // The start figure is where the history begins: nothing to undo or redo.
  EXPECT_FALSE(control<QToolButton>(form, "SpeedButtonUndo")->isEnabled());
  EXPECT_FALSE(control<QToolButton>(form, "SpeedButtonRedo")->isEnabled());
  EXPECT_EQ(m.PicName, QString("No-Name-"));
  EXPECT_EQ(form.windowTitle(), QString(" Редактор картинок для лазера  [no FileLaser]  [no Picture] "));
}

TEST_F(BaseFormTest, StartSceneAsSeenInTheWindow) {
  // Drawing area at (8, 24): all marks on pixel (254, 254), the yellow one on top.
  EXPECT_EQ(windowPixel(8 + 254, 24 + 254), kYellow);
  EXPECT_EQ(windowPixel(8 + 250, 24 + 257), kYellow);
  // Preview at (544, 32): one lime spot on the black field.
  EXPECT_EQ(windowPixel(544 + 127, 32 + 127), kLime);
  EXPECT_EQ(windowPixel(544 + 20, 32 + 200), kBlack);
  // The drawing area has no background of its own.
  EXPECT_EQ(qAlpha(drawPixel(100, 100)), 0);
}

TEST_F(BaseFormTest, UndoRestoresPointsOnlyAndDisablesAtTheStart) {
  // ToUndo records the start points; the edit and full redraw that follow are what undo must take
  // back.
  form.ToUndo();
  m.PicX[3] = 10;
  form.FullReturn(1);
  control<QToolButton>(form, "SpeedButtonUndo")->click();
  // Undo puts PicX[3] back to 127 and leaves nothing more to undo, so Undo is disabled and Redo
  // enabled.
  EXPECT_EQ(m.PicX[3], 127);
  EXPECT_FALSE(control<QToolButton>(form, "SpeedButtonUndo")->isEnabled());
  EXPECT_TRUE(control<QToolButton>(form, "SpeedButtonRedo")->isEnabled());
  EXPECT_EQ(m.LastX[3], 0);  // undo leaves the change tracking alone

  m.PicX[3] = 20;  // a click on the disabled button does nothing
  QTest::mouseClick(control<QToolButton>(form, "SpeedButtonUndo"), Qt::LeftButton);
  EXPECT_EQ(m.PicX[3], 20);
}

TEST_F(BaseFormTest, FullRedrawCountsOnlyModeOne) {
  const int before = form.fullRedrawCount();
  // Mode 0 redraws without adding to the counter.
  form.FullReturn(0);
  EXPECT_EQ(form.fullRedrawCount(), before);
  form.FullReturn(1);
  EXPECT_EQ(form.fullRedrawCount(), before + 1);
}

TEST_F(BaseFormTest, GridFollowsTheWebButton) {
  // Pixel (100, 16) of the drawing area is grey only while the grid is on.
  EXPECT_NE(drawPixel(100, 16), kGrey);
  control<QToolButton>(form, "SpeedButtonWeb")->click();
  EXPECT_EQ(drawPixel(100, 16), kGrey);
  control<QToolButton>(form, "SpeedButtonWeb")->click();
  EXPECT_NE(drawPixel(100, 16), kGrey);
}

TEST_F(BaseFormTest, ToolsPanelFollowsItsToggleWithoutRedraw) {
  const int before = form.fullRedrawCount();
  EXPECT_TRUE(control<QGroupBox>(form, "GroupBoxTools")->isHidden());
  // The panel shows and hides with the button, while the redraw counter stays where it was.
  control<QToolButton>(form, "SpeedButtonTools")->click();
  EXPECT_FALSE(control<QGroupBox>(form, "GroupBoxTools")->isHidden());
  control<QToolButton>(form, "SpeedButtonTools")->click();
  EXPECT_TRUE(control<QGroupBox>(form, "GroupBoxTools")->isHidden());
  EXPECT_EQ(form.fullRedrawCount(), before);
}

TEST_F(BaseFormTest, PreviewFieldColourRefusesLime) {
  const struct {
    QColor chosen;
    QColor field;
  } cases[] = {
      {QColor(0, 0, 128), QColor(0, 0, 128)},
      {QColor(0, 255, 0), QColor(0, 0, 0)},
      {QColor(255, 251, 240), QColor(255, 251, 240)},
  };
  // Lime, the colour of the preview's points, is refused as the field colour and black is used
  // instead; any other colour is taken as chosen.
  for (const auto& c : cases) {
    chooseColor(c.chosen);
    EXPECT_EQ(control<ui::ShapeBox>(form, "ShapeView")->fillColor(), c.field)
        << c.chosen.name().toStdString();
    // Window pixel (564, 232) lies in the field, away from the points, so it shows the field
    // colour.
    EXPECT_EQ(windowPixel(544 + 20, 32 + 200), c.field.rgb());
  }
}

TEST_F(BaseFormTest, ColourListIsInRussian) {
  // Any Latin letter in any entry fails the test, so every colour name must be in Russian.
  const QRegularExpression latin("[A-Za-z]");
  for (int i = 0; i < control<QComboBox>(form, "ColorBoxShapeView")->count(); ++i)
    EXPECT_FALSE(control<QComboBox>(form, "ColorBoxShapeView")->itemText(i).contains(latin)) << i;
  EXPECT_EQ(control<QComboBox>(form, "ColorBoxShapeView")->currentText(), QString("Чёрный"));
}

TEST_F(BaseFormTest, HalfToggleLimitsTheDrawingAreaOnly) {
  // Point i gets x = i, so point 200 lies in the right half of the 256-step range.
  for (int i = 0; i < model::kPointCount; ++i) m.PicX[i] = static_cast<std::uint8_t>(i);
  control<QToolButton>(form, "SpeedButton128")->setChecked(true);
  form.FullReturn(1);
  // In the drawing area, x = 200 maps to 2 × 200 = 400 and y = 127 to row 253. Zero alpha there
  // means the point was left out.
  EXPECT_EQ(qAlpha(drawPixel(2 * 200, 2 * 127 - 1)), 0);  // point 200 not drawn
  // The preview ignores the half button.
  EXPECT_EQ(previewPixel(200, 127), kLime);               // but previewed
}

TEST_F(BaseFormTest, HotColourShowsAtTheNextRedraw) {
  // Point 1 is moved and the hot colour box is ticked. The next full redraw must then bring yellow
  // into the preview.
  m.PicX[1] = 20;
  control<QCheckBox>(form, "CheckBoxHotCol")->setChecked(true);
  form.FullReturn(1);
  EXPECT_EQ(previewPixel(60, 127), kYellow);
}

// Every button of the tool row, as the running window has it: its hint, and
// whether it shows. A button the table does not know fails too.
TEST_F(BaseFormTest, EveryToolButtonHasItsHint) {
  const struct {
    const char* name;
    const char* hint;
    bool shown;
  } rows[] = {
      {"SpeedButtonLoadPicture", "Вставить картинку-подложку для обрисовки", true},
      {"SpeedButtonOpenPic", "Открыть файл лазерной картинки для редактирования", true},
      {"SpeedButtonSavePic", "Сохранить файл лазерной картинки", true},
      {"SpeedButtonLink", "Загрузить картинку лазера в автономное устройство", true},
      {"SpeedButtonUstProgram", "Установить запрограммированную лазерную картинку", false},
      {"SpeedButtonAddPic", "Добавить к фигуре рисунок из файла (.fgr, .ild, .svg)", true},
      {"SpeedButtonUndo", "вернуть прежнюю картинку", true},
      {"SpeedButtonInsertPoint", "Вставить точку", true},
      {"SpeedButtonDeletePoint", "Удалить точку", true},
      {"SpeedButton16", "Вставить картинку из буфера в текущую сцену", false},
      {"SpeedButton15", "Копировать картинку в буфер", false},
      {"SpeedButtonRedo", "вернуть отменённое изменение", true},
      {"SpeedButtonBeam", "Луч: как устройство нарисует фигуру", true},
      {"SpeedButtonPicVisible", "включить - выключить  картинку", true},
      {"SpeedButtonWeb", "включить - выключить  сетку", true},
      {"SpeedButtonDirect", "Выбирает направление захвата точки", true},
      {"SpeedButtonRotatePoints", "Сместить начальную точку по контуру", true},
      {"SpeedButtonNormalPoints", "Нормализация расстояний между точками", true},
      {"SpeedButtonNormaliz", "Пересчитать точки", false},
      {"SpeedButtonText", "Текст", true},
      {"SpeedButtonTrace", "Обвести фон", true},
      {"SpeedButtonTransform", "Преобразование", true},
      {"SpeedButtonEvenLength", "Равномерно по длине", true},
      {"SpeedButtonTools", "Дополнительные Опции ", true},
      {"SpeedButtonAbout", "О программе", true},
  };
  // Counts only the form's direct children at y = 0, the tool row; buttons anywhere else are
  // skipped.
  int inRow = 0;
  for (QToolButton* b : form.findChildren<QToolButton*>()) {
    if (b->parentWidget() != &form || b->y() != 0) continue;
    ++inRow;
    const std::string name = b->objectName().toStdString();
    const auto* row = std::find_if(std::begin(rows), std::end(rows),
                                   [&](const auto& r) { return name == r.name; });
    // An unknown button fails at once. Together with the count check at the end, the row and the
    // table must match name for name.
    ASSERT_NE(row, std::end(rows)) << "a tool button the table does not know: " << name;
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(row->hint)) << name;
    // isVisibleTo judges against the form, so the check works without showing the window.
    EXPECT_EQ(b->isVisibleTo(&form), row->shown) << name;
  }
  EXPECT_EQ(inRow, int(std::size(rows)));  // none of the table is missing from the row
}

TEST_F(BaseFormTest, WorkAreaStandsWhereTheDesignPutsIt) {
  EXPECT_TRUE(control<QGroupBox>(form, "GroupBox1")->isHidden());
  EXPECT_EQ(control<ui::PaintBox>(form, "PaintBoxDraw")->geometry(), QRect(8, 24, 512, 512));
  EXPECT_EQ(control<ui::PaintBox>(form, "PaintBoxView")->geometry(), QRect(544, 32, 256, 256));
  EXPECT_EQ(control<QGroupBox>(form, "GroupBoxMade")->geometry(), QRect(544, 299, 257, 238));
}

// The other windows are made when their button first asks for one, open
// modally over the editor, and are kept: the second opening shows the same
// window with the port chosen in it before.
TEST(ProgramWindows, ToolButtonsOpenTheOtherWindowsModally) {
  // ProgramWindows holds the editor as BaseForm and makes the other windows on request.
  model::FigureModel m;
  ui::ProgramWindows windows(m);
  windows.BaseForm.show();
  EXPECT_TRUE(windows.BaseForm.findChildren<QDialog*>().isEmpty()) << "made before first use";
  const struct {
    const char* button;
    std::function<QDialog*()> window;
    const char* kept;  // a choice the window must still show at its second opening
  } cases[] = {
      {"SpeedButtonAbout", [&] { return &windows.AboutForm(); }, nullptr},
      {"SpeedButtonLink", [&] { return &windows.TxComForm(); }, "RadioGroupTx0"},
      {"SpeedButtonUstProgram", [&] { return &windows.ProgForm(); }, "RadioGroupTx0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Each button is clicked twice, and the modal widget seen at each opening is recorded.
    QWidget* opened[2] = {};
    for (QWidget*& seen : opened) {
      // Queued before the click, this runs inside the dialog's own event loop once that loop
      // starts, so the active modal widget it finds is the dialog just opened.
      QTimer::singleShot(0, [&] {
        seen = QApplication::activeModalWidget();
        if (c.kept && seen) {
          QRadioButton* choice = control<QRadioButton>(*seen, c.kept);
          // At the first opening the port choice is clicked. At the second it must still be
          // checked, which proves the window was kept.
          if (&seen == &opened[0])
            choice->click();
          else
            EXPECT_TRUE(choice->isChecked());
        }
        // Rejecting every visible dialog ends its modal loop, so the click returns and the next
        // opening can begin.
        for (QDialog* d : windows.BaseForm.findChildren<QDialog*>())
          if (d->isVisible()) d->reject();
      });
      control<QToolButton>(windows.BaseForm, c.button)->click();
    }
    ASSERT_NE(opened[0], nullptr);
    // Both openings show the same widget, and it is the one the accessor returns.
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(c.window(), opened[0]);
    EXPECT_TRUE(opened[0]->isHidden());
  }
  // After the three cases exactly three dialogs exist, one per button.
  EXPECT_EQ(windows.BaseForm.findChildren<QDialog*>().size(), 3);
}
