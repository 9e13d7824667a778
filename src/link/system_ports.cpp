// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_ports.h"

#include <QEventLoop>
#include <QFile>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

#include "platform/serial_line.h"
#include "port_source.h"
#include "serial_module.h"

namespace laserpic::link {
namespace {

// How often a wait looks at the system's queue to show the progress.
constexpr int kPollMs = 50;

using Handle = platform::SerialHandle;

Handle handleOf(const QSerialPort& port) {
#ifdef Q_OS_WIN
  return port.handle();
#else
  return static_cast<Handle>(port.handle());
#endif
}

OpenFailure failureOf(const platform::ClaimRefusal& refusal) {
  using Why = platform::ClaimRefusal::Why;
  switch (refusal.why) {
    case Why::Missing:
      return {OpenFailure::Reason::NoDevice, 0, {}};
    case Why::NoAccess:
      return {OpenFailure::Reason::NoAccess, 0, {}};
    case Why::Busy:
      return {OpenFailure::Reason::Busy, refusal.holder, {}};
    case Why::NotSerial:
      return {OpenFailure::Reason::NotSerial, 0, {}};
    case Why::Other:
      return {OpenFailure::Reason::Other, 0, qt_error_string(refusal.error)};
    case Why::None:
      break;
  }
  return {};
}

// Every wait of a transfer: the caller's thread turns an event loop, which
// the awaited event or the transfer's one deadline ends, and meanwhile
// looks at the progress, so the window stays painted and shows it.
class LineWait {
 public:
  LineWait(const QDeadlineTimer& deadline, const std::function<void()>& poll) : mDeadline(deadline) {
    mExpiry.setSingleShot(true);
    mExpiry.setTimerType(Qt::PreciseTimer);
    QObject::connect(&mExpiry, &QTimer::timeout, &mLoop, &QEventLoop::quit);
    mPoll.setInterval(kPollMs);
    QObject::connect(&mPoll, &QTimer::timeout, &mLoop, poll);
  }

  // Makes the wait look at its condition again; safe from any thread.
  void wake() { QMetaObject::invokeMethod(&mLoop, &QEventLoop::quit, Qt::QueuedConnection); }

  // Waits until `done` holds; false when the deadline came first.
  template <typename Done>
  bool until(Done done) {
    mPoll.start();
    while (!done()) {
      if (mDeadline.hasExpired()) return false;
      if (!mDeadline.isForever())
        mExpiry.start(static_cast<int>(std::clamp<qint64>(mDeadline.remainingTime(), 0, INT_MAX)));
      mLoop.exec();
    }
    return true;
  }

 private:
  QDeadlineTimer mDeadline;
  QEventLoop mLoop;
  QTimer mExpiry;
  QTimer mPoll;
};

class SerialDevicePort final : public DevicePort {
 public:
  ~SerialDevicePort() override { close(); }

  bool isOpen() const override { return mPort.isOpen(); }
  OpenFailure openFailure() const override { return mFailure; }

  bool open(const QString& systemName) override {
    close();
    mHanded = 0;
    mConfirmed = 0;
    mSurelyGone = 0;
    mQueueShown = false;
    mFailure = {};
    const QString path = portDevicePath(systemName);
    platform::DeviceClaim claim(path);
    if (!claim.held()) {
      mFailure = failureOf(claim.refusal());
      return false;
    }
    // Qt puts back the settings it found at its open when it closes the
    // port; these are then the transfer's own.
    claim.presetLine();
    mPort.setPortName(systemName);
    if (!mPort.open(QIODevice::ReadWrite)) {
      // Held through a lock file, say; leave it as its holder set it.
      claim.undoPreset();
      mFailure = qtFailure(path);
      return false;
    }
    mClaim = std::move(claim);
    mClaim.notePortHandle(handleOf(mPort));
    // Nothing is ever read; this only bounds what a chatty device can fill.
    mPort.setReadBufferSize(kQueueSize);
    return true;
  }

  bool configure(StopBits stopBits) override {
    const bool lineSet =
        mPort.setBaudRate(kBaudRate) && mPort.setDataBits(QSerialPort::Data8) &&
        mPort.setParity(QSerialPort::NoParity) &&
        mPort.setStopBits(stopBits == StopBits::One ? QSerialPort::OneStop : QSerialPort::TwoStop) &&
        mPort.setFlowControl(QSerialPort::NoFlowControl);
    if (!lineSet) return false;
    // The system raises DTR and RTS on open; the device wants both off.
    return modemLineOff(mPort.setDataTerminalReady(false)) && modemLineOff(mPort.setRequestToSend(false));
  }

  qint64 write(const QByteArray& frame, const QDeadlineTimer& deadline) override {
    if (!mPort.isOpen() || frame.isEmpty()) return 0;
    mPort.clearError();
    if (mPort.write(frame) != frame.size()) return 0;

    qint64 taken = 0;
    bool failed = false;
    LineWait wait(deadline, [this] { noteProgress(); });
    const auto onWritten = QObject::connect(&mPort, &QSerialPort::bytesWritten, [&](qint64 n) {
      taken += n;
      mHanded += n;
      noteProgress();
      wait.wake();
    });
    const auto onError =
        QObject::connect(&mPort, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError e) {
          if (e == QSerialPort::NoError) return;
          failed = true;
          wait.wake();
        });
    wait.until([&] { return failed || mPort.bytesToWrite() == 0; });
    QObject::disconnect(onWritten);
    QObject::disconnect(onError);
    return std::min<qint64>(taken, frame.size());
  }

  Drained drain(const QDeadlineTimer& deadline) override {
    if (!mPort.isOpen()) return {false, deadline.hasExpired(), mHanded - mConfirmed};
    const Handle handle = handleOf(mPort);
    enum Outcome { Waiting, Sent, Failed };
    std::atomic<int> outcome{Waiting};
    LineWait wait(deadline, [this] { noteProgress(); });
    // The system's wait blocks (4.4 s for an upload), so it runs on a thread
    // of its own that is always joined before this returns.
    std::jthread waiter;
    if (!deadline.hasExpired()) {
      waiter = std::jthread([&] {
        outcome = platform::waitUntilSent(handle) ? Sent : Failed;
        wait.wake();
      });
    }
    // Still blocked at the deadline: give up on what is left.
    const bool gaveUp = !wait.until([&] { return outcome.load() != Waiting; }) && outcome.load() == Waiting;
    if (gaveUp) {
      noteProgress();
      // Frees the blocked wait, which then reports success over the
      // discarded bytes; only the count taken before counts.
      platform::discardQueued(handle);
    }
    if (waiter.joinable()) waiter.join();

    if (!gaveUp && outcome.load() == Sent) {
      mConfirmed = mSurelyGone = mHanded;
      reportProgress(mConfirmed);
      return {true, false, 0};
    }
    if (!gaveUp) noteProgress();
    platform::discardQueued(handle);
    mPort.clear(QSerialPort::Output);  // what Qt still holds after a cut-short write
    // A failed drain confirms nothing; only what the queue showed gone counts.
    const qint64 gone = gaveUp ? mConfirmed : mSurelyGone;
    return {false, gaveUp, mHanded - gone};
  }

  void close() override {
    // The descriptor number is free for reuse once Qt closes it.
    mClaim.notePortHandle(-1);
    if (mPort.isOpen()) mPort.close();
    mClaim = platform::DeviceClaim();
  }

 private:
  // Clearing a modem line fails on devices that have none; that is no fault.
  bool modemLineOff(bool cleared) {
    if (cleared) return true;
    const bool noLines =
        mPort.error() == QSerialPort::UnsupportedOperationError || !platform::hasModemLines(handleOf(mPort));
    mPort.clearError();
    return noLines;
  }

  // Bytes surely gone: what was handed over less what the system still
  // holds, as far as the system can tell.
  void noteProgress() {
    if (!mPort.isOpen()) return;
    const qint64 queued = platform::queuedBytes(handleOf(mPort));
    if (queued >= 0) mConfirmed = std::max(mConfirmed, mHanded - queued);
    // A pseudo-terminal always says its queue is empty; an empty queue
    // proves something only on a line that has shown one filled.
    if (queued > 0) mQueueShown = true;
    if (queued >= 0 && mQueueShown) mSurelyGone = std::max(mSurelyGone, mHanded - queued);
    reportProgress(mConfirmed);
  }

  // Qt refused after the claim: its lock file, most likely.
  OpenFailure qtFailure(const QString& path) const {
    if (mPort.error() == QSerialPort::DeviceNotFoundError) return {OpenFailure::Reason::NoDevice, 0, {}};
    if (QFile::exists(platform::lockFilePath(path))) return {OpenFailure::Reason::Busy, 0, {}};
    return {OpenFailure::Reason::Other, 0, mPort.errorString()};
  }

  platform::DeviceClaim mClaim;
  QSerialPort mPort;
  qint64 mHanded = 0;        // bytes the system took since the open
  qint64 mConfirmed = 0;     // bytes the progress shows as gone since the open
  qint64 mSurelyGone = 0;    // of these, the ones a reading or a drain proved gone
  bool mQueueShown = false;  // the system has reported bytes waiting in its queue
  OpenFailure mFailure;
};

}  // namespace

std::unique_ptr<DevicePort> makeSystemPort() { return std::make_unique<SerialDevicePort>(); }

QList<PortEntry> listSystemPorts() {
  QList<PortEntry> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports.append({info.systemLocation(), info.portName(), info.description().trimmed(),
                  info.manufacturer().trimmed()});
  return ports;
}

void useSystemPortsInProcess() {
  SerialModule ports;
  ports.makePort = &makeSystemPort;
  ports.listPorts = &listSystemPorts;
  setSystemPorts(ports);
}

}  // namespace laserpic::link
