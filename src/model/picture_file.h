// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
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

// Writes a whole file so that a crash or a kill at any moment leaves the old
// bytes or the new ones, never an empty or torn file. The new bytes go to a
// hidden temporary file beside the target, reach the disk, take the old
// file's mode, extended attributes (ACLs) and, where the user may set it,
// owner, and replace the target by a rename. A file with several hard links,
// or in a folder that takes no new file, is written in place instead: the new
// bytes over the old, then cut to length, then synced. A link is followed
// (its target gets the bytes); a folder and anything else that is not a
// regular file are refused, as is a write-protected file. Temporary files
// of an earlier save that was killed are removed. On failure, *reason says
// why, in the system's words or, for a refusal, in Russian;
// fileErrorInRussian takes both.
bool saveWholeFile(const QString& path, const QByteArray& bytes, QString* reason);

// Stores the figure into FileImage and writes the picture file; once written,
// the picture no longer counts as modified. The target is
// replaced only once every byte has reached the disk, as saveWholeFile does.
FileResult savePictureFile(FigureModel& m, const QString& path);

// The upload name for a path: the file name without its extension when the
// file exists, " NoName " otherwise.
QString pictureNameFromPath(const QString& path);

// What a file held when the editor last opened or saved it, to notice that
// another program wrote it since.
struct DiskStamp {
  bool exists = false;
  qint64 size = 0;
  QDateTime modified;
  QByteArray digest;  // of its first megabyte, far more than a picture's
};
DiskStamp diskStampOf(const QString& path);
// True when the file was there then and is there now with other bytes. A
// file that is gone loses nothing when it is written again.
bool changedOnDisk(const DiskStamp& then, const QString& path);

// " [<full path>]", the title part naming the picture file.
QString fileLabelFor(const QString& path);

}  // namespace laserpic::model
