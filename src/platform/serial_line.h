// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// Linux is the system this program is built and tested on. The Windows
// branches keep the serial code close to compiling there, nothing more.
namespace laserpic::platform {

// The system handle of an open serial port (a file descriptor on Unix, a
// HANDLE on Windows), as QSerialPort::handle() gives it.
#ifdef Q_OS_WIN
using SerialHandle = void*;
#else
using SerialHandle = int;
#endif

// Blocks until the system has put every queued byte on the line; false when
// the driver reports a failure (an adapter unplugged meanwhile, say). A
// discardQueued() from another thread makes it return early.
bool waitUntilSent(SerialHandle handle);
// Bytes the system still holds for the line; -1 when it cannot tell.
qint64 queuedBytes(SerialHandle handle);
// Throws away what the system still holds for the line.
void discardQueued(SerialHandle handle);
// Pseudo-terminals and some adapters have no modem lines at all.
bool hasModemLines(SerialHandle handle);

// The lock file serial programs keep for a device: LCK..NAME in the first
// lock folder that holds one or may take one, where Qt's serial port looks.
QString lockFilePath(const QString& devicePath);
// The process a lock file names, 0 when it names none. Terminal programs
// write the number in ASCII, padded to ten places or not, with or without a
// newline; Qt adds lines after it; older programs write a binary int.
qint64 lockFileHolder(const QByteArray& content);

// Why a device could not be claimed.
struct ClaimRefusal {
  // NotSerial: a regular file, a fifo or a device that is no terminal line.
  enum class Why { None, Missing, NoAccess, Busy, NotSerial, Other };
  Why why = Why::None;
  qint64 holder = 0;  // the process holding it, where its lock file names one
  int error = 0;      // the system's error number, for Other
};

// On every signal that ends a process by default and that the process may
// catch (INT, TERM, HUP, QUIT, PIPE, USR1, USR2, ALRM, VTALRM, PROF, XCPU,
// XFSZ), every device this process holds through a DeviceClaim is left as
// others can open it again (exclusive mode off, its lock file gone, the
// descriptors closed, which drops the flock), then the process ends by that
// signal. A signal the process ignores or handles itself is left alone.
void releaseDevicesOnSignals();

// Async-signal-safe: every device held through a DeviceClaim is left as
// others can open it again: exclusive mode off and this process's lock
// file gone; with closeDescriptors also its descriptors closed, for a
// process that is about to end.
void releaseHeldDevices(bool closeDescriptors) noexcept;
// Devices claimed by another copy of this layer (the one inside the
// serial-port module) are freed with that copy's releaseHeldDevices, which
// this one then calls too.
void releaseAlsoWith(void (*release)(bool closeDescriptors) noexcept);

// Once the line is closed: a reader of the program's output that went away
// makes the next write fail with EPIPE instead of ending the process, so a
// transfer that went through is not reported as killed.
void keepRunningOnBrokenPipe();

// Runs `write` with SIGPIPE held back and any it raised dropped: what a
// program prints before it takes the line must not end it when nobody reads,
// while a SIGPIPE sent later still releases the line and ends it.
void withoutBrokenPipe(const std::function<void()>& write);

// Holds a serial device against other programs while it lives: it opens the
// device itself, refuses one that another program holds in exclusive mode
// (which root could otherwise open regardless), with flock or with a lock
// file of a live process, and takes an exclusive flock of its own. A lock
// file whose process is gone is deleted. A program that has the device open
// without any of these is not noticed.
class DeviceClaim {
 public:
  DeviceClaim();
  explicit DeviceClaim(const QString& path);
  ~DeviceClaim();
  DeviceClaim(DeviceClaim&& other) noexcept;
  DeviceClaim& operator=(DeviceClaim&& other) noexcept;
  DeviceClaim(const DeviceClaim&) = delete;
  DeviceClaim& operator=(const DeviceClaim&) = delete;

  bool held() const;
  const ClaimRefusal& refusal() const { return mRefusal; }
  // The descriptor the serial port opened on the claimed device, for the
  // release on a signal; -1 (or nullptr) when it is closed again.
  void notePortHandle(SerialHandle handle);
  // Sets the line to raw 1200 baud, 8 data bits, no parity, no flow
  // control and two stop bits. Whatever opens the device next and restores
  // its settings on close then restores these, so the last bytes of a
  // transfer never go out at a stranger's baud rate (two stop bits only
  // lengthen the pause after each byte of a one-stop-bit transfer).
  bool presetLine();
  // Puts back the settings presetLine() found, for a device that is let go
  // unused (another program may rely on them).
  void undoPreset();

 private:
  void release();

  ClaimRefusal mRefusal;
#ifdef Q_OS_WIN
  bool mHeld = false;
#else
  struct SavedLine;
  int mFd = -1;
  int mSlot = -1;  // where a signal finds what to release
  std::unique_ptr<SavedLine> mSaved;
#endif
};

}  // namespace laserpic::platform
