// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include "model/figure_model.h"
#include "shapes/beam_light.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;
class QTimer;

namespace laserpic::ui {

// The drawing of the view: the long exposure with its marks, and over it the
// running beam, of which only the part around the spot is repainted.
class BeamCanvas : public QWidget {
 public:
  explicit BeamCanvas(QWidget* parent);
  // The picture stays the view's; the canvas paints it as it then is.
  void setPicture(const QImage* picture);
  // Where the running spot is, in pixels, and which way it goes; an empty
  // direction keeps the last one.
  void setSpot(QPointF at, QPointF heading);
  void hideSpot();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect spotRect() const;
  const QImage* mPicture = nullptr;
  QPointF mSpot;
  QPointF mHeading{1, 0};
  bool mSpotShown = false;
};

// The window "Луч": the figure as the device lights it. Not modal; it
// follows the editor's figure while it is open, and its run stops when it is
// closed. It keeps no settings between runs.
class TBeamView : public QWidget {
  Q_OBJECT

 public:
  TBeamView(const model::FigureModel& figure, QWidget* parent);

  // Looks at the figure again; a change is drawn at the next turn of the
  // event loop, so a burst of changes is drawn once.
  void followFigure();
  // The picture shown under the running spot.
  const QImage& picture() const { return mPicture; }

  static constexpr int kCanvasSize = 512;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void createControls();
  void redraw();      // the figure changed
  void recompose();   // the exposure or the marks changed
  void runChanged();  // the run's switch or its lap
  void tick();
  double phaseNow() const;
  double exposure() const;

  const model::FigureModel& mFigure;
  model::PointArray mX{}, mY{};
  bool mDrawn = false;
  shapes::BeamExposure mExposure;
  shapes::BeamReadouts mReadouts;
  QImage mPicture;
  int mShownPoint = -1;

  // The run: its phase when the clock last started.
  QElapsedTimer mClock;
  double mPhaseAtStart = 0;

  BeamCanvas* Canvas = nullptr;
  QSlider* SliderExposure = nullptr;
  QLabel* LabelExposure = nullptr;
  QCheckBox* CheckBoxRun = nullptr;
  QDoubleSpinBox* SpinLap = nullptr;
  QLabel* LabelRunPoint = nullptr;
  QCheckBox* CheckBoxDim = nullptr;
  QCheckBox* CheckBoxBright = nullptr;
  QLabel* LabelReadouts = nullptr;
  QTimer* TimerRun = nullptr;
  QTimer* mRedraw = nullptr;
};

}  // namespace laserpic::ui
