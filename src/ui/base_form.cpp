// SPDX-License-Identifier: GPL-3.0-or-later
#include "base_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "beam_view.h"
#include "scene_render.h"
#include "surfaces.h"
#include "user_actions.h"

namespace laserpic::ui {

TBaseForm::TBaseForm(model::FigureModel& model, QWidget* parent)
    : QWidget(parent),
      mModel(model),
      mUserActions(new UserActions(this)),
      mDrawSurface(kDrawAreaSize, true),
      mViewSurface(kPreviewSize, false) {
  createControls();
  connectHandlers();
  connectGenerators();
  connectEditing();
  connectFileCommands();
  connectBackground();
  connectWords();
  connectTransform();
  connectBeam();
  connectKeys();
  FormCreate();
}

TBaseForm::~TBaseForm() = default;

void TBaseForm::setSecondaryWindows(SecondaryWindows windows) { mSecondary = std::move(windows); }

void TBaseForm::connectHandlers() {
  connect(SpeedButtonUndo, &QToolButton::clicked, this, [this] { SpeedButtonUndoClick(); });
  connect(SpeedButtonRedo, &QToolButton::clicked, this, [this] { SpeedButtonRedoClick(); });
  connect(SpeedButtonWeb, &QToolButton::clicked, this, [this] { SpeedButtonWebClick(); });
  connect(SpeedButtonTools, &QToolButton::clicked, this, [this] { SpeedButtonToolsClick(); });
  connect(ColorBoxShapeView, &QComboBox::currentIndexChanged, this, [this] { ColorBoxShapeViewChange(); });
  connect(SpeedButtonLink, &QToolButton::clicked, this, [this] { SpeedButtonLinkClick(); });
  connect(SpeedButtonUstProgram, &QToolButton::clicked, this, [this] { SpeedButtonUstProgramClick(); });
  connect(SpeedButtonAbout, &QToolButton::clicked, this, [this] { SpeedButtonAboutClick(); });
  // The hot-point check boxes need no handler: the next redraw reads them.
}

// ---- Figure model and its undo history ----

void TBaseForm::ClearPicture() {
  model::clearFigure(mModel);
  ToUndo();
  FullReturn(1);
}

void TBaseForm::ToUndo() {
  const quint64 action = mUserActions->current();
  if (action == mUndoStepAction) return;
  mUndoStepAction = action;
  model::beginUndoStep(mModel);
  showHistory();
}

void TBaseForm::FromUndo() {
  if (!model::stepBack(mModel)) return;
  mUndoStepAction = 0;
  FullReturn(1);
}

void TBaseForm::Redo() {
  if (!model::stepForward(mModel)) return;
  mUndoStepAction = 0;
  FullReturn(1);
}

void TBaseForm::showHistory() {
  SpeedButtonUndo->setEnabled(model::canStepBack(mModel));
  SpeedButtonRedo->setEnabled(model::canStepForward(mModel));
}

void TBaseForm::SpeedButtonUndoClick() { FromUndo(); }
void TBaseForm::SpeedButtonRedoClick() { Redo(); }

// ---- Window events ----

void TBaseForm::FormCreate() {
  mModel.TitleText = QStringLiteral(" Редактор картинок для лазера ");
  mModel.FileLabel = QStringLiteral(" [no FileLaser] ");
  mModel.PictureLabel = QStringLiteral(" [no Picture] ");
  ClearPicture();
  // The start figure is where the history begins, not a step of it.
  mModel.History.clear();
  mUndoStepAction = 0;
  showHistory();
  model::rememberFigureAsSaved(mModel);
  mModel.PicName = QStringLiteral("No-Name-");
}

void TBaseForm::FormShow() { FullReturn(0); }
void TBaseForm::FormActivate() { FullReturn(0); }
// The surfaces keep the last drawn scene and repaint it by themselves, so a
// window paint only has to keep the caption current. Drawing the scene here
// would schedule the surfaces again from inside the paint and never settle.
void TBaseForm::FormPaint() { setWindowTitle(model::composeTitle(mModel)); }
void TBaseForm::FormResize() { FullReturn(1); }

void TBaseForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TBaseForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  FormPaint();
}

void TBaseForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TBaseForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TBaseForm::closeEvent(QCloseEvent* event) {
  if (!FormClose()) {
    event->ignore();
    return;
  }
  event->accept();
  // A window of its own would outlive the editor on the screen.
  if (mBeamView) mBeamView->close();
}

// ---- The redraw ----

void TBaseForm::FullReturn(int Mode) {
  setWindowTitle(model::composeTitle(mModel));
  showHistory();
  const SceneOptions options{SpeedButton128->isChecked(), SpeedButtonWeb->isChecked(),
                             CheckBoxHotPoint->isChecked(), CheckBoxHotCol->isChecked()};
  if (Mode == 1) {
    ++mFullRedrawCount;
    mDrawSurface.clear();
    mViewSurface.clear();
  }
  drawDrawArea(mDrawSurface, mModel, options);
  drawPreview(mViewSurface, mModel, options, mScatter);
  PaintBoxDraw->update();
  PaintBoxView->update();
  showFigureInBeam();
}

// ---- View options and the secondary windows ----

void TBaseForm::SpeedButtonWebClick() { FullReturn(1); }

void TBaseForm::SpeedButtonToolsClick() { GroupBoxTools->setVisible(SpeedButtonTools->isChecked()); }

void TBaseForm::ColorBoxShapeViewChange() {
  QColor color = ColorBoxShapeView->currentData().value<QColor>();
  // The preview path is lime; a lime field would hide it.
  if (color == QColor(0, 255, 0)) color = Qt::black;
  ShapeView->setFillColor(color);
  FullReturn(1);
}

void TBaseForm::SpeedButtonLinkClick() {
  if (mSecondary.txCom) mSecondary.txCom()->exec();
}

void TBaseForm::SpeedButtonUstProgramClick() {
  if (mSecondary.prog) mSecondary.prog()->exec();
}

void TBaseForm::SpeedButtonAboutClick() {
  if (mSecondary.about) mSecondary.about()->exec();
}

}  // namespace laserpic::ui
