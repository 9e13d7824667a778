// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>

namespace laserpic::link {

constexpr int kBaudRate = 1200;
// The queues the port asks for; larger than the largest frame.
constexpr int kQueueSize = 4096;
// What a transfer may take beyond the time its bytes need on the line.
constexpr qint64 kTransferMarginMs = 3000;

enum class StopBits { One, Two };

// Milliseconds that the bytes take on the line: a start bit, 8 data bits
// and the stop bits each, rounded up.
qint64 lineTimeMs(qint64 bytes, StopBits stopBits);
// The time one whole transfer may take, open and close aside: the line time
// of all its bytes plus kTransferMarginMs.
qint64 transferTimeLimitMs(qint64 bytes, StopBits stopBits);

// The device behind the choice "Com1" (itemIndex 0) or "Com2" (any other
// value). On Windows these are COM1 and COM2. Elsewhere they are /dev/ttyS0
// and /dev/ttyS1 unless LASERPIC_COM1 or LASERPIC_COM2 names another device,
// such as a USB adapter.
QString portSystemName(int itemIndex);
// A port given as text: "com1" or "com2" in any case maps as the windows'
// choices do; anything else is a device name or path.
QString portFromArgument(const QString& argument);

// The device file behind a port name: a path stays as it is, a bare name
// such as "ttyUSB0" is looked for in /dev.
QString portDevicePath(const QString& systemName);

// Why a port did not open.
struct OpenFailure {
  // NoModule: the serial-port module did not load, so no device was tried.
  // NotSerial: the path names a file, a fifo or a device without a line.
  enum class Reason { Unknown, NoDevice, NoAccess, Busy, Other, NoModule, NotSerial };
  Reason reason = Reason::Unknown;
  qint64 holder = 0;  // the process holding the port, where a lock file names it
  QString detail;     // the system's own words, for Other; the whole reason, for NoModule
};

// One write-only serial port, used for one operation at a time: open,
// configure, write frames, drain, close. Waiting steps keep the caller's
// event loop running, so a window stays painted while the line is busy.
class DevicePort {
 public:
  // Bytes that have surely left the computer since the port was opened.
  using Progress = std::function<void(qint64 bytesOnLine)>;

  // How a wait for the line ended.
  struct Drained {
    bool ok = false;        // every byte is on the line
    bool timedOut = false;  // the deadline passed first
    qint64 unsent = 0;      // bytes handed to the system that did not surely leave
  };

  virtual ~DevicePort() = default;

  virtual bool isOpen() const = 0;
  // Exclusive access for writing; false when the device is missing or held
  // by another program.
  virtual bool open(const QString& systemName) = 0;
  // Why the last open() failed, as far as the port can tell.
  virtual OpenFailure openFailure() const { return {}; }
  // 1200 baud, 8 data bits, no parity, no flow control, DTR and RTS off.
  virtual bool configure(StopBits stopBits) = 0;
  // Hands one frame to the system and waits until all of it is taken, the
  // port fails or the deadline passes; returns how many bytes were taken.
  virtual qint64 write(const QByteArray& frame, const QDeadlineTimer& deadline) = 0;
  // Waits until the system has put every byte on the line, the driver fails
  // or the deadline passes; whatever is still queued then is thrown away.
  virtual Drained drain(const QDeadlineTimer& deadline) = 0;
  virtual void close() = 0;

  void setProgressHandler(Progress progress) { mProgress = std::move(progress); }

 protected:
  void reportProgress(qint64 bytesOnLine) const {
    if (mProgress) mProgress(bytesOnLine);
  }

 private:
  Progress mProgress;
};

// A port on the system's serial devices, or whatever the installed factory
// makes (tests use this to stand in for hardware that misbehaves). The
// system's port comes from the serial-port module, loaded at its first
// open, unless the program links it in (port_source.h, system_ports.h).
std::unique_ptr<DevicePort> makeDevicePort();
using PortFactory = std::function<std::unique_ptr<DevicePort>()>;
void setPortFactory(PortFactory factory);

}  // namespace laserpic::link
