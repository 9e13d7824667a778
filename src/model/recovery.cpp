// SPDX-License-Identifier: GPL-3.0-or-later
#include "recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "model/file_errors.h"
#include "model/picture_file.h"

namespace laserpic::model {
namespace {

const QString kPrefix = QStringLiteral("unsaved-");

}  // namespace

QString recoveryFolder() {
  // The desktop's folder rules ignore a relative path, as an empty one.
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || !QDir::isAbsolutePath(state))
    state = QDir::homePath() + QStringLiteral("/.local/state");
  return state + QStringLiteral("/laserpic");
}

QString writeRecoveryFile(FigureModel& m, QString* reason) {
  const QString folder = recoveryFolder();
  if (!QDir().mkpath(folder)) {
    *reason = QStringLiteral("не удалось создать папку %1").arg(folder);
    return {};
  }
  // The time first, so that names sort as the files were written; the
  // process number keeps two editors ended at once apart.
  const QString path = QDir(folder).filePath(
      kPrefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
      QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".fgr"));
  QString why;
  if (!saveWholeFile(path, pictureBytesForSave(m), &why)) {
    *reason = QStringLiteral("%1: %2").arg(path, fileErrorInRussian(why));
    return {};
  }
  return path;
}

std::optional<RecoveryFile> latestRecoveryFile() {
  const QFileInfoList files =
      QDir(recoveryFolder())
          .entryInfoList({kPrefix + QStringLiteral("*.fgr")}, QDir::Files, QDir::Name | QDir::Reversed);
  if (files.isEmpty()) return std::nullopt;
  return RecoveryFile{files.first().absoluteFilePath(), files.first().lastModified()};
}

}  // namespace laserpic::model
