// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial_port.h"

#include "port_source.h"

namespace laserpic::link {
namespace {

// The system's port, made at its first open: only then is the serial-port
// module loaded, and a module that does not load makes the open fail.
class LateSystemPort final : public DevicePort {
 public:
  bool isOpen() const override { return mPort && mPort->isOpen(); }

  // The inner port is made once, at the first open. Without a module, the NoModule failure carries
  // found.why and mPort stays null, so a later open asks systemPorts again and gets its cached
  // outcome. The inner port's progress is forwarded to this port's own handler; the lambda's this
  // stays valid because this object owns the inner port.
  bool open(const QString& systemName) override {
    if (!mPort) {
      const SystemPortsFound found = systemPorts();
      if (!found.ports.makePort) {
        mFailure = {OpenFailure::Reason::NoModule, 0, found.why};
        return false;
      }
      mPort = found.ports.makePort();
      mPort->setProgressHandler([this](qint64 bytesOnLine) { reportProgress(bytesOnLine); });
    }
    return mPort->open(systemName);
  }
  OpenFailure openFailure() const override { return mPort ? mPort->openFailure() : mFailure; }
  bool configure(StopBits stopBits) override { return mPort && mPort->configure(stopBits); }
  qint64 write(const QByteArray& frame, const QDeadlineTimer& deadline) override {
    return mPort ? mPort->write(frame, deadline) : 0;
  }
  Drained drain(const QDeadlineTimer& deadline) override {
    // Without an inner port nothing was written, so nothing is unsent; timedOut only mirrors the
    // deadline.
    return mPort ? mPort->drain(deadline) : Drained{false, deadline.hasExpired(), 0};
  }
  void close() override {
    if (mPort) mPort->close();
  }

 private:
  std::unique_ptr<DevicePort> mPort;
  OpenFailure mFailure;
};

PortFactory& portFactory() {
  static PortFactory factory;
  return factory;
}

}  // namespace

qint64 lineTimeMs(qint64 bytes, StopBits stopBits) {
  // A byte takes ten bits with one stop bit and eleven with two. Adding kBaudRate - 1 rounds up:
  // 100 bytes at one stop bit give 1,000,000 / 1200 = 833.3, so 834 ms, which transferTimeLimitMs
  // turns into 3834.
  const qint64 bitsPerByte = stopBits == StopBits::One ? 10 : 11;
  return (bytes * bitsPerByte * 1000 + kBaudRate - 1) / kBaudRate;
}

qint64 transferTimeLimitMs(qint64 bytes, StopBits stopBits) {
  return lineTimeMs(bytes, stopBits) + kTransferMarginMs;
}

QString portSystemName(int itemIndex) {
  const bool first = itemIndex == 0;
#ifdef Q_OS_WIN
  return first ? QStringLiteral("COM1") : QStringLiteral("COM2");
#else
  // An unset or empty variable falls back to the fixed device.
  const QString chosen = qEnvironmentVariable(first ? "LASERPIC_COM1" : "LASERPIC_COM2");
  if (!chosen.isEmpty()) return chosen;
  return first ? QStringLiteral("/dev/ttyS0") : QStringLiteral("/dev/ttyS1");
#endif
}

QString portDevicePath(const QString& systemName) {
#ifdef Q_OS_WIN
  return systemName;
#else
  // As QSerialPort turns a port name into the file it opens.
  const bool isPath = systemName.startsWith(QLatin1Char('/')) || systemName.startsWith(QLatin1String("./")) ||
                      systemName.startsWith(QLatin1String("../"));
  // ttyUSB0 becomes /dev/ttyUSB0, while ./pty and /tmp/pty stay as given.
  return isPath ? systemName : QStringLiteral("/dev/") + systemName;
#endif
}

QString portFromArgument(const QString& argument) {
  // Surrounding spaces are dropped first, so " COM2 " still maps to portSystemName(1).
  const QString name = argument.trimmed();
  if (name.compare(QLatin1String("com1"), Qt::CaseInsensitive) == 0) return portSystemName(0);
  if (name.compare(QLatin1String("com2"), Qt::CaseInsensitive) == 0) return portSystemName(1);
  return name;
}

std::unique_ptr<DevicePort> makeDevicePort() {
  // An installed factory wins. Otherwise the LateSystemPort loads nothing until its first open.
  if (portFactory()) return portFactory()();
  return std::make_unique<LateSystemPort>();
}

void setPortFactory(PortFactory factory) { portFactory() = std::move(factory); }

}  // namespace laserpic::link
