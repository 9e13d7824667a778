// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "decoder/decoder_raster.h"

namespace laserpic::ui {
namespace {

// Each selection change restarts the single-shot timer, so only the file that stays selected this
// long is decoded: stepping through five files at 100 ms per key starts one decode, for the last
// file, 150 ms after the final key.
constexpr int kSettleMs = 150;
// A preview that takes longer than this is not worth waiting for.
constexpr int kPreviewTimeoutMs = 5000;

}  // namespace

QString pictureDialogFilter() {
  return QStringLiteral(
      "Все картинки (*.bmp *.ico *.emf *.wmf *.jpg *.jpeg *.png);;"
      "Точечный рисунок (*.bmp);;Значок (*.ico);;Расширенный метафайл (*.emf);;"
      "Метафайл (*.wmf);;JPEG (*.jpg *.jpeg);;PNG (*.png)");
}

PictureOpenDialog::PictureOpenDialog(QWidget* parent, const QString& caption, const QString& initialPath,
                                     const QString& filter)
    : QFileDialog(parent, caption, initialPath, filter) {
  // The preview goes into the grid layout of the widget-based dialog; a native dialog has no such
  // layout to take it.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);

  mPreview = new QLabel(this);
  mPreview->setObjectName(QStringLiteral("PicturePreview"));
  // The 200-pixel square the picture is scaled into, plus room for the panel frame.
  mPreview->setFixedSize(kPreviewSide + 8, kPreviewSide + 8);
  mPreview->setFrameShape(QFrame::StyledPanel);
  mPreview->setAlignment(Qt::AlignCenter);
  mPreview->setWordWrap(true);
  // Beside the list of files, in the dialog's own grid.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(mPreview, 1, grid->columnCount(), 1, 1);

  mSettle.setSingleShot(true);
  // The lambda reads mPending when the timer fires, so it decodes the latest selection, not the
  // one current when the timer was started.
  connect(&mSettle, &QTimer::timeout, this, [this] { previewPicture(mPending); });
  connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) {
    mPending = path;
    mSettle.start(kSettleMs);
  });
  // The picture chosen last time comes selected again; show it too.
  if (QFileInfo(initialPath).isFile()) {
    mPending = initialPath;
    mSettle.start(kSettleMs);
  }
}

PictureOpenDialog::~PictureOpenDialog() = default;

void PictureOpenDialog::previewPicture(const QString& path) {
  // Resetting the previous job destroys it, and with it its connection, so a result for an earlier
  // file never reaches showPreviewResult.
  mJob.reset();
  mPreview->clear();
  // Directories and files that have vanished leave the preview empty without starting a decode.
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  decoder::DecoderOptions options;
  options.timeoutMs = kPreviewTimeoutMs;
  mJob = std::make_unique<decoder::PictureDecodeJob>(path, kPreviewSide, options);
  connect(mJob.get(), &decoder::PictureDecodeJob::finished, this, &PictureOpenDialog::showPreviewResult);
  mPreview->setText(QStringLiteral("…"));
  mJob->start();
}

void PictureOpenDialog::showPreviewResult() {
  if (!mJob) return;
  const decoder::PictureResult& result = mJob->result();
  if (result.ok()) {
    // The result is scaled again to fit the square, keeping its shape: a 400 by 100 result is
    // shown at 200 by 50, and a 50 by 50 one is enlarged to 200 by 200.
    const QImage shown =
        result.image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    mPreview->setPixmap(QPixmap::fromImage(shown));
  } else {
    // The label wraps words, so a long failure reason breaks over several lines inside the fixed
    // square.
    mPreview->setText(QStringLiteral("Нет просмотра:\n%1").arg(result.reason));
  }
}

}  // namespace laserpic::ui
