// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <iterator>
#include <mutex>
#endif

namespace laserpic::platform {
namespace {

// Plain bytes in, no allocation: the signal handler reads lock files too.
qint64 holderOf(const char* text, std::size_t size) noexcept {
  std::size_t i = 0;
  while (i < size && (text[i] == ' ' || text[i] == '\t')) ++i;
  qint64 pid = 0;
  std::size_t digits = 0;
  for (; i < size && text[i] >= '0' && text[i] <= '9' && digits < 10; ++i, ++digits)
    pid = pid * 10 + (text[i] - '0');
  const bool lineEnds = i == size || text[i] == '\n' || text[i] == '\r' || text[i] == ' ' || text[i] == '\0';
  if (digits > 0 && lineEnds) return pid;
  // The binary form: the int as the process that wrote it keeps it.
  if (size == sizeof(std::int32_t)) {
    std::int32_t value = 0;
    std::memcpy(&value, text, sizeof value);
    return value > 0 ? value : 0;
  }
  return 0;
}

}  // namespace

qint64 lockFileHolder(const QByteArray& content) {
  return holderOf(content.constData(), static_cast<std::size_t>(content.size()));
}

#ifdef Q_OS_WIN
bool waitUntilSent(SerialHandle h) { return FlushFileBuffers(h) != 0; }
qint64 queuedBytes(SerialHandle h) {
  COMSTAT stat{};
  DWORD errors = 0;
  return ClearCommError(h, &errors, &stat) ? stat.cbOutQue : -1;
}
void discardQueued(SerialHandle h) { PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR); }
bool hasModemLines(SerialHandle) { return true; }

QString lockFilePath(const QString&) { return {}; }
void releaseDevicesOnSignals() {}
void releaseHeldDevices(bool) noexcept {}
void releaseAlsoWith(void (*)(bool) noexcept) {}
void keepRunningOnBrokenPipe() {}
void withoutBrokenPipe(const std::function<void()>& write) { write(); }

// A port opened without sharing is exclusive already; nothing to add.
DeviceClaim::DeviceClaim() = default;
DeviceClaim::DeviceClaim(const QString&) : mHeld(true) {}
DeviceClaim::~DeviceClaim() = default;
DeviceClaim::DeviceClaim(DeviceClaim&& other) noexcept
    : mRefusal(other.mRefusal), mHeld(std::exchange(other.mHeld, false)) {}
DeviceClaim& DeviceClaim::operator=(DeviceClaim&& other) noexcept {
  mRefusal = other.mRefusal;
  mHeld = std::exchange(other.mHeld, false);
  return *this;
}
bool DeviceClaim::held() const { return mHeld; }
void DeviceClaim::notePortHandle(SerialHandle) {}
bool DeviceClaim::presetLine() { return mHeld; }
void DeviceClaim::undoPreset() {}
void DeviceClaim::release() { mHeld = false; }
#else
bool waitUntilSent(SerialHandle fd) {
  int rc;
  do {
    rc = ::tcdrain(fd);
  } while (rc == -1 && errno == EINTR);
  return rc == 0;
}
qint64 queuedBytes(SerialHandle fd) {
  int queued = 0;
  return ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
}
void discardQueued(SerialHandle fd) { ::tcflush(fd, TCOFLUSH); }
bool hasModemLines(SerialHandle fd) {
  int bits = 0;
  return ::ioctl(fd, TIOCMGET, &bits) == 0 || (errno != ENOTTY && errno != EINVAL);
}

struct DeviceClaim::SavedLine {
  termios settings;
};

namespace {

// What a signal handler must put right for one claimed device. The state
// is set last when filling and first when emptying, so the handler never
// reads a half-written slot.
struct HeldDevice {
  enum : int { Free, Filling, Armed };
  std::atomic<int> state{Free};
  std::atomic<int> claimFd{-1};
  std::atomic<int> portFd{-1};
  char lockPath[PATH_MAX] = {};
};
HeldDevice gHeld[8];
// The release functions of other copies of this layer.
using Release = void (*)(bool) noexcept;
std::atomic<Release> gOtherReleases[4];

int armSlot(int fd, const QString& lockPath) {
  const QByteArray path = QFile::encodeName(lockPath);
  for (int i = 0; i < static_cast<int>(std::size(gHeld)); ++i) {
    HeldDevice& h = gHeld[i];
    int expected = HeldDevice::Free;
    if (!h.state.compare_exchange_strong(expected, HeldDevice::Filling)) continue;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(path.size()), sizeof h.lockPath - 1);
    std::memcpy(h.lockPath, path.constData(), n);
    h.lockPath[n] = '\0';
    h.portFd = -1;
    h.claimFd = fd;
    h.state = HeldDevice::Armed;
    return i;
  }
  return -1;
}

void disarmSlot(int slot) {
  if (slot < 0) return;
  HeldDevice& h = gHeld[slot];
  h.state = HeldDevice::Filling;
  h.claimFd = -1;
  h.portFd = -1;
  h.state = HeldDevice::Free;
}

// Async-signal-safe: removes the lock file only if this process wrote it.
void removeOwnLock(const char* path) {
  if (!*path) return;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  char text[64];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n > 0 && holderOf(text, static_cast<std::size_t>(n)) == ::getpid()) ::unlink(path);
}

extern "C" void releaseOnSignal(int signal) {
  const int savedErrno = errno;
  releaseHeldDevices(true);
  errno = savedErrno;
  // The default disposition is back (SA_RESETHAND) and the signal is not
  // blocked (SA_NODEFER): the process ends here, killed by this signal.
  ::raise(signal);
}

// EPERM: the process exists but belongs to someone else.
bool processAlive(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

QByteArray lockContent(const QString& lockPath, bool* exists) {
  QFile file(lockPath);
  *exists = file.exists();
  if (!*exists || !file.open(QIODevice::ReadOnly)) return {};
  return file.read(128);
}

// The live process other than this one that the lock file names, or 0.
qint64 liveHolder(const QString& lockPath) {
  bool exists = false;
  const qint64 pid = lockPath.isEmpty() ? 0 : lockFileHolder(lockContent(lockPath, &exists));
  return pid > 0 && pid != ::getpid() && processAlive(pid) ? pid : 0;
}

// Called while the flock is held. A lock whose process is gone, or one this
// process left, is deleted; one it cannot read is left to Qt's own rules.
qint64 checkLockFile(const QString& lockPath) {
  if (lockPath.isEmpty()) return 0;
  bool exists = false;
  const qint64 pid = lockFileHolder(lockContent(lockPath, &exists));
  if (!exists || pid <= 0) return 0;
  if (pid != ::getpid() && processAlive(pid)) return pid;
  QFile::remove(lockPath);
  return 0;
}

ClaimRefusal refusalFor(int error, const QString& lockPath) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      return {ClaimRefusal::Why::Missing, 0, error};
    case EACCES:
    case EPERM:
      return {ClaimRefusal::Why::NoAccess, 0, error};
    case EBUSY:
      return {ClaimRefusal::Why::Busy, liveHolder(lockPath), error};
    default:
      return {ClaimRefusal::Why::Other, 0, error};
  }
}

}  // namespace

QString lockFilePath(const QString& devicePath) {
  QString name = devicePath.startsWith(QLatin1String("/dev/")) ? devicePath.mid(5) : devicePath;
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  const QString fileName = QStringLiteral("/LCK..") + name;
  const QString folders[] = {
      QStringLiteral("/var/lock"),
      QStringLiteral("/etc/locks"),
      QStringLiteral("/var/spool/locks"),
      QStringLiteral("/var/spool/uucp"),
      QStringLiteral("/tmp"),
      QStringLiteral("/var/tmp"),
      QStringLiteral("/var/lock/lockdev"),
      QStringLiteral("/run/lock"),
      QStandardPaths::writableLocation(QStandardPaths::TempLocation),
  };
  for (const QString& folder : folders) {
    const QFileInfo info(folder);
    const QString path = folder + fileName;
    if (info.isReadable() && (QFile::exists(path) || info.isWritable())) return path;
  }
  return {};
}

void releaseHeldDevices(bool closeDescriptors) noexcept {
  for (HeldDevice& h : gHeld) {
    if (h.state.load() != HeldDevice::Armed) continue;
    const int claim = h.claimFd.load();
    const int port = h.portFd.load();
    // Exclusive mode belongs to the terminal, not to a descriptor: it would
    // outlive this process and keep every later open out.
    ::ioctl(port >= 0 ? port : claim, TIOCNXCL);
    removeOwnLock(h.lockPath);
    if (!closeDescriptors) continue;
    if (port >= 0) ::close(port);
    if (claim >= 0) ::close(claim);
  }
  for (const std::atomic<Release>& other : gOtherReleases)
    if (const Release release = other.load()) release(closeDescriptors);
}

void releaseAlsoWith(Release release) {
  if (release == &releaseHeldDevices) return;
  for (std::atomic<Release>& other : gOtherReleases) {
    Release expected = nullptr;
    if (other.load() == release || other.compare_exchange_strong(expected, release)) return;
  }
}

void releaseDevicesOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                             SIGPROF, SIGXCPU, SIGXFSZ}) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction release {};
      release.sa_handler = releaseOnSignal;
      ::sigemptyset(&release.sa_mask);
      release.sa_flags = SA_RESETHAND | SA_NODEFER;
      ::sigaction(signal, &release, nullptr);
    }
  });
}

void keepRunningOnBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }

void withoutBrokenPipe(const std::function<void()>& write) {
  sigset_t pipe, before;
  ::sigemptyset(&pipe);
  ::sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &before);
  write();
  // A SIGPIPE the write raised waits, blocked, for this thread: take it.
  const timespec now{0, 0};
  while (::sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

DeviceClaim::DeviceClaim() = default;

DeviceClaim::DeviceClaim(const QString& path) {
  const QString lockPath = lockFilePath(path);
  const QByteArray file = path.toLocal8Bit();
  // A file or a fifo is not even opened: the line settings would fail on it
  // with the system's English words, and a fifo has no business being written.
  struct stat info {};
  if (::stat(file.constData(), &info) == 0 && !S_ISCHR(info.st_mode)) {
    mRefusal = {ClaimRefusal::Why::NotSerial, 0, ENOTTY};
    return;
  }
  const int fd = ::open(file.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    mRefusal = refusalFor(errno, lockPath);
    return;
  }
  // A character device that is no terminal line (/dev/null, say).
  if (!::isatty(fd)) {
    ::close(fd);
    mRefusal = {ClaimRefusal::Why::NotSerial, 0, ENOTTY};
    return;
  }
  int exclusive = 0;
  const bool heldExclusively = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
  if (heldExclusively || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    mRefusal = {ClaimRefusal::Why::Busy, liveHolder(lockPath), EBUSY};
    return;
  }
  // Qt's own lock takes the lock file of a live terminal program for stale
  // when it cannot read it as its own, and deletes it: look first.
  if (const qint64 holder = checkLockFile(lockPath); holder > 0) {
    ::close(fd);
    mRefusal = {ClaimRefusal::Why::Busy, holder, EBUSY};
    return;
  }
  mFd = fd;
  mSlot = armSlot(fd, lockPath);
}
DeviceClaim::~DeviceClaim() { release(); }
DeviceClaim::DeviceClaim(DeviceClaim&& other) noexcept
    : mRefusal(other.mRefusal),
      mFd(std::exchange(other.mFd, -1)),
      mSlot(std::exchange(other.mSlot, -1)),
      mSaved(std::move(other.mSaved)) {}
DeviceClaim& DeviceClaim::operator=(DeviceClaim&& other) noexcept {
  if (this != &other) {
    release();
    mRefusal = other.mRefusal;
    mFd = std::exchange(other.mFd, -1);
    mSlot = std::exchange(other.mSlot, -1);
    mSaved = std::move(other.mSaved);
  }
  return *this;
}
bool DeviceClaim::held() const { return mFd >= 0; }

void DeviceClaim::notePortHandle(SerialHandle handle) {
  if (mSlot >= 0) gHeld[mSlot].portFd = handle;
}

bool DeviceClaim::presetLine() {
  termios t{};
  if (mFd < 0 || ::tcgetattr(mFd, &t) != 0) return false;
  mSaved = std::make_unique<SavedLine>(SavedLine{t});
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD | CSTOPB;
  t.c_cflag &= ~(PARENB | CRTSCTS);
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return ::cfsetispeed(&t, B1200) == 0 && ::cfsetospeed(&t, B1200) == 0 && ::tcsetattr(mFd, TCSANOW, &t) == 0;
}

void DeviceClaim::undoPreset() {
  if (mFd >= 0 && mSaved) ::tcsetattr(mFd, TCSANOW, &mSaved->settings);
  mSaved.reset();
}

// Closing the descriptor also drops the flock.
void DeviceClaim::release() {
  disarmSlot(std::exchange(mSlot, -1));
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
  mSaved.reset();
}
#endif

}  // namespace laserpic::platform
