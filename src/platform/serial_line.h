#pragma once

#include <QtGlobal>

namespace laserpic::platform {

// The system handle of an open serial port (a file descriptor on Unix, a
// HANDLE on Windows), as QSerialPort::handle() gives it.
#ifdef Q_OS_WIN
using SerialHandle = void*;
#else
using SerialHandle = int;
#endif

// Blocks until the system has put every queued byte on the line; false when
// the driver reports a failure (an adapter unplugged meanwhile, say).
bool waitUntilSent(SerialHandle handle);
// Bytes the system still holds for the line.
qint64 queuedBytes(SerialHandle handle);
// Throws away what the system still holds for the line.
void discardQueued(SerialHandle handle);
// Pseudo-terminals and some adapters have no modem lines at all.
bool hasModemLines(SerialHandle handle);

}  // namespace laserpic::platform
