// SPDX-License-Identifier: GPL-3.0-or-later
// The view "Луч" beside the editor: how it opens, follows the figure and
// runs its spot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "model/figure_model.h"
#include "model/picture_file.h"
#include "shapes/beam_light.h"
#include "support/controls.h"
#include "ui/base_form.h"
#include "ui/beam_view.h"

using namespace laserpic;
using fakes::control;

namespace {

class BeamViewTest : public ::testing::Test {
 protected:
  model::FigureModel m;
  ui::TBaseForm form{m};

  BeamViewTest() { form.show(); }
  QToolButton* button(const char* name) { return control<QToolButton>(form, name); }
  ui::TBeamView* open() {
    button("SpeedButtonBeam")->click();
    return control<ui::TBeamView>(form, "BeamView");
  }
  static QString readouts(ui::TBeamView* view) { return control<QLabel>(*view, "LabelReadouts")->text(); }
  // The readouts the figure as it now stands gives.
  QString expectedReadouts() const {
    return shapes::beamReadoutLines(shapes::beamReadouts(m.PicX, m.PicY)).join(QLatin1Char('\n'));
  }
  static long long greenOf(const QImage& picture) {
    long long sum = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) sum += qGreen(picture.pixel(x, y));
    return sum;
  }
};

TEST_F(BeamViewTest, TheButtonOpensAWindowThatLeavesTheEditorFree) {
  // In the free room of the tool row, over the hidden button that stays there.
  EXPECT_EQ(button("SpeedButtonBeam")->geometry(), QRect(432, 0, 23, 22));
  EXPECT_EQ(button("SpeedButton15")->geometry(), QRect(432, 0, 23, 22));
  EXPECT_TRUE(button("SpeedButton15")->isHidden());
  ui::TBeamView* view = open();
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->isWindow());
  EXPECT_FALSE(view->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(view->windowTitle(), QStringLiteral("Луч"));
  QTRY_COMPARE(readouts(view), expectedReadouts());
  // The editor takes its clicks meanwhile, and the view shows what they did.
  button("SpeedButtonCucle")->click();
  QTRY_COMPARE(readouts(view), expectedReadouts());
  EXPECT_TRUE(readouts(view).startsWith(QStringLiteral("длина пути: ")));
  EXPECT_FALSE(readouts(view).startsWith(QStringLiteral("длина пути: 0,0")));
  // A second opening shows the same window.
  view->close();
  EXPECT_EQ(open(), view);
  EXPECT_EQ(form.findChildren<ui::TBeamView*>().size(), 1);
}

TEST_F(BeamViewTest, FollowsEveryChangeOfTheFigureWhileOpen) {
  ui::TBeamView* view = open();
  QTRY_VERIFY(!view->picture().isNull());
  const struct {
    const char* label;
    std::function<void()> change;
  } cases[] = {
      {"circle", [&] { button("SpeedButtonCucle")->click(); }},
      {"star", [&] { button("SpeedButtonStars")->click(); }},
      {"undo", [&] { button("SpeedButtonUndo")->click(); }},
      {"redo", [&] { button("SpeedButtonRedo")->click(); }},
      {"point deleted",
       [&] {
         m.State.CurrentPoint = 5;
         button("SpeedButtonDeletePoint")->click();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QImage before = view->picture();
    c.change();
    QTRY_VERIFY(view->picture() != before);
    EXPECT_EQ(readouts(view), expectedReadouts());
  }
  // Closed, it does no work; opened again, it shows the figure as it is.
  view->close();
  button("SpeedButtonLines")->click();
  EXPECT_EQ(open(), view);
  QTRY_COMPARE(readouts(view), expectedReadouts());
}

TEST_F(BeamViewTest, TheRunGoesOnWhileOpenAndStopsWhenClosed) {
  button("SpeedButtonCucle")->click();
  ui::TBeamView* view = open();
  auto* timer = control<QTimer>(*view, "TimerRun");
  auto* point = control<QLabel>(*view, "LabelRunPoint");
  EXPECT_TRUE(timer->isActive());
  control<QDoubleSpinBox>(*view, "SpinLap")->setValue(0.5);
  QTRY_VERIFY(point->text().startsWith(QStringLiteral("точка ")));
  const QString first = point->text();
  QTRY_VERIFY(point->text() != first);  // the spot moves on

  view->close();
  EXPECT_FALSE(timer->isActive());
  open();
  EXPECT_TRUE(timer->isActive());
  control<QCheckBox>(*view, "CheckBoxRun")->setChecked(false);
  EXPECT_FALSE(timer->isActive());
  EXPECT_TRUE(point->text().isEmpty());
  control<QCheckBox>(*view, "CheckBoxRun")->setChecked(true);
  EXPECT_TRUE(timer->isActive());

  // Closing the editor closes the view and its run with it.
  model::rememberFigureAsSaved(m);
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(view->isVisible());
  EXPECT_FALSE(timer->isActive());
}

TEST_F(BeamViewTest, ExposureAndMarksRedrawThePicture) {
  // A line of unit steps, one point shown twice, then steps of 2 down and a
  // long, dim jump back.
  for (int i = 0; i < model::kPointCount; ++i) {
    m.PicX[i] = std::uint8_t(i < 200 ? 20 + i : 220);
    m.PicY[i] = std::uint8_t(i < 200 ? 100 : 100 + 2 * (i - 199));
  }
  m.PicX[100] = m.PicX[99];
  form.FullReturn(1);
  ui::TBeamView* view = open();
  QTRY_COMPARE(readouts(view), expectedReadouts());
  const QImage plain = view->picture();

  control<QSlider>(*view, "SliderExposure")->setValue(10);
  EXPECT_GT(greenOf(view->picture()), greenOf(plain));
  control<QSlider>(*view, "SliderExposure")->setValue(0);
  EXPECT_EQ(view->picture(), plain);

  const struct {
    const char* box;
    QPoint at;  // a pixel of the mark, away from the light
  } marks[] = {
      {"CheckBoxDim", QPoint(2 * 120 + 1, 2 * 156 + 1)},         // halfway along the jump back
      {"CheckBoxBright", QPoint(2 * 119 + 1, 2 * 100 + 1 - 7)},  // the ring round the repeated point
  };
  for (const auto& mark : marks) {
    SCOPED_TRACE(mark.box);
    control<QCheckBox>(*view, mark.box)->setChecked(true);
    const QRgb shown = view->picture().pixel(mark.at);
    EXPECT_GT(qRed(shown), 150) << std::hex << shown;
    control<QCheckBox>(*view, mark.box)->setChecked(false);
    EXPECT_EQ(view->picture(), plain);
  }
}

}  // namespace
