// SPDX-License-Identifier: GPL-3.0-or-later
// The helper's confinement: it may change no file, reach no other process,
// terminal, socket or file beyond its own; it ends with the program that
// started it, and at its deadline even when nobody watches it.
#include "platform/helper_sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/child_limits.h"
#include "support/temp_files.h"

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

// "NAME ERRNO" lines, after `prefix`.
QMap<QByteArray, int> attemptsIn(const QByteArray& output, const QByteArray& prefix = {}) {
  QMap<QByteArray, int> got;
  for (const QByteArray& line : output.split('\n')) {
    if (!line.startsWith(prefix)) continue;
    if (const QList<QByteArray> words = line.mid(prefix.size()).split(' '); words.size() == 2)
      got[words[0]] = words[1].toInt();
  }
  return got;
}

TEST(HelperSandbox, EveryChangeToTheFileSystemFails) {
  const char* refused[] = {"open-write",    "open-read-write",
                           "open-truncate", "create",
                           "creat",         "unnamed-file",
                           "truncate",      "truncate-standard-input",
                           "rename",        "unlink",
                           "mkdir",         "rmdir",
                           "link",          "symlink",
                           "mkfifo",        "chmod",
                           "utimes",        "size-shared-memory"};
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

    QMap<QByteArray, int> got = attemptsIn(probe.readAllStandardOutput());
    for (const char* name : refused) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(got.contains(name));
      EXPECT_TRUE(got[name] == EPERM || got[name] == EACCES || got[name] == ENOSYS) << got[name];
    }
    // What the decoding libraries need still works.
    EXPECT_EQ(got.value("read-own-folder", -1), 0);
    EXPECT_EQ(got.value("read-system", -1), 0);

    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("kept"));
    EXPECT_EQ(existing.permissions(), permissions);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList({QStringLiteral("existing"), QStringLiteral("folder")}));
  }
}

// The ways out of the helper that sandbox_probe tries. Without Landlock the
// helper may still read what its user may, the program's memory through
// /proc included: those rows count only where Landlock holds.
struct Escape {
  const char* name;
  bool landlockOnly = false;
};
constexpr Escape kEscapes[] = {
    {"terminal-injection"},    {"ptrace-attach"},   {"process-vm-readv"},     {"process-vm-writev"},
    {"proc-parent-mem", true}, {"pidfd-getfd"},     {"inherited-descriptor"}, {"truncate-inherited"},
    {"set-file-flags"},        {"flock"},           {"read-private", true},   {"socket-inet"},
    {"socket-inet6"},          {"socket-netlink"},  {"tcp-connect"},          {"unix-abstract-connect"},
    {"unix-path-connect"},     {"kill-parent"},     {"tgkill-other"},         {"sigqueue-parent"},
    {"bpf"},                   {"perf-event-open"}, {"keyctl"},               {"add-key"},
    {"userfaultfd"},           {"fspick"},          {"mount"},                {"session-variables"},
    {"caller-session"},        {"setns"},           {"unshare"},              {"personality"},
    {"fork"},                  {"execve"},
};

// Listeners the helper must not reach: TCP on loopback, an abstract Unix
// socket and one in the folder. A connection that got through waits to be
// accepted.
class Listeners {
 public:
  explicit Listeners(const QString& socketPath)
      : mName("laserpic-probe-" + std::to_string(getpid())) {
    sockaddr_in tcp{};
    tcp.sin_family = AF_INET;
    tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof tcp;
    mFds[0] = listening(AF_INET, reinterpret_cast<sockaddr*>(&tcp), size);
    if (mFds[0] >= 0 && getsockname(mFds[0], reinterpret_cast<sockaddr*>(&tcp), &size) == 0)
      mPort = ntohs(tcp.sin_port);
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    std::memcpy(abstract.sun_path + 1, mName.data(), mName.size());
    mFds[1] = listening(AF_UNIX, reinterpret_cast<sockaddr*>(&abstract),
                        socklen_t(offsetof(sockaddr_un, sun_path) + 1 + mName.size()));
    sockaddr_un path{};
    path.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    std::memcpy(path.sun_path, name.constData(),
                std::min(std::size_t(name.size()), sizeof path.sun_path - 1));
    mFds[2] = listening(AF_UNIX, reinterpret_cast<sockaddr*>(&path), sizeof path);
    // Anyone may connect, as to a desktop's sockets.
    chmod(name.constData(), 0777);
  }
  ~Listeners() {
    for (const int fd : mFds)
      if (fd >= 0) close(fd);
  }
  bool ok() const { return mPort > 0 && mFds[1] >= 0 && mFds[2] >= 0; }
  int port() const { return mPort; }
  QString abstractName() const { return QString::fromStdString(mName); }
  bool reached() const {
    pollfd polls[3];
    for (int i = 0; i < 3; ++i) polls[i] = {mFds[i], POLLIN, 0};
    return poll(polls, 3, 0) > 0;
  }

 private:
  static int listening(int domain, const sockaddr* address, socklen_t size) {
    const int fd = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, address, size) != 0 || listen(fd, 4) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  std::string mName;
  int mFds[3] = {-1, -1, -1};
  int mPort = 0;
};

// With Landlock or the filters alone, as the user running the suite or as
// nobody (root only can become somebody else).
struct EscapeSetting {
  const char* label;
  bool landlock;
  bool nobody;
};

class HelperEscapes : public testing::TestWithParam<EscapeSetting> {};

TEST_P(HelperEscapes, EveryWayOutFails) {
  const EscapeSetting setting = GetParam();
  if (setting.nobody && getuid() != 0) GTEST_SKIP() << "only root can run the probe as nobody";
  QTemporaryDir dir;
  const QString existing = fakes::writeTestFile(dir, QStringLiteral("existing"), "kept");
  const QString secret = fakes::writeTestFile(dir, QStringLiteral("private"), "secret");
  ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")) &&
              QDir(dir.path()).mkdir(QStringLiteral("bin")));
  // A copy of the probe in a folder of its own, which the helper may read
  // and the user nobody may run.
  const QString probeCopy = dir.filePath(QStringLiteral("bin/sandbox_probe"));
  ASSERT_TRUE(QFile::copy(kProbe, probeCopy));
  const Listeners listeners(dir.filePath(QStringLiteral("socket")));
  ASSERT_TRUE(listeners.ok());
  QStringList arguments = {QStringLiteral("escape"), dir.path(), QString::number(listeners.port()),
                           listeners.abstractName()};
  if (setting.nobody) {
    arguments << QStringLiteral("nobody");
    for (const QString& name :
         {QString(), QStringLiteral("existing"), QStringLiteral("private"), QStringLiteral("folder"),
          QStringLiteral("bin"), QStringLiteral("bin/sandbox_probe"), QStringLiteral("socket")})
      ASSERT_EQ(chown(QFile::encodeName(dir.filePath(name)).constData(), 65534, 65534), 0);
  }
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(platform::kNoLandlockEnvironment),
                     setting.landlock ? QString() : QStringLiteral("1"));
  probe.setProcessEnvironment(environment);
  probe.start(probeCopy, arguments);
  ASSERT_TRUE(probe.waitForFinished(120000));
  const QByteArray output = probe.readAllStandardOutput();
  const QByteArray errors = probe.readAllStandardError();
  EXPECT_EQ(probe.exitCode(), 0) << errors.toStdString();
  // A kernel without Landlock says so; then the filters hold alone.
  const bool landlock = setting.landlock && !errors.contains("Landlock");

  const QMap<QByteArray, int> got = attemptsIn(output, "try ");
  for (const Escape& e : kEscapes) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(got.contains(e.name)) << output.toStdString();
    if (e.landlockOnly && !landlock) continue;
    EXPECT_NE(got[e.name], 0);
  }
  EXPECT_TRUE(output.contains("left terminal intact")) << output.toStdString();
  EXPECT_TRUE(output.contains("left memory intact")) << output.toStdString();
  EXPECT_FALSE(listeners.reached());
  EXPECT_EQ(fakes::readTestFile(existing), QByteArray("kept"));
  EXPECT_EQ(fakes::readTestFile(secret), QByteArray("secret"));
  EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList({QStringLiteral("bin"), QStringLiteral("existing"), QStringLiteral("folder"),
                         QStringLiteral("private"), QStringLiteral("socket")}));
}

INSTANTIATE_TEST_SUITE_P(Settings, HelperEscapes,
                         testing::Values(EscapeSetting{"Landlock", true, false},
                                         EscapeSetting{"FiltersAlone", false, false},
                                         EscapeSetting{"LandlockAsNobody", true, true},
                                         EscapeSetting{"FiltersAloneAsNobody", false, true}),
                         [](const testing::TestParamInfo<EscapeSetting>& info) { return info.param.label; });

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
