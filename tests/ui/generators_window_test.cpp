// SPDX-License-Identifier: GPL-3.0-or-later
// The figure group of the editor window, driven like a user would: clicks on
// the buttons and slider steps, with the handler nesting that follows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "generators/generators.h"
#include "support/controls.h"
#include "support/history.h"
#include "support/user_input.h"
#include "ui/base_form.h"

using namespace laserpic;
using fakes::control;

namespace {

// Both point arrays of a figure; the defaulted == lets whole figures be compared in EXPECT_EQ.
struct Figure {
  model::PointArray x, y;
  bool operator==(const Figure&) const = default;
};

// Builds a reference circle on a scratch model; sizes go through uint8_t, so values above 255
// wrap.
Figure circle(int sx, int sy, int option, int mode) {
  model::FigureModel m;
  generators::FigureParams p;
  p.SizeX = static_cast<std::uint8_t>(sx);
  p.SizeY = static_cast<std::uint8_t>(sy);
  p.Option = option;
  p.Mode = mode;
  generators::GreateCucle(m, p);
  return {m.PicX, m.PicY};
}

// The figure GreateBegin builds on a scratch model; one undo after a frame build brings it back.
Figure frame() {
  model::FigureModel m;
  generators::GreateBegin(m);
  return {m.PicX, m.PicY};
}

class GeneratorWindow : public ::testing::Test {
 protected:
  // Shown at once, so the visible buttons can take real mouse clicks.
  GeneratorWindow() : form(model) { form.show(); }

  Figure figure() const { return {model.PicX, model.PicY}; }
  // What one undo would bring back.
  Figure undoCopy() const { return {fakes::undoX(model), fakes::undoY(model)}; }
  // Full redraws since the last mark(), read by the tests as the number of builds.
  int builds() const { return form.fullRedrawCount() - mRedrawsAtMark; }
  void mark() { mRedrawsAtMark = form.fullRedrawCount(); }

  // A user's click, also on the hidden buttons: QAbstractButton::click takes
  // the same path as a mouse click (toggle, then `clicked`).
  static void click(QToolButton* b) {
    // Hidden buttons cannot receive a mouse click, so click() is used for them.
    if (b->isVisible()) {
      QTest::mouseClick(b, Qt::LeftButton);
    } else {
      b->click();
    }
  }
  // One click on the slider's left arrow, as the user would make it.
  static void stepDown(QScrollBar* s) { fakes::clickArrow(s, QStyle::SC_ScrollBarSubLine); }

  model::FigureModel model;
  ui::TBaseForm form;

 private:
  int mRedrawsAtMark = 0;
};

// ---- The toolkit behaviour the handlers rely on ----

TEST_F(GeneratorWindow, SliderRunsItsHandlerOnlyWhenThePositionChanges) {
  control<QLabel>(form, "LabelStatus")->setText("busy");
  // The slider already sits at 200, so setValue emits nothing and the status keeps "busy".
  control<QScrollBar>(form, "ScrollBarGorzFigura")->setValue(200);  // already there
  EXPECT_EQ(control<QLabel>(form, "LabelStatus")->text(), "busy");

  // The range ends at 250, so 300 becomes 250: the value changes, the handler runs, the label
  // shows 250 and the status is blanked.
  control<QScrollBar>(form, "ScrollBarGorzFigura")->setValue(300);  // clamped to the range
  EXPECT_EQ(control<QScrollBar>(form, "ScrollBarGorzFigura")->value(), 250);
  EXPECT_EQ(control<QLabel>(form, "LabelSizeX")->text(), "250");
  EXPECT_EQ(control<QLabel>(form, "LabelStatus")->text(), " ");
}

TEST_F(GeneratorWindow, ButtonPressedFromCodeRunsNoHandler) {
  click(control<QToolButton>(form, "SpeedButtonCucle"));
  mark();
  // setChecked toggles the button without emitting clicked, so the kind stays Circle and nothing
  // is rebuilt.
  control<QToolButton>(form, "SpeedButtonOffMade")->setChecked(true);
  EXPECT_EQ(model.State.FigureKind, model::Generator::Circle);
  control<QToolButton>(form, "SpeedButton128")->setChecked(true);
  EXPECT_EQ(builds(), 0);
}

TEST_F(GeneratorWindow, ClickOnTheButtonAlreadyDownBuildsAgain) {
  click(control<QToolButton>(form, "SpeedButtonCucle"));
  model.PicX[0] = 5;  // an edit made after the build
  mark();
  // The button stays down in its group, yet the click rebuilds: the edit is replaced by the
  // circle's 133, and the undo copy keeps the edited 5.
  click(control<QToolButton>(form, "SpeedButtonCucle"));
  EXPECT_TRUE(control<QToolButton>(form, "SpeedButtonCucle")->isChecked());
  EXPECT_EQ(builds(), 1);
  EXPECT_EQ(model.PicX[0], 133);
  EXPECT_EQ(fakes::undoX(model)[0], 5);
}

// ---- Figure buttons ----

TEST_F(GeneratorWindow, FigureButtonsBuildTheirFigure) {
  const struct {
    const char* name;
    const char* button;
    model::Generator kind;
    // The point at index must sit at (x, y) after a click with the default slider settings.
    int index, x, y;
  } rows[] = {
      {"frame", "SpeedButtonFigura", model::Generator::Frame, 191, 254, 254},
      {"circle", "SpeedButtonCucle", model::Generator::Circle, 58, 227, 127},
      {"line", "SpeedButtonLines", model::Generator::LineHorizontal, 10, 10, 200},
      {"vertical", "SpeedButtonLinesVert", model::Generator::LineVertical, 10, 200, 10},
      {"centre", "SpeedButtonPoints", model::Generator::Centre, 0, 127, 127},
      {"star", "SpeedButtonStars", model::Generator::Star, 127, 222, 128},
      {"polygon", "SpeedButtonTreug", model::Generator::Polygon, 0, 127, 227},
  };
  for (const auto& r : rows) {
    QToolButton* b = control<QToolButton>(form, r.button);
    click(b);
    EXPECT_TRUE(b->isChecked()) << r.name;
    EXPECT_FALSE(control<QToolButton>(form, "SpeedButtonOffMade")->isChecked()) << r.name;
    EXPECT_EQ(model.State.FigureKind, r.kind) << r.name;
    EXPECT_EQ(model.PicX[r.index], r.x) << r.name;
    EXPECT_EQ(model.PicY[r.index], r.y) << r.name;
    EXPECT_EQ(control<QLabel>(form, "LabelStatus")->text(), " ") << r.name;
  }
}

TEST_F(GeneratorWindow, PolygonButtonFoldsItsOutline) {
  click(control<QToolButton>(form, "SpeedButtonTreug"));
  // The polygon button sets mode 4 and option 1 itself.
  EXPECT_EQ(control<QScrollBar>(form, "ScrollBarMode")->value(), 4);
  EXPECT_EQ(control<QScrollBar>(form, "ScrollBarOption")->value(), 1);
  EXPECT_EQ(model.State.CornerFlag, 0);
  // Point 64 repeats point 63, point 255 returns to point 0 in X, and point 191 repeats point 63
  // in Y.
  EXPECT_EQ(model.PicX[64], model.PicX[63]);
  EXPECT_EQ(model.PicY[64], model.PicY[63]);
  EXPECT_EQ(model.PicX[255], model.PicX[0]);
  EXPECT_EQ(model.PicY[191], model.PicY[63]);

  // The next figure is not folded.
  click(control<QToolButton>(form, "SpeedButtonLines"));
  // A line after the polygon ends at 255, so the repeats above were the polygon's own.
  EXPECT_EQ(model.PicX[255], 255);
}

TEST_F(GeneratorWindow, OffButtonChangesOnlyTheKind) {
  click(control<QToolButton>(form, "SpeedButtonCucle"));
  model.PicX[3] = 1;
  control<QLabel>(form, "LabelStatus")->setText("kept");
  const Figure before = figure();
  const Figure undo = undoCopy();
  mark();
  click(control<QToolButton>(form, "SpeedButtonOffMade"));
  EXPECT_EQ(model.State.FigureKind, model::Generator::None);
  EXPECT_TRUE(control<QToolButton>(form, "SpeedButtonOffMade")->isChecked());
  EXPECT_FALSE(control<QToolButton>(form, "SpeedButtonCucle")->isChecked());
  EXPECT_EQ(figure(), before);
  // The off button records no undo step; the old undo copy stays.
  EXPECT_EQ(undoCopy(), undo);
  EXPECT_EQ(control<QLabel>(form, "LabelStatus")->text(), "kept");
  EXPECT_EQ(builds(), 0);
}

// A button that moves the option slider first rebuilds the circle still
// selected; all of it is one click, which one undo takes back.
TEST_F(GeneratorWindow, LineButtonAfterTheCircleIsUndoneInOneStep) {
  const struct {
    const char* name;
    const char* button;
    int option;
  } rows[] = {{"horizontal", "SpeedButtonLines", 243}, {"vertical", "SpeedButtonLinesVert", 12}};
  for (const auto& r : rows) {
    click(control<QToolButton>(form, "SpeedButtonCucle"));
    ASSERT_EQ(control<QScrollBar>(form, "ScrollBarOption")->value(), 1);
    mark();
    click(control<QToolButton>(form, r.button));
    EXPECT_EQ(control<QLabel>(form, "LabelOption")->text(), QString::number(r.option)) << r.name;
    // Two builds: the circle, rebuilt as the option moves, and then the line.
    EXPECT_EQ(builds(), 2) << r.name;
    // Both builds form one step: its undo copy is the circle from before the click.
    EXPECT_EQ(undoCopy(), circle(200, 200, 1, 1)) << r.name;
    click(control<QToolButton>(form, "SpeedButtonUndo"));
    EXPECT_EQ(figure(), circle(200, 200, 1, 1)) << r.name;
  }
}

TEST_F(GeneratorWindow, CircleButtonWithOptionAndModeAlreadyOneBuildsOnce) {
  click(control<QToolButton>(form, "SpeedButtonFigura"));
  // Option and mode are set before mark(), so the builds these moves cause are not counted.
  control<QScrollBar>(form, "ScrollBarOption")->setValue(1);
  control<QScrollBar>(form, "ScrollBarMode")->setValue(1);
  mark();
  click(control<QToolButton>(form, "SpeedButtonCucle"));
  // With option and mode already at 1 the circle button moves no slider, so only its own build
  // runs.
  EXPECT_EQ(builds(), 1);
  EXPECT_EQ(undoCopy(), frame());
  EXPECT_EQ(figure(), circle(200, 200, 1, 1));
}

// ---- Sliders ----

TEST_F(GeneratorWindow, SizeCoupling) {
  const struct {
    bool coupled;
    const char* labelY;
    int vertical, builds;
  } rows[] = {{true, "199", 199, 2}, {false, "200", 200, 1}};
  for (const auto& r : rows) {
    model::FigureModel m;
    ui::TBaseForm w(m);
    QTest::mouseClick(control<QToolButton>(w, "SpeedButtonCucle"), Qt::LeftButton);
    control<QCheckBox>(w, "CheckBoxSizeTogeze")->setChecked(r.coupled);
    const int before = w.fullRedrawCount();
    stepDown(control<QScrollBar>(w, "ScrollBarGorzFigura"));
    EXPECT_EQ(control<QLabel>(w, "LabelSizeX")->text(), "199") << r.coupled;
    EXPECT_EQ(control<QLabel>(w, "LabelSizeY")->text(), r.labelY) << r.coupled;
    EXPECT_EQ(control<QScrollBar>(w, "ScrollBarVertFigura")->value(), r.vertical) << r.coupled;
    EXPECT_EQ(w.fullRedrawCount() - before, r.builds) << r.coupled;
    const Figure built{m.PicX, m.PicY};
    EXPECT_EQ(built, circle(199, r.vertical, 1, 1)) << r.coupled;
    // Coupled or not, the click is one step.
    w.SpeedButtonUndoClick();
    EXPECT_EQ((Figure{m.PicX, m.PicY}), circle(200, 200, 1, 1)) << r.coupled;
  }
}

TEST_F(GeneratorWindow, YSliderAloneMovesTheLinesOnlyThroughCoupling) {
  click(control<QToolButton>(form, "SpeedButtonLines"));
  control<QCheckBox>(form, "CheckBoxSizeTogeze")->setChecked(false);
  // Uncoupled, Y steps from 200 to 199 and the horizontal line stays at 200.
  stepDown(control<QScrollBar>(form, "ScrollBarVertFigura"));
  EXPECT_EQ(model.PicY[0], 200);
  control<QCheckBox>(form, "CheckBoxSizeTogeze")->setChecked(true);
  // Coupled, Y steps from 199 to 198 and drags X from 200 to 198, and the line moves to 198.
  stepDown(control<QScrollBar>(form, "ScrollBarVertFigura"));
  EXPECT_EQ(control<QScrollBar>(form, "ScrollBarGorzFigura")->value(), 198);
  EXPECT_EQ(model.PicY[0], 198);
}

// With no generator selected every slider only blanks the status; the figure
// stays, nothing is redrawn, and no undo step is left.
TEST_F(GeneratorWindow, SliderWithoutGeneratorChangesNothing) {
  const struct {
    const char* name;
    const char* slider;
    const char* label;
  } rows[] = {
      {"size X", "ScrollBarGorzFigura", "LabelSizeX"},  {"size Y", "ScrollBarVertFigura", "LabelSizeY"},
      {"option", "ScrollBarOption", "LabelOption"},     {"mode", "ScrollBarMode", "LabelMode"},
      {"inner size", "ScrollBarSizeIn", "LabelSizeIn"},
  };
  for (const auto& r : rows) {
    model.PicX[5] = 9;
    // History is cleared each round so the undo button reflects only this round's step.
    model.History.clear();
    control<QLabel>(form, "LabelStatus")->setText("LabelStatus");
    const Figure before = figure();
    mark();
    QScrollBar* s = control<QScrollBar>(form, r.slider);
    stepDown(s);
    EXPECT_EQ(control<QLabel>(form, r.label)->text(), QString::number(s->value())) << r.name;
    EXPECT_EQ(figure(), before) << r.name;
    EXPECT_FALSE(control<QToolButton>(form, "SpeedButtonUndo")->isEnabled()) << r.name;
    EXPECT_EQ(control<QLabel>(form, "LabelStatus")->text(), " ") << r.name;
    EXPECT_EQ(builds(), 0) << r.name;
  }
  // The coupled size sliders moved together.
  EXPECT_EQ(control<QScrollBar>(form, "ScrollBarGorzFigura")->value(), 198);
  EXPECT_EQ(control<QLabel>(form, "LabelSizeY")->text(), "198");
}

// ---- Second half (hidden group) ----

TEST_F(GeneratorWindow, SecondHalfButtonsWithoutGenerator) {
  model.PicX[0] = 40;
  const Figure before = figure();
  mark();
  click(control<QToolButton>(form, "SpeedButtonMirrGor"));
  click(control<QToolButton>(form, "SpeedButtonmirrVert"));
  EXPECT_EQ(builds(), 0);
  // Without a generator the mirror buttons change nothing, so no undo step is recorded.
  EXPECT_FALSE(model::canStepBack(model));  // nothing changed: no step
  click(control<QToolButton>(form, "SpeedButton128"));
  EXPECT_TRUE(control<QToolButton>(form, "SpeedButton128")->isChecked());
  // The one redraw that follows the half button.
  EXPECT_EQ(builds(), 1);       // the redraw after FigureGreate
  EXPECT_EQ(figure(), before);  // the second half waits for the next build
}

TEST_F(GeneratorWindow, HalfModeCircleWithMirrors) {
  click(control<QToolButton>(form, "SpeedButtonCucle"));
  mark();
  click(control<QToolButton>(form, "SpeedButton128"));
  // Two redraws: the rebuilt circle and the redraw that follows.
  EXPECT_EQ(builds(), 2);  // the build and the extra redraw
  // The second half runs back over the first: point 255 repeats point 0, and point 128 repeats
  // point 127.
  EXPECT_EQ(model.PicX[255], model.PicX[0]);
  EXPECT_EQ(model.PicY[128], model.PicY[127]);
  const auto first = generators::Sinus(2, 200, 200);
  EXPECT_EQ(model.PicX[0], first.SinCoord);

  click(control<QToolButton>(form, "SpeedButtonMirrGor"));
  // The X mirror turns the second half's X into 255 minus the first half's, point by point.
  EXPECT_EQ(model.PicX[255], 255 - model.PicX[0]);
  EXPECT_EQ(model.PicY[255], model.PicY[0]);
  click(control<QToolButton>(form, "SpeedButtonmirrVert"));
  EXPECT_EQ(model.PicY[255], 255 - model.PicY[0]);

  // Each toggle flips on its own.
  click(control<QToolButton>(form, "SpeedButtonMirrGor"));
  EXPECT_FALSE(control<QToolButton>(form, "SpeedButtonMirrGor")->isChecked());
  EXPECT_TRUE(control<QToolButton>(form, "SpeedButtonmirrVert")->isChecked());
  EXPECT_EQ(model.PicX[255], model.PicX[0]);
}

}  // namespace
