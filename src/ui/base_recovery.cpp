// SPDX-License-Identifier: GPL-3.0-or-later
// The work an ending signal would lose: kept in a recovery file, offered at
// the next start.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "base_form.h"
#include "model/recovery.h"
#include "platform/ending_signals.h"
#include "recovery.h"
#include "user_prompts.h"

namespace laserpic::ui {

void keepWorkOnEndingSignals(model::FigureModel& figure) {
  platform::watchEndingSignals(QCoreApplication::instance(), [&figure](int signal) {
    if (model::hasUnsavedChanges(figure)) {
      QString reason;
      const QString kept = model::writeRecoveryFile(figure, &reason);
      const QString line =
          kept.isEmpty() ? QStringLiteral("laserpic: несохранённую картинку сохранить не удалось: ") + reason
                         : QStringLiteral("laserpic: несохранённая картинка записана в ") + kept;
      std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
      std::fflush(stderr);
    }
    platform::endBySignal(signal);
  });
}

bool TBaseForm::OfferRecovery() {
  const std::optional<model::RecoveryFile> kept = model::latestRecoveryFile();
  if (!kept) return false;
  const QString when = kept->written.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
  if (!prompts().askYesNo(this, PromptIcon::Warning, QStringLiteral("Восстановление"),
                          QStringLiteral("Восстановить несохранённую картинку от %1?").arg(when)))
    return false;
  model::FigureModel recovered;
  const model::FileResult read = model::openPictureFile(recovered, kept->path);
  if (!read.ok()) {
    ShowError(read.message);
    return false;
  }
  // An unsaved figure, as it was: one undo brings the start figure back,
  // and closing asks to save it.
  replaceFigure(recovered.PicX, recovered.PicY);
  mModel.FileImage = recovered.FileImage;
  // Taken: it is not offered again.
  QFile::remove(kept->path);
  return true;
}

}  // namespace laserpic::ui
