#include "serial_line.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#endif

namespace laserpic::platform {

#ifdef Q_OS_WIN
bool waitUntilSent(SerialHandle h) { return FlushFileBuffers(h) != 0; }
qint64 queuedBytes(SerialHandle h) {
  COMSTAT stat{};
  DWORD errors = 0;
  return ClearCommError(h, &errors, &stat) ? stat.cbOutQue : 0;
}
void discardQueued(SerialHandle h) { PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR); }
bool hasModemLines(SerialHandle) { return true; }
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
  return ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : 0;
}
void discardQueued(SerialHandle fd) { ::tcflush(fd, TCOFLUSH); }
bool hasModemLines(SerialHandle fd) {
  int bits = 0;
  return ::ioctl(fd, TIOCMGET, &bits) == 0 || (errno != ENOTTY && errno != EINVAL);
}
#endif

}  // namespace laserpic::platform
