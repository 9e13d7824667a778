// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The system calls behind model::saveWholeFile. Which way a file is written
// is the model's choice; here each way is done so that a process killed at
// any moment leaves the old bytes or the new ones, never an empty file.
namespace laserpic::platform {

// What a path names once symbolic links are followed.
struct FileTarget {
  enum class Kind { Missing, Regular, Folder, Other };
  Kind kind = Kind::Missing;
  QString path;               // links followed; the path itself where it names no link
  bool severalNames = false;  // a regular file with more than one hard link
  bool writable = false;      // this process may open it for writing
  int error = 0;              // why a Missing path could not be looked at (ENOENT for none)
};
FileTarget inspectFileTarget(const QString& path);

// Writes the bytes over the start of the existing file, cuts it to their
// length and waits until they are on the disk: the file keeps its inode, so
// its owner, mode, attributes and other names stay. A file that grows gets
// its room first, so a full disk fails before any old byte is touched. 0 or
// the system's error number.
int overwriteInPlace(const QString& path, const QByteArray& bytes);

// Writes the bytes into a new hidden file beside `path`, waits until they
// are on the disk, gives it the mode, extended attributes (ACLs are some)
// and, where this process may set it, the owner of the file it replaces,
// renames it over `path` and syncs the folder. The temporary file is gone
// afterwards, whatever happened. 0 or the system's error number;
// *renameImpossible says that the folder takes no new file or refused the
// rename, where an in-place write may still succeed.
int replaceThroughTemporary(const QString& path, const QByteArray& bytes, bool* renameImpossible);

// Removes the temporary files of replaceThroughTemporary in `folder` whose
// writing process is gone (killed mid-save).
void removeLeftoverTemporaries(const QString& folder);

// Whether a file name is one of those temporary files.
bool isSaveTemporaryName(const QString& fileName);

}  // namespace laserpic::platform
