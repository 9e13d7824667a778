// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_link.h"

#include <algorithm>

namespace laserpic::link {
namespace {

using Failed = SendResult::Failed;
using Cause = SendResult::Cause;

// Stops at the first frame that does not go out whole.
void transfer(DevicePort& port, std::span<const QByteArray> frames, const QDeadlineTimer& deadline,
              SendResult& result) {
  // Counts every byte handed to the port, including a partial write. Bytes still queued when
  // drain() returns are subtracted afterwards.
  qint64 taken = 0;
  for (const QByteArray& frame : frames) {
    ++result.framesBegun;
    const qint64 n = port.write(frame, deadline);
    taken += n;
    // After a short write the port is still drained, so that bytesSent counts what reached the
    // line. With frames of 17 and 257 bytes, a second write of 100 gives taken = 117; with 30
    // bytes unsent, bytesSent is 87. The max() keeps it from going below 0.
    if (n != frame.size()) {
      const DevicePort::Drained drained = port.drain(deadline);
      result.bytesSent = std::max<qint64>(0, taken - drained.unsent);
      result.failed = Failed::Transfer;
      result.cause = deadline.hasExpired() ? Cause::Deadline : Cause::Write;
      return;
    }
  }
  // Every frame was written whole; only the drain can fail now. A timed-out drain is blamed on the
  // deadline, any other drain failure on the port.
  const DevicePort::Drained drained = port.drain(deadline);
  result.bytesSent = std::max<qint64>(0, taken - drained.unsent);
  if (!drained.ok) {
    result.failed = Failed::Transfer;
    result.cause = drained.timedOut ? Cause::Deadline : Cause::Drain;
  }
}

// Unknown gives an empty text, so failureText shows only the headline. Other and NoModule pass on
// the port's own detail text. A busy port names its holder only when a PID above 0 is known.
QString openFailureReason(const OpenFailure& failure) {
  switch (failure.reason) {
    case OpenFailure::Reason::NoDevice:
      return QStringLiteral("нет такого устройства");
    case OpenFailure::Reason::NoAccess:
      return QStringLiteral("нет прав: добавьте пользователя в группу dialout");
    case OpenFailure::Reason::Busy:
      return failure.holder > 0 ? QStringLiteral("порт занят другой программой (PID %1)").arg(failure.holder)
                                : QStringLiteral("порт занят другой программой");
    case OpenFailure::Reason::NotSerial:
      return QStringLiteral("это не последовательный порт");
    case OpenFailure::Reason::Other:
    case OpenFailure::Reason::NoModule:
      return failure.detail;
    case OpenFailure::Reason::Unknown:
      break;
  }
  return {};
}

}  // namespace

SendResult sendToDevice(DevicePort& port, const SendRequest& request) {
  SendResult result;
  // Summed before opening, so a failed open still reports the total. The default time limit is
  // also based on this sum.
  for (const QByteArray& frame : request.frames) result.bytesTotal += frame.size();

  // Opening again starts from a closed port, whatever state it was left in.
  if (port.isOpen()) port.close();  // left over from an interrupted operation
  if (!port.open(request.systemName)) {
    result.failed = Failed::Open;
    result.devicePath = portDevicePath(request.systemName);
    result.openFailure = port.openFailure();
    return result;
  }
  if (!port.configure(request.stopBits)) {
    // Sent with unknown line settings, the device would read garbage.
    port.close();
    result.failed = Failed::Configure;
    return result;
  }

  // The deadline is created after this callback returns, so time spent in the callback does not
  // count against the transfer.
  if (request.onTransferStart) request.onTransferStart();
  port.setProgressHandler(request.progress);
  const QDeadlineTimer deadline(
      request.timeLimitMs.value_or(transferTimeLimitMs(result.bytesTotal, request.stopBits)),
      Qt::PreciseTimer);
  transfer(port, request.frames, deadline, result);
  // Cleared before close, so the progress handler is not kept after sendToDevice returns.
  port.setProgressHandler({});
  port.close();
  return result;
}

QString failureText(const SendResult& result) {
  switch (result.failed) {
    case Failed::Nothing:
      return {};
    // The headline stands alone when the reason text is empty.
    case Failed::Open: {
      const QString why = openFailureReason(result.openFailure);
      const QString headline = QStringLiteral("Не могу открыть порт");
      if (why.isEmpty()) return headline;
      // The device was never tried: the line names the module, not the port.
      if (result.openFailure.reason == OpenFailure::Reason::NoModule)
        return headline + QLatin1Char('\n') + why;
      return headline + QLatin1Char('\n') + result.devicePath + QStringLiteral(": ") + why;
    }
    case Failed::Configure:
      return QStringLiteral("Не могу сконфигурировать порт");
    case Failed::Transfer:
      break;
  }
  // Only Transfer reaches here. The byte count is always shown; a second line is added when the
  // cause is known, and Cause::None leaves the count alone.
  QString why;
  switch (result.cause) {
    case Cause::Write:
      why = QStringLiteral("Порт перестал принимать данные.");
      break;
    case Cause::Drain:
      why = QStringLiteral("Порт сообщил об ошибке, пока данные уходили на линию.");
      break;
    case Cause::Deadline:
      why = QStringLiteral("Линия не передала данные за отведённое время.");
      break;
    case Cause::None:
      break;
  }
  const QString count = QStringLiteral("Передача не удалась: отправлено %1 байт из %2.")
                            .arg(result.bytesSent)
                            .arg(result.bytesTotal);
  return why.isEmpty() ? count : count + QLatin1Char('\n') + why;
}

}  // namespace laserpic::link
