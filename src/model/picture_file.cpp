// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include "model/file_errors.h"

namespace laserpic::model {
namespace {

constexpr int kYOffset = 1024;

QString displayPath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// What happened, which file, and why, one line each.
QString failureText(const QString& what, const QString& path, const QString& why) {
  return what + QLatin1Char('\n') + displayPath(path) + QLatin1Char('\n') + why;
}

}  // namespace

FileResult loadPictureBytes(FigureModel& m, const QByteArray& bytes, const QString& path) {
  if (bytes.size() < kPictureFileSize) {
    return {
        FileResult::Kind::TooShort,
        failureText(QStringLiteral("Read beyond end of file"), path,
                    QStringLiteral("(прочитано байт: %1 из %2)").arg(bytes.size()).arg(kPictureFileSize))};
  }
  std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()), kPictureFileSize,
              m.FileImage.begin());
  for (int i = 0; i < kPointCount; ++i) {
    m.PicX[i] = m.FileImage[i];
    m.PicY[i] = m.FileImage[kYOffset + i];
  }
  return {};
}

QByteArray pictureBytesForSave(FigureModel& m) {
  for (int i = 0; i < kPointCount; ++i) {
    m.FileImage[i] = m.PicX[i];
    m.FileImage[kYOffset + i] = m.PicY[i];
  }
  return QByteArray(reinterpret_cast<const char*>(m.FileImage.data()), kPictureFileSize);
}

FileResult openPictureFile(FigureModel& m, const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile()) return {FileResult::Kind::NotFound, QStringLiteral("Файл не найден !")};
  // Read-only, so that a write-protected picture opens too.
  if (!file.open(QIODevice::ReadOnly)) {
    return {FileResult::Kind::ReadFailed, failureText(QStringLiteral("Не удалось открыть файл"), path,
                                                      fileErrorInRussian(file.errorString()))};
  }
  // One byte more than needed would tell nothing; only the first 2048 count.
  const QByteArray bytes = file.read(kPictureFileSize);
  if (file.error() != QFileDevice::NoError) {
    return {FileResult::Kind::ReadFailed,
            failureText(QStringLiteral("Ошибка чтения файла"), path, fileErrorInRussian(file.errorString()))};
  }
  return loadPictureBytes(m, bytes, path);
}

bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* reason) {
  // Only a regular file is replaced. The rename would swap a fifo or a
  // device (behind a link too) for a plain file, and for root a link to
  // /dev/full would replace the device itself. A link to a regular file
  // is followed: its target gets the bytes and the link stays.
  const QFileInfo target(path);
  if (target.exists() && !target.isFile() && !target.isDir()) {
    *reason = QStringLiteral("это не обычный файл");
    return false;
  }
  QSaveFile file(path);
  // A writable file in a folder the user may not write to cannot be replaced
  // through a temporary file beside it; it is then written in place.
  file.setDirectWriteFallback(true);
  auto failed = [&] {
    *reason = file.errorString();
    file.cancelWriting();
    return false;
  };
  // Unbuffered: every write reaches the system at once and reports its own
  // failure, instead of a full disk showing up only in the flush inside commit().
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed();
  qint64 written = 0;
  while (written < bytes.size()) {
    const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
    if (n <= 0) return failed();
    written += n;
  }
  if (!file.flush() || file.error() != QFileDevice::NoError) return failed();
  if (!file.commit()) {
    *reason = file.errorString();
    return false;
  }
  return true;
}

FileResult savePictureFile(FigureModel& m, const QString& path) {
  QString reason;
  if (!saveWholeFile(path, pictureBytesForSave(m), &reason)) {
    // A full disk keeps the runtime's own words as its headline.
    const QString what =
        isDiskFull(reason) ? QStringLiteral("Disk full") : QStringLiteral("Не удалось записать файл");
    return {FileResult::Kind::WriteFailed, failureText(what, path, fileErrorInRussian(reason))};
  }
  rememberFigureAsSaved(m);
  return {};
}

QString pictureNameFromPath(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isFile()) return QStringLiteral(" NoName ");
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

QString fileLabelFor(const QString& path) {
  return QStringLiteral(" [") + displayPath(path) + QStringLiteral("]");
}

}  // namespace laserpic::model
