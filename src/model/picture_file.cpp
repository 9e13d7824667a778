// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "model/file_errors.h"
#include "platform/file_replace.h"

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
  // A link to a regular file is followed: its target gets the bytes and the
  // link stays.
  const platform::FileTarget target = platform::inspectFileTarget(path);
  using Kind = platform::FileTarget::Kind;
  if (target.kind == Kind::Folder) {
    *reason = QStringLiteral("это папка, а не файл");
    return false;
  }
  // Only a regular file is replaced: a rename would swap a fifo or a device
  // (behind a link too) for a plain file, and for root a link to /dev/full
  // would replace the device itself.
  if (target.kind == Kind::Other) {
    *reason = QStringLiteral("это не обычный файл");
    return false;
  }
  const bool exists = target.kind == Kind::Regular;
  if (exists && !target.writable) {
    *reason = QStringLiteral("файл защищён от записи");
    return false;
  }
  platform::removeLeftoverTemporaries(QFileInfo(target.path).absolutePath());
  int error = 0;
  // Every name of a file with several must see the new picture: a rename
  // would leave the others on the old one.
  bool inPlace = exists && target.severalNames;
  if (!inPlace) {
    error = platform::replaceThroughTemporary(target.path, bytes, &inPlace);
    inPlace = inPlace && exists;
  }
  // A writable file in a folder that takes no new file.
  if (inPlace) error = platform::overwriteInPlace(target.path, bytes);
  if (error != 0) {
    *reason = qt_error_string(error);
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

namespace {
// Bytes looked at; past them a change shows in the time of the last write.
constexpr qint64 kStampedBytes = 1 << 20;
}  // namespace

DiskStamp diskStampOf(const QString& path) {
  DiskStamp stamp;
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return stamp;
  stamp.exists = true;
  stamp.size = file.size();
  stamp.modified = file.fileTime(QFileDevice::FileModificationTime);
  stamp.digest = QCryptographicHash::hash(file.read(kStampedBytes), QCryptographicHash::Sha256);
  return stamp;
}

bool changedOnDisk(const DiskStamp& then, const QString& path) {
  if (!then.exists) return false;
  const DiskStamp now = diskStampOf(path);
  return now.exists && (now.size != then.size || now.digest != then.digest ||
                        (now.size > kStampedBytes && now.modified != then.modified));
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
