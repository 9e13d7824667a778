// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <QTimer>

#include <memory>

class QLabel;

namespace laserpic::decoder {
class PictureDecodeJob;
}

namespace laserpic::ui {

// The filter of the picture dialog: every format the helper decodes.
QString pictureDialogFilter();

// The background-picture dialog: a file dialog with a small preview of the
// chosen picture beside the list. The preview is decoded by the helper
// program without waiting for it, so a hostile file never freezes the dialog.
class PictureOpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  PictureOpenDialog(QWidget* parent, const QString& caption, const QString& initialPath,
                    const QString& filter);
  ~PictureOpenDialog() override;

  // Starts the preview of path; an empty path clears it.
  void previewPicture(const QString& path);
  QLabel* preview() const { return mPreview; }

  static constexpr int kPreviewSide = 200;

 private:
  void showPreviewResult();

  QLabel* mPreview = nullptr;
  // A short pause after each change of selection, so that running through
  // the list with the arrow keys does not start a helper for every file.
  QTimer mSettle;
  QString mPending;
  std::unique_ptr<decoder::PictureDecodeJob> mJob;
};

}  // namespace laserpic::ui
