// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

#ifdef Q_OS_WIN
#include <QSaveFile>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <vector>
#endif

namespace laserpic::platform {
namespace {

// ".NAME.laserpic-PID-XXXXXX": hidden, recognisable as ours, and naming
// the process that wrote it, so a later save can tell a leftover.
const QRegularExpression& temporaryPattern() {
  static const QRegularExpression pattern(QStringLiteral("^\\..*\\.laserpic-(\\d+)-[A-Za-z0-9]{6}$"));
  return pattern;
}

QString randomTail() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString tail;
  for (int i = 0; i < 6; ++i)
    tail += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars) - 1)]);
  return tail;
}

QString temporaryNameFor(const QString& path, qint64 pid) {
  const QFileInfo info(path);
  // Long names are cut so the temporary name stays within the system's limit.
  return info.dir().filePath(QLatin1Char('.') + info.fileName().left(160) + QStringLiteral(".laserpic-") +
                             QString::number(pid) + QLatin1Char('-') + randomTail());
}

}  // namespace

bool isSaveTemporaryName(const QString& fileName) { return temporaryPattern().match(fileName).hasMatch(); }

#ifdef Q_OS_WIN
// Not built here: the plain Qt ways, without the guarantees.
FileTarget inspectFileTarget(const QString& path) {
  const QFileInfo info(path);
  FileTarget t;
  t.path = info.exists() ? info.canonicalFilePath() : path;
  t.kind = !info.exists()  ? FileTarget::Kind::Missing
           : info.isDir()  ? FileTarget::Kind::Folder
           : info.isFile() ? FileTarget::Kind::Regular
                           : FileTarget::Kind::Other;
  t.writable = info.isWritable();
  t.error = info.exists() ? 0 : ENOENT;
  return t;
}
int overwriteInPlace(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite) || f.write(bytes) != bytes.size() || !f.resize(bytes.size())) return EIO;
  return 0;
}
int replaceThroughTemporary(const QString& path, const QByteArray& bytes, bool* renameImpossible) {
  *renameImpossible = false;
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) return EIO;
  return 0;
}
void removeLeftoverTemporaries(const QString&) {}
#else
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

int errorOf(int rc) { return rc == 0 ? 0 : errno; }

// Follows symbolic links to the file they name, which need not exist.
QString followLinks(const QString& path) {
  QString current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(native(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(native(current).constData(), target, sizeof target - 1);
    if (n <= 0) return current;
    const QString next = QFile::decodeName(QByteArray(target, int(n)));
    current = QDir::isAbsolutePath(next) ? next : QFileInfo(current).dir().filePath(next);
  }
  return current;
}

int writeAll(int fd, const QByteArray& bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += n;
  }
  return 0;
}

int closeChecked(int fd) {
  // Linux closes the descriptor even when close reports a failure.
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// A new file, not yet there; O_EXCL so that nobody else's file is taken.
int createTemporary(const QString& path, bool replacing, QString* name) {
  // In place of an existing file it starts private and takes that file's
  // mode once written; a new file gets the usual mode (umask and the
  // folder's default ACL apply).
  const mode_t mode = replacing ? 0600 : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = temporaryNameFor(path, ::getpid());
    const int fd = ::open(native(*name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Best effort: what cannot be copied (an owner this user may not give, an
// attribute namespace it may not write) is left as a new file has it.
void copyAttributes(const QByteArray& from, const struct stat& st, int to) {
  if (::fchown(to, st.st_uid, st.st_gid) != 0) (void)::fchown(to, uid_t(-1), st.st_gid);
  // After the owner: a change of owner clears the set-id bits.
  (void)::fchmod(to, st.st_mode & 07777);
  const ssize_t listSize = ::listxattr(from.constData(), nullptr, 0);
  if (listSize <= 0) return;
  std::vector<char> names(size_t(listSize) + 1, '\0');
  const ssize_t got = ::listxattr(from.constData(), names.data(), names.size() - 1);
  for (ssize_t at = 0; at < got;) {
    const char* attribute = names.data() + at;
    at += ssize_t(std::strlen(attribute)) + 1;
    const ssize_t size = ::getxattr(from.constData(), attribute, nullptr, 0);
    if (size < 0) continue;
    std::vector<char> value(size_t(size) + 1);
    const ssize_t read = ::getxattr(from.constData(), attribute, value.data(), value.size());
    if (read >= 0) (void)::fsetxattr(to, attribute, value.data(), size_t(read), 0);
  }
}

void syncFolder(const QString& folder) {
  const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems cannot sync a folder; the rename stands all the same.
  (void)::fsync(fd);
  ::close(fd);
}

bool renameRefused(int error) {
  // No new file in the folder (permissions, a sticky folder, a file that is a
  // mount point of its own): writing in place may still work.
  return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV;
}

}  // namespace

FileTarget inspectFileTarget(const QString& path) {
  FileTarget t;
  t.path = followLinks(path);
  struct stat st {};
  if (::stat(native(t.path).constData(), &st) != 0) {
    t.error = errno;
    return t;
  }
  if (S_ISDIR(st.st_mode))
    t.kind = FileTarget::Kind::Folder;
  else if (S_ISREG(st.st_mode))
    t.kind = FileTarget::Kind::Regular;
  else
    t.kind = FileTarget::Kind::Other;
  t.severalNames = t.kind == FileTarget::Kind::Regular && st.st_nlink > 1;
  t.writable = ::access(native(t.path).constData(), W_OK) == 0;
  return t;
}

int overwriteInPlace(const QString& path, const QByteArray& bytes) {
  const int fd = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st {};
  int error = errorOf(::fstat(fd, &st));
  // Room first: a disk that fills up then fails the save before the first
  // old byte is overwritten. File systems without it just go on.
  if (error == 0 && bytes.size() > st.st_size) {
    const int rc = ::posix_fallocate(fd, 0, off_t(bytes.size()));
    if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) error = rc;
  }
  // One write over the old bytes (never a cut to nothing first), then the
  // length: a kill in between leaves the new picture with the old tail.
  if (error == 0) error = writeAll(fd, bytes);
  if (error == 0 && st.st_size > bytes.size()) error = errorOf(::ftruncate(fd, off_t(bytes.size())));
  if (error == 0) error = errorOf(::fdatasync(fd));
  const int closed = closeChecked(fd);
  return error != 0 ? error : closed;
}

int replaceThroughTemporary(const QString& path, const QByteArray& bytes, bool* renameImpossible) {
  *renameImpossible = false;
  struct stat old {};
  const bool replacing = ::stat(native(path).constData(), &old) == 0;
  QString temporary;
  const int fd = createTemporary(path, replacing, &temporary);
  if (fd < 0) {
    const int error = errno;
    *renameImpossible = renameRefused(error) || error == EROFS;
    return error;
  }
  int error = writeAll(fd, bytes);
  if (error == 0 && replacing) copyAttributes(native(path), old, fd);
  if (error == 0) error = errorOf(::fsync(fd));
  const int closed = closeChecked(fd);
  if (error == 0) error = closed;
  if (error == 0) {
    error = errorOf(::rename(native(temporary).constData(), native(path).constData()));
    *renameImpossible = error != 0 && renameRefused(error);
  }
  if (error != 0) {
    ::unlink(native(temporary).constData());
    return error;
  }
  syncFolder(QFileInfo(path).absolutePath());
  return 0;
}

void removeLeftoverTemporaries(const QString& folder) {
  DIR* dir = ::opendir(native(folder).constData());
  if (!dir) return;
  const QDir base(folder);
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') continue;
    const QString name = QFile::decodeName(entry->d_name);
    const QRegularExpressionMatch m = temporaryPattern().match(name);
    if (!m.hasMatch()) continue;
    const qint64 pid = m.captured(1).toLongLong();
    // A live writer (this process or another) may be about to rename it;
    // EPERM means alive under another user.
    if (pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)) continue;
    ::unlink(native(base.filePath(name)).constData());
  }
  ::closedir(dir);
}
#endif

}  // namespace laserpic::platform
