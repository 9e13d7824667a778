// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "shapes/outline_text.h"
#include "ui/surfaces.h"
#include "ui/text_form.h"

using namespace laserpic;

namespace {

// One text form per test; the helpers find its controls by object name, so a renamed control fails
// at the lookup with that name reported.
class TextFormTest : public ::testing::Test {
 protected:
  // Outline fonts as the editor's start-up sets them up.
  static void SetUpTestSuite() { shapes::useOutlineFontsInProcess(); }
  // Each test starts with the form shown, which the OK and Cancel test relies on when it checks
  // that closing hides it.
  void SetUp() override { form.show(); }

  template <typename T>
  T* control(const char* name) {
    // findChild searches all descendants; a missing control is reported by its name and the caller
    // gets null.
    T* c = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  // Replaces the text as typing or pasting would (key events cannot carry
  // every character).
  void type(const QString& text) {
    auto* memo = control<QPlainTextEdit>("MemoText");
    // Selecting everything first makes the insertion replace the old text rather than add to it.
    memo->selectAll();
    // An empty text is typed as a Delete key press on the whole selection.
    if (text.isEmpty())
      QTest::keyClick(memo, Qt::Key_Delete);
    else
      memo->insertPlainText(text);
  }

  QString message() { return control<QLabel>("LabelMessage")->text(); }
  bool okEnabled() { return control<QPushButton>("ButtonOk")->isEnabled(); }

  // Lime pixels the preview shows.
  int previewInk() {
    // grab renders the preview widget to an image; only exact pure lime pixels are counted, so
    // blended edge shades add nothing.
    const QImage shot = control<ui::PaintBox>("PaintBoxPreview")->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ink += shot.pixelColor(x, y) == QColor(0, 255, 0);
    return ink;
  }

  ui::TTextForm form;
};

TEST_F(TextFormTest, PreviewFollowsTheTextAndTheFont) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Текст"));
  EXPECT_FALSE(okEnabled());
  EXPECT_TRUE(message().isEmpty());
  EXPECT_EQ(previewInk(), 0);

  type(QStringLiteral("Laser"));
  // Stops the test here when no figure is made, since the fit values read below would mean
  // nothing.
  ASSERT_TRUE(form.figure().ok);
  EXPECT_TRUE(okEnabled());
  EXPECT_GT(previewInk(), 200);
  // The default font's x coordinates, kept to show that picking another font changes the figure.
  const auto stroked = form.figure().fit.x;

  auto* fonts = control<QComboBox>("ComboBoxFont");
  EXPECT_EQ(form.fontName(), shapes::kDefaultTextFont);
  // The font is found by its item data, not by the text the combo box shows.
  fonts->setCurrentIndex(fonts->findData(QStringLiteral("DejaVu Sans")));
  EXPECT_EQ(form.fontName(), QStringLiteral("DejaVu Sans"));
  ASSERT_TRUE(form.figure().ok);
  EXPECT_NE(form.figure().fit.x, stroked);
  // The figure is the one the text functions make.
  EXPECT_EQ(form.figure().fit.x,
            shapes::textFigure(QStringLiteral("Laser"), QStringLiteral("DejaVu Sans")).fit.x);
}

// Each case replaces the whole text and checks whether OK is enabled and, when given, a fragment
// the message must contain; a character the font lacks is named but still lets the other letters
// form a figure.
TEST_F(TextFormTest, ProblemsAreShownAndOnlyAFigureCanBeTaken) {
  const struct {
    const char* text;
    bool ok;
    const char* shown;  // part of the message; empty for none
  } cases[] = {
      {"A☺", true, "«☺» (U+263A)"},
      {"☺", false, "«☺» (U+263A)"},
      {"   ", false, "пуст"},
      {"Съешь же ещё этих мягких\nфранцузских булок", true, "грубо"},
      {"O", true, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    type(QString::fromUtf8(c.text));
    EXPECT_EQ(okEnabled(), c.ok);
    // An empty fragment means the message must be blank.
    if (*c.shown)
      EXPECT_TRUE(message().contains(QString::fromUtf8(c.shown))) << message().toStdString();
    else
      EXPECT_TRUE(message().isEmpty()) << message().toStdString();
  }
}

TEST_F(TextFormTest, HeightPlaceAndAddingMakeTheFigure) {
  type(QStringLiteral("HI"));
  auto* height = control<QSpinBox>("SpinBoxHeight");
  auto* atPoint = control<QRadioButton>("RadioButtonPoint");
  auto* x = control<QSpinBox>("SpinBoxX");
  auto* y = control<QSpinBox>("SpinBoxY");
  // As today until asked otherwise: the text fills the field.
  EXPECT_EQ(height->value(), 0);
  // A height of 0 reads as words rather than a number and means the text fills the field.
  EXPECT_EQ(height->text(), QStringLiteral("во всё поле"));
  EXPECT_TRUE(control<QRadioButton>("RadioButtonFieldCentre")->isChecked());
  EXPECT_FALSE(x->isEnabled());
  EXPECT_EQ(form.figure().fit.x, shapes::textFigure(QStringLiteral("HI")).fit.x);

  height->setValue(30);
  EXPECT_EQ(form.figure().fit.x,
            shapes::textFigure(QStringLiteral("HI"), shapes::kDefaultTextFont, {30, std::nullopt}).fit.x);
  atPoint->setChecked(true);
  EXPECT_TRUE(x->isEnabled());
  x->setValue(60);
  y->setValue(200);
  // Y as the readout counts it, upward: people's 200 is the field's 55.
  const shapes::TextPlacement placed{30, QPointF(60, 55)};
  EXPECT_EQ(form.figure().fit.x,
            shapes::textFigure(QStringLiteral("HI"), shapes::kDefaultTextFont, placed).fit.x);
  EXPECT_EQ(form.figure().fit.y,
            shapes::textFigure(QStringLiteral("HI"), shapes::kDefaultTextFont, placed).fit.y);

  // Added, the figure (and so the preview) holds the editor's figure too.
  const shapes::FitResult square =
      shapes::fitDrawing({{{{120, 20}, {220, 20}, {220, 120}, {120, 120}}, true}}, shapes::Placement::Keep);
  // Giving the figure to add to changes nothing until the adding box is ticked, as the next check
  // shows.
  form.setFigureToAddTo(square.x, square.y);
  EXPECT_EQ(form.figure().fit.x,
            shapes::textFigure(QStringLiteral("HI"), shapes::kDefaultTextFont, placed).fit.x);
  const int alone = previewInk();
  // Once ticked, the figure equals the text added to the square, and the preview shows more lime
  // than the text alone.
  control<QCheckBox>("CheckBoxAdd")->setChecked(true);
  const shapes::TextFigure both =
      shapes::textAddedToFigure(square.x, square.y, QStringLiteral("HI"), shapes::kDefaultTextFont, placed);
  ASSERT_TRUE(form.figure().ok);
  EXPECT_EQ(form.figure().fit.x, both.fit.x);
  EXPECT_EQ(form.figure().fit.y, both.fit.y);
  EXPECT_GT(previewInk(), alone);
}

TEST_F(TextFormTest, OkAndCancelCloseTheWindow) {
  type(QStringLiteral("O"));
  QTest::mouseClick(control<QPushButton>("ButtonOk"), Qt::LeftButton);
  // OK both accepts and hides the dialog.
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(form.isHidden());
  // Shown again so that Cancel can be clicked on a visible form.
  form.show();
  QTest::mouseClick(control<QPushButton>("ButtonCancel"), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  // The text stays for the next time.
  EXPECT_EQ(control<QPlainTextEdit>("MemoText")->toPlainText(), QStringLiteral("O"));
}

}  // namespace
