// SPDX-License-Identifier: GPL-3.0-or-later
// The helper's confinement: it may change no file, it ends with the program
// that started it, and it ends at its deadline even when nobody watches it.
#include "platform/helper_sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "platform/child_limits.h"

using namespace laserpic;

namespace {

const QString kProbe = QStringLiteral(SANDBOX_PROBE);
const QString kHelper = QStringLiteral(DECODER_PROGRAM);

// "R", "S", "Z"...; empty when the process is gone.
QByteArray stateOf(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return {};
  QByteArray state;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("State:")) state = line.mid(6).trimmed().left(1);
  return state;
}

bool gone(qint64 pid) {
  const QByteArray state = stateOf(pid);
  return state.isEmpty() || state == "Z" || state == "X";
}

bool filtered(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  return status.open(QIODevice::ReadOnly) && status.readAll().contains("\nSeccomp:\t2");
}

// Waits, within a deadline far beyond what it takes, for `done`.
template <typename Check>
bool eventually(Check done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    QThread::msleep(50);
  }
  return done();
}

// A fifo that somebody holds open for writing: a reader blocks on it, and
// gets no end of file when another writer goes.
class HeldFifo {
 public:
  explicit HeldFifo(const QTemporaryDir& dir) : mPath(dir.filePath(QStringLiteral("fifo"))) {
    if (mkfifo(mPath.toLocal8Bit().constData(), 0600) == 0)
      mWriter = open(mPath.toLocal8Bit().constData(), O_RDWR);
  }
  ~HeldFifo() {
    if (mWriter >= 0) close(mWriter);
  }
  bool ok() const { return mWriter >= 0; }
  const QString& path() const { return mPath; }

 private:
  QString mPath;
  int mWriter = -1;
};

}  // namespace

TEST(HelperSandbox, EveryChangeToTheFileSystemFails) {
  const char* refused[] = {"open-write", "open-read-write", "open-truncate", "create",
                           "creat",      "unnamed-file",    "truncate",      "truncate-standard-input",
                           "rename",     "unlink",          "mkdir",         "rmdir",
                           "link",       "symlink",         "mkfifo",        "chmod",
                           "utimes"};
  // With Landlock where the kernel has it, and with the filter alone.
  for (const char* noLandlock : {"", "1"}) {
    SCOPED_TRACE(noLandlock);
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("existing")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly) && existing.write("kept") == 4);
    existing.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QFileDevice::Permissions permissions = existing.permissions();

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(platform::kNoLandlockEnvironment),
                       QString::fromLatin1(noLandlock));
    probe.setProcessEnvironment(environment);
    probe.start(kProbe, {QStringLiteral("try"), dir.path()});
    ASSERT_TRUE(probe.waitForFinished(60000));
    // A missing Landlock is a note, not a failure.
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    if (*noLandlock) {
      EXPECT_TRUE(probe.readAllStandardError().contains("Landlock"));
    }

    QMap<QByteArray, int> got;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n'))
      if (const QList<QByteArray> words = line.split(' '); words.size() == 2)
        got[words[0]] = words[1].toInt();
    for (const char* name : refused) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(got.contains(name));
      EXPECT_TRUE(got[name] == EPERM || got[name] == EACCES || got[name] == ENOSYS) << got[name];
    }
    // What the decoding libraries need still works.
    EXPECT_EQ(got.value("read", -1), 0);
    EXPECT_EQ(got.value("shared-memory", -1), 0);

    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("kept"));
    EXPECT_EQ(existing.permissions(), permissions);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList({QStringLiteral("existing"), QStringLiteral("folder")}));
  }
}

// A program killed outright cannot stop its helper; a helper waiting on a
// pipe uses no processor time, so no limit of that kind ends it either.
TEST(HelperSandbox, HelperEndsWithTheProgramThatStartedIt) {
  QTemporaryDir dir;
  const HeldFifo fifo(dir);
  ASSERT_TRUE(fifo.ok());
  QProcess program;
  program.start(kProbe, {QStringLiteral("hold"), kHelper, fifo.path()});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(eventually([&] {
    program.waitForReadyRead(50);
    return program.canReadLine();
  })) << program.readAllStandardError().toStdString();
  const qint64 helper = program.readLine().trimmed().toLongLong();
  ASSERT_GT(helper, 0);
  // The real helper confines itself before it reads, and then waits.
  EXPECT_TRUE(eventually([&] { return filtered(helper); }));
  ASSERT_FALSE(gone(helper));

  program.kill();
  ASSERT_TRUE(program.waitForFinished());
  const bool ended = eventually([&] { return gone(helper); });
  EXPECT_TRUE(ended);
  if (!ended) ::kill(pid_t(helper), SIGKILL);
}

TEST(HelperSandbox, HelperEndsAtItsOwnDeadline) {
  QTemporaryDir dir;
  const HeldFifo fifo(dir);
  ASSERT_TRUE(fifo.ok());
  QProcess helper;
  helper.setStandardInputFile(fifo.path());
  platform::limitChild(helper, {0, 0, 300});
  helper.start(kHelper, {QStringLiteral("svg")});
  ASSERT_TRUE(helper.waitForStarted());
  const bool ended = helper.waitForFinished(30000);
  EXPECT_TRUE(ended);
  if (!ended) {
    helper.kill();
    return;
  }
  EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(platform::childEnd(helper.exitCode()), platform::ChildEnd::WallLimit) << helper.exitCode();
}
