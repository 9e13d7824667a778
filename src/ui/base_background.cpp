// SPDX-License-Identifier: GPL-3.0-or-later
// The tracing background picture under the drawing area.
#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScrollBar>
#include <QToolButton>

#include <utility>

#include "base_form.h"
#include "decoder/decoder_raster.h"
#include "picture_dialog.h"
#include "surfaces.h"
#include "transfer_input_block.h"
#include "user_prompts.h"

namespace laserpic::ui {
namespace {

const QString kPictureCaption = QStringLiteral("Открыть картинку-подложку");
// The sizing keeps the picture centred on the drawing area.
constexpr int kDrawSide = 512;
constexpr int kLeftOffset = 7;
constexpr int kTopOffset = 30;
// The picture is shown at most 500 pixels a side, 1000 on a double-density
// screen; decoding it larger only costs memory.
constexpr int kShownSide = 1024;

// While a picture decodes, the program takes no input and the cursor waits,
// as while any helper works; the window goes on painting.
class PictureWait final : public QObject {
 public:
  explicit PictureWait(QObject* parent) : QObject(parent) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~PictureWait() override { QGuiApplication::restoreOverrideCursor(); }

 private:
  TransferInputBlock mNoInput;
};

}  // namespace

void TBaseForm::connectBackground() {
  ImageDraw->setPictureSource(QStringLiteral(":/images/sample_picture.jpg"));
  connect(SpeedButtonLoadPicture, &QToolButton::clicked, this, [this] { SpeedButtonLoadPictureClick(); });
  connect(SpeedButtonPicVisible, &QToolButton::clicked, this, [this] { SpeedButtonPicVisibleClick(); });
  connect(ScrollBarRazmX, &QScrollBar::valueChanged, this, [this] { ScrollBarRazmXChange(); });
  connect(ScrollBarRazmY, &QScrollBar::valueChanged, this, [this] { ScrollBarRazmYChange(); });
  // The check box reacts to every change of its state, the program's too.
  connect(CheckBoxTogez, &QCheckBox::toggled, this, [this] { CheckBoxTogezClick(); });
}

void TBaseForm::SpeedButtonLoadPictureClick() {
  if (mPictureJob) return;
  const QString chosen = prompts().openPictureName(this, kPictureCaption, mPictureDialogFileName,
                                                   pictureDialogFilter());
  if (chosen.isEmpty()) return;
  mPictureDialogFileName = chosen;
  // Only the states change; no click handler runs, so a selected generator stays selected.
  SpeedButton128->setChecked(false);
  SpeedButtonOffMade->setChecked(true);
  SpeedButtonMirrGor->setChecked(false);
  SpeedButtonmirrVert->setChecked(false);

  // Decoded without a nested event loop: the window's own loop runs on, and
  // the job reports when the helper has answered.
  mPictureWait = new PictureWait(this);
  mPictureJob = new decoder::PictureDecodeJob(chosen, kShownSide, {}, this);
  connect(mPictureJob, &decoder::PictureDecodeJob::finished, this, [this] { showLoadedPicture(); });
  mPictureJob->start();
}

void TBaseForm::showLoadedPicture() {
  decoder::PictureDecodeJob* job = std::exchange(mPictureJob, nullptr);
  // Its signal is still being delivered.
  job->deleteLater();
  const decoder::PictureResult loaded = job->result();
  const QString chosen = job->path();
  // Input that reached the program meanwhile is dropped before the block
  // ends, so that no click made during the wait acts on the picture.
  QCoreApplication::processEvents();
  delete std::exchange(mPictureWait, nullptr);
  if (!loaded.ok()) {
    ShowError(loaded.error);
    return;
  }
  ImageDraw->setPicture(loaded.image);
  mPictureLoaded = true;
  ImageDraw->setVisible(true);
  SpeedButtonPicVisible->setChecked(true);
  SpeedButtonWeb->setChecked(false);
  mModel.PictureLabel = QStringLiteral(" [") + QFileInfo(chosen).absoluteFilePath() + QStringLiteral("] ");
  FullReturn(1);
  ToNameTx(chosen);
}

void TBaseForm::SpeedButtonPicVisibleClick() {
  ImageDraw->setVisible(SpeedButtonPicVisible->isChecked());
  FullReturn(1);
}

void TBaseForm::ScrollBarRazmXChange() {
  const int p = ScrollBarRazmX->value();
  const QRect bounds = ImageDraw->geometry();
  ImageDraw->setGeometry((kDrawSide - p) / 2 + kLeftOffset, bounds.y(), p, bounds.height());
  if (CheckBoxTogez->isChecked()) {
    ImageDraw->setGeometry(ImageDraw->x(), (kDrawSide - p) / 2 + kTopOffset, p, p);
    ScrollBarRazmY->setValue(p);
  }
}

void TBaseForm::ScrollBarRazmYChange() {
  const int p = ScrollBarRazmY->value();
  const QRect bounds = ImageDraw->geometry();
  ImageDraw->setGeometry(bounds.x(), (kDrawSide - p) / 2 + kTopOffset, bounds.width(), p);
}

void TBaseForm::CheckBoxTogezClick() { ScrollBarRazmY->setVisible(!CheckBoxTogez->isChecked()); }

}  // namespace laserpic::ui
