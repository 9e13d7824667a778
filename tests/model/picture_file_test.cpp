// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <functional>
#include <iostream>

#include "model/file_errors.h"
#include "model/picture_file.h"
#include "support/qt_printers.h"

using namespace laserpic::model;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Byte i holds i mod 251, so every stretch of the file is recognisable.
QByteArray patternBytes(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = char(i % 251);
  return b;
}

FigureModel startModel() {
  FigureModel m;
  clearFigure(m);
  return m;
}

class PictureFileTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return mDir.filePath(name); }
  QTemporaryDir mDir;
};

constexpr auto kAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
constexpr auto kReadAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                               QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
constexpr auto kReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;

// Runs a file operation in a child process as an ordinary user (root may
// write anything, so permissions would not stop it) and hands back its result.
FileResult asOrdinaryUser(const std::function<FileResult()>& operation) {
  int channel[2];
  if (pipe(channel) != 0) return {FileResult::Kind::Ok, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (getuid() == 0 && setuid(65534) != 0) _exit(2);
    const FileResult r = operation();
    const QByteArray reply = QByteArray::number(int(r.kind)) + '\n' + r.message.toUtf8();
    (void)!write(channel[1], reply.constData(), reply.size());
    _exit(0);
  }
  close(channel[1]);
  QByteArray reply;
  char buffer[512];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) reply.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const qsizetype cut = reply.indexOf('\n');
  if (cut < 0) return {FileResult::Kind::Ok, "the child gave no answer"};
  return {FileResult::Kind(reply.left(cut).toInt()), QString::fromUtf8(reply.mid(cut + 1))};
}

// Makes `dir` a disk with no room left for this process alone: a tmpfs of
// one page, filled, in a mount namespace of its own (any user may make one
// where the system allows user namespaces). Call it in a child process.
bool mountFullDisk(const QString& dir) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  // A process that changed its user is not dumpable, and its maps would
  // then belong to root.
  prctl(PR_SET_DUMPABLE, 1);
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  auto put = [](const char* file, const QByteArray& text) {
    QFile f(QString::fromLatin1(file));
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
  };
  if (!put("/proc/self/setgroups", "deny") ||
      !put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
      !put("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
    return false;
  if (mount("tmpfs", dir.toLocal8Bit().constData(), "tmpfs", 0, "size=4k") != 0) return false;
  QFile filler(dir + "/filler");
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  while (filler.write(QByteArray(512, 'x')) == 512) {
  }
  return true;
}

// Whether a child can make a disk with mountFullDisk.
bool fullDisksCanBeMade(const QString& dir) {
  const pid_t child = fork();
  if (child == 0) _exit(mountFullDisk(dir) ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST_F(PictureFileTest, SaveRightAfterStartWrites2048BytesOf127) {
  FigureModel m = startModel();
  ASSERT_TRUE(savePictureFile(m, path("a.fgr")).ok());
  EXPECT_EQ(readAll(path("a.fgr")), QByteArray(2048, char(127)));
}

TEST_F(PictureFileTest, SpareStretchesSurviveOpenAndSaveUnderAnotherName) {
  const QByteArray original = patternBytes(2048);
  writeAll(path("in.fgr"), original);
  FigureModel m = startModel();
  ASSERT_TRUE(openPictureFile(m, path("in.fgr")).ok());
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(m.PicX[i], std::uint8_t(original[i]));
    EXPECT_EQ(m.PicY[i], std::uint8_t(original[1024 + i]));
  }
  m.PicX[5] = 1;
  m.PicY[7] = 2;
  ASSERT_TRUE(savePictureFile(m, path("out.fgr")).ok());

  QByteArray expected = original;
  expected[5] = 1;
  expected[1024 + 7] = 2;
  EXPECT_EQ(readAll(path("out.fgr")), expected);
}

TEST_F(PictureFileTest, ShortFileIsRefusedAndChangesNothing) {
  writeAll(path("short.fgr"), patternBytes(1500));
  FigureModel m = startModel();
  m.PicX[0] = 9;
  const FigureModel before = m;

  const FileResult r = openPictureFile(m, path("short.fgr"));
  EXPECT_EQ(r.kind, FileResult::Kind::TooShort);
  EXPECT_TRUE(r.message.contains("Read beyond end of file"));
  EXPECT_TRUE(r.message.contains("short.fgr"));
  EXPECT_EQ(m.FileImage, before.FileImage);
  EXPECT_EQ(m.PicX, before.PicX);
  EXPECT_EQ(m.PicY, before.PicY);

  // So the next save carries none of the short file's bytes.
  ASSERT_TRUE(savePictureFile(m, path("next.fgr")).ok());
  QByteArray expected(2048, char(127));
  expected[0] = 9;
  EXPECT_EQ(readAll(path("next.fgr")), expected);
}

TEST_F(PictureFileTest, LongerFileGivesItsFirst2048Bytes) {
  const QByteArray bytes = patternBytes(5000);
  writeAll(path("long.fgr"), bytes);
  FigureModel m = startModel();
  ASSERT_TRUE(openPictureFile(m, path("long.fgr")).ok());
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.FileImage.data()), 2048), bytes.left(2048));
  // Bytes past the file's part of the image keep the 127 of ClearPicture.
  EXPECT_EQ(m.FileImage[2048], 127);
  EXPECT_EQ(m.PicY[255], std::uint8_t(bytes[1279]));
}

TEST_F(PictureFileTest, MissingFileIsNotFound) {
  FigureModel m = startModel();
  EXPECT_EQ(openPictureFile(m, path("none.fgr")).kind, FileResult::Kind::NotFound);
  EXPECT_EQ(openPictureFile(m, mDir.path()).kind, FileResult::Kind::NotFound);
}

TEST_F(PictureFileTest, ReadOnlyFileOpens) {
  writeAll(path("ro.fgr"), patternBytes(2048));
  const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  QFile::setPermissions(path("ro.fgr"), readable);
  QFile::setPermissions(mDir.path(), readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                         QFileDevice::ExeOther | QFileDevice::WriteOwner);
  // Root may write anything; the child drops to an ordinary user so that
  // opening for writing would really fail.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (getuid() == 0 && setuid(65534) != 0) _exit(2);
    FigureModel m;
    clearFigure(m);
    _exit(openPictureFile(m, path("ro.fgr")).ok() && m.PicX[3] == 3 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PictureFileTest, SaveIntoMissingFolderFailsWithPath) {
  FigureModel m = startModel();
  const FileResult r = savePictureFile(m, path("no/such/dir/x.fgr"));
  EXPECT_EQ(r.kind, FileResult::Kind::WriteFailed);
  EXPECT_TRUE(r.message.contains("x.fgr"));
}

// The disk fills up during the save: run it in a child whose file size limit
// is below 2048 bytes (this works for root too, unlike permissions).
TEST_F(PictureFileTest, FailedSaveLeavesOldFileIntact) {
  const QByteArray old = patternBytes(2048);
  writeAll(path("keep.fgr"), old);

  for (const rlim_t limit : {rlim_t(0), rlim_t(1000), rlim_t(2047)}) {
    SCOPED_TRACE(limit);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail instead of killing
      const struct rlimit cap { limit, limit };
      setrlimit(RLIMIT_FSIZE, &cap);
      FigureModel m;
      clearFigure(m);
      const FileResult r = savePictureFile(m, path("keep.fgr"));
      _exit(r.kind == FileResult::Kind::WriteFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_EQ(readAll(path("keep.fgr")), old);
  }
  // No temporary file is left behind.
  EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files), QStringList{"keep.fgr"});
}

// Only a regular file is replaced. A fifo or a device node, or a link to
// one, would be swapped for a plain file (with the device in /dev itself,
// for root); they are refused and stay as they were. A link to a regular
// file keeps working: the file it names gets the bytes, the link stays.
TEST_F(PictureFileTest, SaveRefusesWhatIsNotARegularFile) {
  ASSERT_EQ(mkfifo(path("pipe").toLocal8Bit().constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(path("pipe"), path("to-pipe.fgr")));
  ASSERT_TRUE(QFile::link("/dev/null", path("to-null.fgr")));
  writeAll(path("real.fgr"), patternBytes(10));
  ASSERT_TRUE(QFile::link(path("real.fgr"), path("to-real.fgr")));
  const struct {
    const char* name;
    bool written;
  } cases[] = {
      {"pipe", false},
      {"to-pipe.fgr", false},
      {"to-null.fgr", false},
      {"to-real.fgr", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FigureModel m = startModel();
    const FileResult r = savePictureFile(m, path(c.name));
    if (c.written) {
      EXPECT_TRUE(r.ok()) << r.message.toStdString();
      EXPECT_EQ(readAll(path("real.fgr")), QByteArray(2048, char(127)));
      EXPECT_TRUE(QFileInfo(path(c.name)).isSymLink());
    } else {
      EXPECT_EQ(r.kind, FileResult::Kind::WriteFailed);
      EXPECT_EQ(r.message.toStdString(), (QStringLiteral("Не удалось записать файл\n") + path(c.name) +
                                          QStringLiteral("\nэто не обычный файл"))
                                             .toStdString());
      EXPECT_TRUE(hasUnsavedChanges(m));
    }
  }
  struct stat pipe {};
  ASSERT_EQ(stat(path("pipe").toLocal8Bit().constData(), &pipe), 0);
  EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
  struct stat null {};
  ASSERT_EQ(stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
  EXPECT_TRUE(QFileInfo(path("to-null.fgr")).isSymLink());
}

TEST_F(PictureFileTest, PictureNameFromPath) {
  QDir(mDir.path()).mkpath("a.b");
  writeAll(path("star01.fgr"), {});
  writeAll(path("noext"), {});
  writeAll(path("a.b/pic"), {});
  writeAll(path("two.dots.fgr"), {});
  const struct {
    QString path;
    QString name;
  } cases[] = {
      {path("star01.fgr"), "star01"},     {path("noext"), "noext"},          {path("a.b/pic"), "pic"},
      {path("two.dots.fgr"), "two.dots"}, {path("missing.fgr"), " NoName "}, {QString(), " NoName "},
      {mDir.path(), " NoName "},
  };
  for (const auto& c : cases) EXPECT_EQ(pictureNameFromPath(c.path), c.name) << c.path.toStdString();
}

// Every failure names what failed, the full path and why, and the user reads
// only Russian: the headlines kept in English are the runtime's own words.
TEST_F(PictureFileTest, FailuresAreReportedInRussian) {
  QFile::setPermissions(mDir.path(), kAll);
  writeAll(path("short.fgr"), patternBytes(1500));
  writeAll(path("secret.fgr"), patternBytes(2048));
  QFile::setPermissions(path("secret.fgr"), QFileDevice::WriteOwner);
  writeAll(path("locked.fgr"), patternBytes(2048));
  QFile::setPermissions(path("locked.fgr"), kReadAndEnter & ~QFileDevice::ExeOwner);
  QDir(mDir.path()).mkdir("folder.fgr");
  QFile::setPermissions(path("folder.fgr"), kAll);
  QDir(mDir.path()).mkdir("closed");
  QFile::setPermissions(path("closed"), kReadAndEnter);
  QDir(mDir.path()).mkdir("full");
  QFile::setPermissions(path("full"), kAll);

  auto open = [](const QString& p) {
    return [p] {
      FigureModel m;
      return openPictureFile(m, p);
    };
  };
  auto save = [](const QString& p, rlim_t sizeLimit = RLIM_INFINITY) {
    return [p, sizeLimit] {
      std::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit cap { sizeLimit, sizeLimit };
      setrlimit(RLIMIT_FSIZE, &cap);
      FigureModel m;
      clearFigure(m);
      return savePictureFile(m, p);
    };
  };
  const struct {
    const char* name;
    std::function<FileResult()> operation;
    FileResult::Kind kind;
    QString headline;
    QString reason;  // empty: the message is the headline alone
    QString shownPath;
  } cases[] = {
      {"missing file", open(path("none.fgr")), FileResult::Kind::NotFound, "Файл не найден !", {}, {}},
      {"short file", open(path("short.fgr")), FileResult::Kind::TooShort, "Read beyond end of file",
       "(прочитано байт: 1500 из 2048)", path("short.fgr")},
      {"unreadable file", open(path("secret.fgr")), FileResult::Kind::ReadFailed, "Не удалось открыть файл",
       "доступ запрещён", path("secret.fgr")},
      {"missing folder", save(path("no/such/x.fgr")), FileResult::Kind::WriteFailed,
       "Не удалось записать файл", "нет такого файла или папки", path("no/such/x.fgr")},
      {"a folder's name", save(path("folder.fgr")), FileResult::Kind::WriteFailed, "Не удалось записать файл",
       "это папка, а не файл", path("folder.fgr")},
      {"new file in a locked folder", save(path("closed/new.fgr")), FileResult::Kind::WriteFailed,
       "Не удалось записать файл", "доступ запрещён", path("closed/new.fgr")},
      {"write-protected file", save(path("locked.fgr")), FileResult::Kind::WriteFailed,
       "Не удалось записать файл", "файл защищён от записи", path("locked.fgr")},
      {"file size limit", save(path("big.fgr"), 1000), FileResult::Kind::WriteFailed,
       "Не удалось записать файл", "файл слишком велик", path("big.fgr")},
      // A disk with no room left (devices such as /dev/full are refused
      // before any write, being no regular files).
      {"full disk",
       [this, save] {
         return mountFullDisk(path("full")) ? save(path("full/x.fgr"))()
                                            : FileResult{FileResult::Kind::Ok, "no full disk"};
       },
       FileResult::Kind::WriteFailed, "Disk full", "на диске не осталось места", path("full/x.fgr")},
  };
  const bool fullDisks = fullDisksCanBeMade(path("full"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!fullDisks && c.shownPath == path("full/x.fgr")) {
      std::cout << "No user namespaces here: the full disk goes untried.\n";
      continue;
    }
    const FileResult r = asOrdinaryUser(c.operation);
    EXPECT_EQ(r.kind, c.kind);
    const QStringList expected =
        c.reason.isEmpty() ? QStringList{c.headline} : QStringList{c.headline, c.shownPath, c.reason};
    EXPECT_EQ(r.message.split('\n'), expected);
  }
  EXPECT_EQ(readAll(path("locked.fgr")), patternBytes(2048));
  QFile::setPermissions(path("closed"), kAll);
}

// Qt's reasons, in English or already translated, become Russian; an unknown
// one becomes a general reason rather than staying English.
TEST(FileErrorsTest, QtReasonsInRussian) {
  const struct {
    QString qt;
    QString russian;
  } cases[] = {
      {qt_error_string(EACCES), "доступ запрещён"},
      {qt_error_string(ENOSPC), "на диске не осталось места"},
      {qt_error_string(EROFS), "файловая система доступна только для чтения"},
      {"Existing file /home/a/b.fgr is not writable", "файл защищён от записи"},
      {"Filename refers to a directory", "это папка, а не файл"},
      {"Something nobody has seen", "ошибка файловой системы"},
      {"", "ошибка файловой системы"},
      {"Отказано в доступе", "Отказано в доступе"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileErrorInRussian(c.qt), c.russian) << c.qt.toStdString();
  EXPECT_TRUE(isDiskFull(qt_error_string(ENOSPC)));
  EXPECT_FALSE(isDiskFull(qt_error_string(EFBIG)));
}

// A writable file in a folder the user may not write to: no temporary file
// can go beside it, so the save writes the file in place.
TEST_F(PictureFileTest, SaveOverWritableFileInLockedFolder) {
  QFile::setPermissions(mDir.path(), kAll);
  QDir(mDir.path()).mkdir("closed");
  writeAll(path("closed/pic.fgr"), patternBytes(2048));
  QFile::setPermissions(path("closed/pic.fgr"), kReadWrite);
  QFile::setPermissions(path("closed"), kReadAndEnter);

  const FileResult r = asOrdinaryUser([this] {
    FigureModel m;
    clearFigure(m);
    return savePictureFile(m, path("closed/pic.fgr"));
  });
  EXPECT_TRUE(r.ok()) << r.message.toStdString();
  EXPECT_EQ(readAll(path("closed/pic.fgr")), QByteArray(2048, char(127)));
  QFile::setPermissions(path("closed"), kAll);
}
