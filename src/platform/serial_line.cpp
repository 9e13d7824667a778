#include "serial_line.h"

#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace laserpic::platform {

#ifdef Q_OS_WIN
bool waitUntilSent(SerialHandle h) { return FlushFileBuffers(h) != 0; }
qint64 queuedBytes(SerialHandle h) {
  COMSTAT stat{};
  DWORD errors = 0;
  return ClearCommError(h, &errors, &stat) ? stat.cbOutQue : -1;
}
void discardQueued(SerialHandle h) { PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR); }
bool hasModemLines(SerialHandle) { return true; }

// A port opened without sharing is exclusive already; nothing to add.
DeviceClaim::DeviceClaim() = default;
DeviceClaim::DeviceClaim(const QString&) : mHeld(true) {}
DeviceClaim::~DeviceClaim() = default;
DeviceClaim::DeviceClaim(DeviceClaim&& other) noexcept : mHeld(std::exchange(other.mHeld, false)) {}
DeviceClaim& DeviceClaim::operator=(DeviceClaim&& other) noexcept {
  mHeld = std::exchange(other.mHeld, false);
  return *this;
}
bool DeviceClaim::held() const { return mHeld; }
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

DeviceClaim::DeviceClaim() = default;

DeviceClaim::DeviceClaim(const QString& path) {
  const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  int exclusive = 0;
  const bool heldExclusively = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
  if (heldExclusively || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  mFd = fd;
}
DeviceClaim::~DeviceClaim() { release(); }
DeviceClaim::DeviceClaim(DeviceClaim&& other) noexcept
    : mFd(std::exchange(other.mFd, -1)), mSaved(std::move(other.mSaved)) {}
DeviceClaim& DeviceClaim::operator=(DeviceClaim&& other) noexcept {
  if (this != &other) {
    release();
    mFd = std::exchange(other.mFd, -1);
    mSaved = std::move(other.mSaved);
  }
  return *this;
}
bool DeviceClaim::held() const { return mFd >= 0; }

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
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
  mSaved.reset();
}
#endif

}  // namespace laserpic::platform
