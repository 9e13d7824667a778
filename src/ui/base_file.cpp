// SPDX-License-Identifier: GPL-3.0-or-later
// Picture files, the close question and the program-wide error handler.
#include <QDir>
#include <QFileInfo>
#include <QToolButton>

#include "background_fit.h"
#include "base_form.h"
#include "decoder/decoder_client.h"
#include "model/picture_file.h"
#include "shapes/combine.h"
#include "shapes/figure_files.h"
#include "transfer_input_block.h"
#include "user_prompts.h"

namespace laserpic::ui {
namespace {

const QString kPictureFilter = QStringLiteral("Картинка для Vektrona (*.fgr)");
const QString kIldaFilter = QStringLiteral("ILDA (*.ild)");
// The picture file stays the first type, the one each dialog starts with.
const QString kOpenFilters = kPictureFilter + QStringLiteral(";;") + kIldaFilter +
                             QStringLiteral(";;SVG (*.svg);;Все картинки (*.fgr *.ild *.svg)");
const QString kSaveFilters = kPictureFilter + QStringLiteral(";;") + kIldaFilter;
const QString kPictureSuffix = QStringLiteral("fgr");
const QString kOpenCaption = QStringLiteral("Открыть");
const QString kAddCaption = QStringLiteral("Добавить");
// Every kind the add command reads, the first the dialog starts with.
const QString kAddFilters = QStringLiteral("Все картинки (*.fgr *.ild *.svg);;") + kPictureFilter +
                            QStringLiteral(";;") + kIldaFilter + QStringLiteral(";;SVG (*.svg)");
const QString kSaveCaption = QStringLiteral("Сохранить как");
const QString kWarningTitle = QStringLiteral("Предупреждение");
const QString kErrorTitle = QStringLiteral("Ошибка");

}  // namespace

void TBaseForm::connectFileCommands() {
  connect(SpeedButtonOpenPic, &QToolButton::clicked, this, [this] { SpeedButtonOpenPicClick(); });
  connect(SpeedButtonSavePic, &QToolButton::clicked, this, [this] { SpeedButtonSavePicClick(); });
  connect(SpeedButtonAddPic, &QToolButton::clicked, this, [this] { SpeedButtonAddPicClick(); });
}

bool TBaseForm::FormClose() {
  if (!model::hasUnsavedChanges(mModel)) return true;
  // A save that fails asks again rather than closing over the lost changes;
  // Escape, a closed question box or a cancelled dialog keep the window.
  for (;;) {
    switch (prompts().askYesNoOrCancel(this, PromptIcon::Warning, kWarningTitle,
                                       QStringLiteral(" Записать последние изменения?"))) {
      case Answer::No:
        return true;
      case Answer::Cancel:
        return false;
      case Answer::Yes:
        break;
    }
    switch (askPathAndSave()) {
      case SaveOutcome::Saved:
      case SaveOutcome::Exported:
        return true;
      case SaveOutcome::NotSaved:
        return false;
      case SaveOutcome::Failed:
        break;
    }
  }
}

void TBaseForm::SpeedButtonOpenPicClick() {
  ToUndo();
  openChosenFile(prompts().openFileName(this, kOpenCaption, mOpenDialogFileName, kOpenFilters));
}

void TBaseForm::OpenAtStart(const QString& Path) {
  ToUndo();
  // A relative name is taken from where the program was started.
  openChosenFile(QFileInfo(Path).absoluteFilePath());
}

void TBaseForm::openChosenFile(const QString& chosen) {
  if (!chosen.isEmpty()) {
    mOpenDialogFileName = chosen;
    const shapes::FigureFileType type = shapes::figureFileType(chosen);
    if (type == shapes::FigureFileType::Ilda || type == shapes::FigureFileType::Svg) {
      if (!importFigureFile(chosen)) return;
    } else {
      const model::FileResult result = model::openPictureFile(mModel, chosen);
      if (result.kind == model::FileResult::Kind::NotFound) {
        prompts().message(this, PromptIcon::Error, kErrorTitle, result.message);
      } else if (!result.ok()) {
        ShowError(result.message);
        return;
      } else {
        mSaveDialogFileName = chosen;
        mModel.FileLabel = model::fileLabelFor(chosen);
        model::rememberFigureAsSaved(mModel);
        rememberDiskState(chosen);
        FullReturn(1);
      }
    }
  }
  ToNameTx(mOpenDialogFileName);
  setFocus();
}

bool TBaseForm::importFigureFile(const QString& path) {
  shapes::ImportOptions options;
  options.readSvg = [](const QByteArray& document) { return decoder::svgDrawing(document); };
  options.fitter = fitOffThread;
  const shapes::ImportedFigure figure = whileWaiting([&] { return shapes::importFigure(path, options); });
  if (!figure.ok) {
    ShowError(figure.error);
    return false;
  }
  mModel.PicX = figure.x;
  mModel.PicY = figure.y;
  mModel.FileLabel = model::fileLabelFor(path);
  // The next save proposes a picture file beside the source, never the
  // source itself, which is no picture file.
  const QFileInfo source(path);
  mSaveDialogFileName =
      source.dir().filePath(source.completeBaseName() + QStringLiteral(".") + kPictureSuffix);
  FullReturn(1);
  // The figure is there; the user should still know it shows the drawing
  // only roughly.
  if (!figure.warning.isEmpty()) prompts().message(this, PromptIcon::Warning, kWarningTitle, figure.warning);
  return true;
}

// The picture stays the one being edited: its name, title and save file
// do not change. The figure changes, with one undo, only when all went well.
void TBaseForm::SpeedButtonAddPicClick() {
  const QString chosen = prompts().openFileName(
      this, kAddCaption, mAddDialogFileName.isEmpty() ? mOpenDialogFileName : mAddDialogFileName,
      kAddFilters);
  setFocus();
  if (chosen.isEmpty()) return;
  mAddDialogFileName = chosen;
  shapes::ImportOptions options;
  options.readSvg = [](const QByteArray& document) { return decoder::svgDrawing(document); };
  const shapes::FitResult fit = whileWaiting([&]() -> shapes::FitResult {
    const shapes::ImportedDrawing added = shapes::importDrawing(chosen, options);
    if (!added.ok) {
      shapes::FitResult failed;
      failed.error = added.error;
      return failed;
    }
    return shapes::addToFigure(mModel.PicX, mModel.PicY, added.drawing, fitOffThread);
  });
  if (!fit.ok) {
    ShowError(fit.error);
    return;
  }
  replaceFigure(fit.x, fit.y);
  if (!fit.warning.isEmpty()) prompts().message(this, PromptIcon::Warning, kWarningTitle, fit.warning);
}

void TBaseForm::SpeedButtonSavePicClick() {
  if (askPathAndSave() == SaveOutcome::Failed) return;
  ToNameTx(mSaveDialogFileName);
}

void TBaseForm::rememberDiskState(const QString& path) {
  mStampedFile = QFileInfo(path).absoluteFilePath();
  mDiskStamp = model::diskStampOf(path);
}

void TBaseForm::ToNameTx(const QString& Path) { mModel.PicName = model::pictureNameFromPath(Path); }

void TBaseForm::ShowError(const QString& text) {
  prompts().message(this, PromptIcon::Error, kErrorTitle, text);
}

TBaseForm::SaveOutcome TBaseForm::askPathAndSave() {
  const QString chosen =
      prompts().saveFileName(this, kSaveCaption, mSaveDialogFileName, kSaveFilters, kPictureSuffix);
  if (chosen.isEmpty()) return SaveOutcome::NotSaved;
  mSaveDialogFileName = chosen;
  const shapes::FigureFileType type = shapes::figureFileType(chosen);
  if (type == shapes::FigureFileType::Svg) {
    // A picture file under that name would spoil what SVG programs open.
    ShowError(QStringLiteral("В SVG картинка не записывается: выберите тип «%1» или «%2».")
                  .arg(kPictureFilter, kIldaFilter));
    return SaveOutcome::Failed;
  }
  if (QFileInfo(chosen).absoluteFilePath() == mStampedFile && model::changedOnDisk(mDiskStamp, chosen)) {
    // Another program's work would be lost: a hasty Enter must not say yes.
    if (!prompts().askYesNoDefaultNo(this, PromptIcon::Warning, kWarningTitle,
                                     QStringLiteral("Файл изменён другой программой. Записать поверх?")))
      return SaveOutcome::NotSaved;
  } else if (QFileInfo(chosen).isFile() &&
             !prompts().askYesNo(this, PromptIcon::Warning, kWarningTitle,
                                 QStringLiteral("Файл с таким именем существует, переписать?"))) {
    return SaveOutcome::NotSaved;
  }
  if (type != shapes::FigureFileType::Ilda) return SAveToFile() ? SaveOutcome::Saved : SaveOutcome::Failed;
  // An exported frame is no picture file: the picture stays modified, so that
  // closing still offers to save it, and the title keeps its file.
  const shapes::ExportResult exported =
      shapes::exportFigure(chosen, mModel.PicX, mModel.PicY, mModel.PicName);
  if (!exported.ok) {
    ShowError(exported.error);
    return SaveOutcome::Failed;
  }
  return SaveOutcome::Exported;
}

bool TBaseForm::SAveToFile() {
  const model::FileResult result = model::savePictureFile(mModel, mSaveDialogFileName);
  if (!result.ok()) {
    // The picture still counts as modified.
    ShowError(result.message);
    return false;
  }
  mModel.FileLabel = model::fileLabelFor(mSaveDialogFileName);
  rememberDiskState(mSaveDialogFileName);
  ToNameTx(mSaveDialogFileName);
  return true;
}

}  // namespace laserpic::ui
