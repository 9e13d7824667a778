// SPDX-License-Identifier: GPL-3.0-or-later
// saveWholeFile under a kill at any moment, and what a save keeps of the
// file it replaces.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <random>

#include "model/picture_file.h"
#include "platform/file_replace.h"
#include "support/qt_printers.h"
#include "support/temp_files.h"

using namespace laserpic;
using fakes::readTestFile;
using fakes::writeTestFile;

namespace {

constexpr uid_t kNobody = 65534;

// Two pictures that differ in every byte, so a torn file shows.
QByteArray picture(char seed) {
  QByteArray b(model::kPictureFileSize, '\0');
  for (int i = 0; i < b.size(); ++i) b[i] = char(seed + i % 97);
  return b;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Every entry of the folder but . and .., hidden ones included.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool save(const QString& path, const QByteArray& bytes) {
  QString reason;
  return model::saveWholeFile(path, bytes, &reason);
}

class WholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    // The ordinary user the locked-folder saves run as must reach it.
    ASSERT_EQ(::chmod(native(mDir.path()).constData(), 0755), 0);
  }
  QString path(const QString& name) const { return mDir.filePath(name); }
  QTemporaryDir mDir;
};

// A process saving the two pictures in turn is killed at a random moment,
// again and again: the picture is always one of them, whole. As root a
// folder without write permission takes new files all the same, so the
// locked folder's saver runs as nobody.
TEST_F(WholeFileTest, AKillAtAnyMomentLeavesTheOldOrTheNewPicture) {
  const QByteArray first = picture('a');
  const QByteArray second = picture('K');
  const struct {
    const char* name;
    bool lockedFolder;  // no temporary file can go there: the save writes in place
  } cases[] = {{"writable folder", false}, {"locked folder", true}};
  std::mt19937 random(2718);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = path(c.name);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/pic.fgr");
    {
      QFile f(target);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(first);
    }
    ASSERT_EQ(::chmod(native(target).constData(), 0666), 0);
    if (c.lockedFolder) {
      if (::getuid() != 0) GTEST_SKIP() << "needs root to save as another user";
      ASSERT_EQ(::chmod(native(folder).constData(), 0555), 0);
    }

    for (int kill = 0; kill < 50; ++kill) {
      SCOPED_TRACE(kill);
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      const pid_t saver = ::fork();
      ASSERT_GE(saver, 0);
      if (saver == 0) {
        ::close(ready[0]);
        if (c.lockedFolder && ::setuid(kNobody) != 0) ::_exit(2);
        for (std::uint64_t n = 0;; ++n) {
          if (!save(target, n % 2 ? first : second)) ::_exit(3);
          if (n == 0 && ::write(ready[1], "!", 1) != 1) ::_exit(4);
        }
      }
      ::close(ready[1]);
      char byte = 0;
      const bool saving = ::read(ready[0], &byte, 1) == 1;
      ::close(ready[0]);
      // The kill's moment is the point of the test: anywhere in a save.
      if (saving) ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
      ::kill(saver, SIGKILL);
      int status = 0;
      ASSERT_EQ(::waitpid(saver, &status, 0), saver);
      ASSERT_TRUE(saving) << "the saver failed: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      ASSERT_TRUE(WIFSIGNALED(status));

      const QByteArray now = readTestFile(target);
      ASSERT_EQ(now.size(), model::kPictureFileSize);
      ASSERT_TRUE(now == first || now == second) << "a torn picture";
      if (!c.lockedFolder) {
        // The next save removes what the killed one left.
        ASSERT_TRUE(save(target, first));
        ASSERT_EQ(entries(folder), QStringList{"pic.fgr"});
      } else {
        ASSERT_EQ(entries(folder), QStringList{"pic.fgr"});
      }
    }
    ::chmod(native(folder).constData(), 0755);
  }
}

// A save by rename gives the new file what the old one had: its mode, its
// owner (root may give any), its extended attributes and its ACL.
TEST_F(WholeFileTest, ARenamedSaveKeepsModeOwnerAndAttributes) {
  const QString target = writeTestFile(mDir, QStringLiteral("kept.fgr"), picture('a'));
  const QByteArray file = native(target);
  ASSERT_EQ(::chmod(file.constData(), 0640), 0);
  const bool mayChown = ::getuid() == 0 && ::chown(file.constData(), kNobody, kNobody) == 0;
  const QByteArray note("a note of the user's own");
  const bool userAttributes =
      ::setxattr(file.constData(), "user.laserpic.note", note.constData(), size_t(note.size()), 0) == 0;
  // An access ACL (version 2): owner rw, one named user r, group r, mask r, others none.
  const std::uint32_t acl[] = {2,          0x00060001, 0xffffffff, 0x00040002, 0x000003e9, 0x00040004,
                               0xffffffff, 0x00040010, 0xffffffff, 0x00000020, 0xffffffff};
  const bool acls = ::setxattr(file.constData(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;
  struct stat before {};
  ASSERT_EQ(::stat(file.constData(), &before), 0);

  ASSERT_TRUE(save(target, picture('K')));
  struct stat after {};
  ASSERT_EQ(::stat(file.constData(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "not saved by rename";
  EXPECT_EQ(readTestFile(target), picture('K'));

  auto attribute = [&](const char* name) {
    char value[256];
    const ssize_t n = ::getxattr(file.constData(), name, value, sizeof value);
    return n < 0 ? QByteArray() : QByteArray(value, int(n));
  };
  const struct {
    const char* what;
    bool tried;
    bool kept;
  } checks[] = {
      {"mode", true, (after.st_mode & 07777) == (before.st_mode & 07777)},
      {"owner", mayChown, after.st_uid == kNobody && after.st_gid == kNobody},
      {"extended attribute", userAttributes, attribute("user.laserpic.note") == note},
      {"ACL", acls,
       attribute("system.posix_acl_access") == QByteArray(reinterpret_cast<const char*>(acl), sizeof acl)},
  };
  for (const auto& c : checks) {
    if (!c.tried) {
      std::printf("The %s cannot be set here; its check is left out.\n", c.what);
      continue;
    }
    EXPECT_TRUE(c.kept) << c.what;
  }
}

// Every name of a file with several hard links sees the new picture.
TEST_F(WholeFileTest, EveryHardLinkSeesTheNewPicture) {
  const QString target = writeTestFile(mDir, QStringLiteral("one.fgr"), picture('a'));
  ASSERT_EQ(::link(native(target).constData(), native(path("two.fgr")).constData()), 0);
  ASSERT_TRUE(save(target, picture('K')));
  EXPECT_EQ(readTestFile(path("one.fgr")), picture('K'));
  EXPECT_EQ(readTestFile(path("two.fgr")), picture('K'));
  struct stat st {};
  ASSERT_EQ(::stat(native(target).constData(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);
  // A longer file is cut to the picture, a shorter one grows to it.
  for (const int size : {5000, 10}) {
    SCOPED_TRACE(size);
    writeTestFile(mDir, QStringLiteral("one.fgr"), QByteArray(size, 'z'));
    ASSERT_TRUE(save(path("two.fgr"), picture('a')));
    EXPECT_EQ(readTestFile(path("one.fgr")), picture('a'));
  }
}

// Only the temporary files of writers that are gone are removed; a live
// writer's, and files that merely look alike, stay.
TEST_F(WholeFileTest, ASaveRemovesOnlyLeftoversOfGoneWriters) {
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const QString dead = QStringLiteral(".pic.fgr.laserpic-%1-Ab3dE9").arg(gone);
  const QString live = QStringLiteral(".pic.fgr.laserpic-%1-Ab3dE9").arg(::getpid());
  const QStringList lookalikes = {QStringLiteral(".pic.fgr.laserpic-x-Ab3dE9"),
                                  QStringLiteral("pic.fgr.laserpic-1-Ab3dE9")};
  for (const QString& name : QStringList{dead, live} + lookalikes) writeTestFile(mDir, name, "x");
  EXPECT_TRUE(platform::isSaveTemporaryName(dead));
  ASSERT_TRUE(save(path("pic.fgr"), picture('a')));
  QStringList expected = QStringList{live, QStringLiteral("pic.fgr")} + lookalikes;
  expected.sort();
  QStringList left = entries(mDir.path());
  left.sort();
  EXPECT_EQ(left, expected);
}

}  // namespace
