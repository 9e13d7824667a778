// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "model/figure_model.h"

namespace laserpic::model {

// The outcome of a picture file operation. The window shows `message` as is:
// what failed, the full path and the reason, one line each, in Russian.
struct FileResult {
  enum class Kind { Ok, NotFound, TooShort, ReadFailed, WriteFailed };
  Kind kind = Kind::Ok;
  QString message;

  bool ok() const { return kind == Kind::Ok; }
};

// Puts the 2048 bytes of a picture file into FileImage and the figure. Fewer
// bytes change nothing: keeping a partial file in FileImage would carry its
// bytes into the spare stretches of the next saved file. Extra bytes are ignored.
FileResult loadPictureBytes(FigureModel& m, const QByteArray& bytes, const QString& path = {});

// The bytes a save writes: the figure stored into FileImage, its first 2048 bytes.
QByteArray pictureBytesForSave(FigureModel& m);

// Reads a picture file (opened read-only) into FileImage and the figure.
// On any failure the model stays exactly as it was.
FileResult openPictureFile(FigureModel& m, const QString& path);

// Writes a whole file: the target is replaced only once every byte has
// reached the disk, so a failure leaves the old file (or no file) intact;
// only a file in a folder that the user may not write to is written in place.
// Anything that exists and is not a regular file (a fifo, a device, a link
// to one) is refused. On failure, *reason says why, in Qt's words or, for
// such a refusal, in Russian; fileErrorInRussian takes both.
bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* reason);

// Stores the figure into FileImage and writes the picture file; once written,
// the picture no longer counts as modified. The target is
// replaced only once every byte has reached the disk, as saveWholeFile does.
FileResult savePictureFile(FigureModel& m, const QString& path);

// The upload name for a path: the file name without its extension when the
// file exists, " NoName " otherwise.
QString pictureNameFromPath(const QString& path);

// " [<full path>]", the title part naming the picture file.
QString fileLabelFor(const QString& path);

}  // namespace laserpic::model
