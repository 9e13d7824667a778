// SPDX-License-Identifier: GPL-3.0-or-later
// Figure buttons, generator sliders, second-half mirroring and folding.
//
// Buttons are wired to `clicked` (never `toggled`) so that pressing a button
// from code runs nothing, and sliders to `valueChanged`, which fires for every
// change of position from the user or from code but not for the same value.
// The nested rebuilds that follow from that are intended.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include "base_form.h"
#include "generators/generators.h"

namespace laserpic::ui {

generators::FigureParams TBaseForm::figureParams() const {
  generators::FigureParams p;
  p.SizeX = static_cast<std::uint8_t>(ScrollBarGorzFigura->value());
  p.SizeY = static_cast<std::uint8_t>(ScrollBarVertFigura->value());
  p.Option = ScrollBarOption->value();
  p.Mode = ScrollBarMode->value();
  p.Half128 = SpeedButton128->isChecked();
  return p;
}

void TBaseForm::connectGenerators() {
  const struct {
    QScrollBar* slider;
    void (TBaseForm::*handler)();
  } sliders[] = {
      {ScrollBarGorzFigura, &TBaseForm::ScrollBarGorzFiguraChange},
      {ScrollBarVertFigura, &TBaseForm::ScrollBarVertFiguraChange},
      {ScrollBarOption, &TBaseForm::ScrollBarOptionChange},
      {ScrollBarMode, &TBaseForm::ScrollBarModeChange},
      {ScrollBarSizeIn, &TBaseForm::ScrollBarSizeInChange},
  };
  for (const auto& s : sliders) {
    connect(s.slider, &QScrollBar::valueChanged, this, [this, h = s.handler] { (this->*h)(); });
  }

  const struct {
    QToolButton* button;
    void (TBaseForm::*handler)();
  } buttons[] = {
      {SpeedButtonOffMade, &TBaseForm::SpeedButtonOffMadeClick},
      {SpeedButtonFigura, &TBaseForm::SpeedButtonFiguraClick},
      {SpeedButtonCucle, &TBaseForm::SpeedButtonCucleClick},
      {SpeedButtonLines, &TBaseForm::SpeedButtonLinesClick},
      {SpeedButtonLinesVert, &TBaseForm::SpeedButtonLinesVertClick},
      {SpeedButtonPoints, &TBaseForm::SpeedButtonPointsClick},
      {SpeedButtonStars, &TBaseForm::SpeedButtonStarsClick},
      {SpeedButtonTreug, &TBaseForm::SpeedButtonTreugClick},
      {SpeedButton128, &TBaseForm::SpeedButton128Click},
      {SpeedButtonmirrVert, &TBaseForm::SpeedButtonmirrVertClick},
      {SpeedButtonMirrGor, &TBaseForm::SpeedButtonMirrGorClick},
  };
  for (const auto& b : buttons) {
    connect(b.button, &QToolButton::clicked, this, [this, h = b.handler] { (this->*h)(); });
  }
}

void TBaseForm::FigureGreate() {
  ToUndo();
  LabelStatus->setText(QStringLiteral(" "));
  if (generators::RunGenerator(mModel, figureParams()) == generators::BuildStatus::StartNotBelowFinish)
    LabelStatus->setText(QStringLiteral(" Start >= Finish "));
  if (mModel.State.FigureKind == model::Generator::None) return;
  MadeHalf();
  if (mModel.State.CornerFlag != 0) Made64();
  FullReturn(1);
}

void TBaseForm::MadeHalf() {
  generators::MadeHalf(mModel, SpeedButton128->isChecked(), SpeedButtonMirrGor->isChecked(),
                       SpeedButtonmirrVert->isChecked());
}

void TBaseForm::Made64() { generators::Made64(mModel); }

// ---- Sliders ----

void TBaseForm::ScrollBarGorzFiguraChange() {
  const int v = ScrollBarGorzFigura->value();
  LabelSizeX->setText(QString::number(v));
  // Runs the other slider's handler only when its position actually changes.
  if (CheckBoxSizeTogeze->isChecked()) ScrollBarVertFigura->setValue(v);
  FigureGreate();
}

void TBaseForm::ScrollBarVertFiguraChange() {
  const int v = ScrollBarVertFigura->value();
  LabelSizeY->setText(QString::number(v));
  if (CheckBoxSizeTogeze->isChecked()) ScrollBarGorzFigura->setValue(v);
  FigureGreate();
}

void TBaseForm::ScrollBarOptionChange() {
  LabelOption->setText(QString::number(ScrollBarOption->value()));
  FigureGreate();
}

void TBaseForm::ScrollBarModeChange() {
  LabelMode->setText(QString::number(ScrollBarMode->value()));
  FigureGreate();
}

void TBaseForm::ScrollBarSizeInChange() {
  LabelSizeIn->setText(QString::number(ScrollBarSizeIn->value()));
  FigureGreate();
}

// ---- Figure buttons ----
// Setting the option or mode slider before FigureKind rebuilds the figure
// still selected with the new value; that figure becomes the undo copy.

void TBaseForm::SpeedButtonOffMadeClick() { mModel.State.FigureKind = model::Generator::None; }

void TBaseForm::SpeedButtonFiguraClick() {
  ToUndo();
  mModel.State.FigureKind = model::Generator::Frame;
  FigureGreate();
}

void TBaseForm::SpeedButtonCucleClick() {
  ScrollBarOption->setValue(1);
  ScrollBarMode->setValue(1);
  mModel.State.FigureKind = model::Generator::Circle;
  FigureGreate();
}

void TBaseForm::SpeedButtonLinesClick() {
  ScrollBarOption->setValue(243);
  mModel.State.FigureKind = model::Generator::LineHorizontal;
  FigureGreate();
}

void TBaseForm::SpeedButtonLinesVertClick() {
  ScrollBarOption->setValue(12);
  mModel.State.FigureKind = model::Generator::LineVertical;
  FigureGreate();
}

void TBaseForm::SpeedButtonPointsClick() {
  mModel.State.FigureKind = model::Generator::Centre;
  FigureGreate();
}

void TBaseForm::SpeedButtonStarsClick() {
  mModel.State.FigureKind = model::Generator::Star;
  FigureGreate();
}

void TBaseForm::SpeedButtonTreugClick() {
  ScrollBarMode->setValue(4);
  ScrollBarOption->setValue(1);
  ToUndo();
  mModel.State.FigureKind = model::Generator::Polygon;
  FigureGreate();
}

// ---- Second half (hidden group) ----

void TBaseForm::SpeedButton128Click() {
  FigureGreate();
  // The drawing area shows 128 or 256 points depending on this toggle.
  FullReturn(1);
}

void TBaseForm::SpeedButtonmirrVertClick() { FigureGreate(); }
void TBaseForm::SpeedButtonMirrGorClick() { FigureGreate(); }

}  // namespace laserpic::ui
