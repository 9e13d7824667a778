// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <span>

#include "serial_port.h"

namespace laserpic::link {

// One operation on the device, as the upload window, the program window and
// the command-line tool all run it.
struct SendRequest {
  QString systemName;  // the device, as portSystemName() or portFromArgument() give it
  StopBits stopBits = StopBits::One;
  std::span<const QByteArray> frames;  // written back to back, in order
  // Runs once the port is open and set up, before the first byte.
  std::function<void()> onTransferStart;
  DevicePort::Progress progress;
  // Overrides transferTimeLimitMs() (tests that must not wait long).
  std::optional<qint64> timeLimitMs;
};

struct SendResult {
  // The step that failed; Nothing when every byte went out.
  enum class Failed { Nothing, Open, Configure, Transfer };
  // Why a transfer failed.
  enum class Cause { None, Write, Drain, Deadline };

  Failed failed = Failed::Nothing;
  Cause cause = Cause::None;
  int framesBegun = 0;   // frames whose write was started
  qint64 bytesSent = 0;  // bytes that surely reached the line
  qint64 bytesTotal = 0;
  // For Failed::Open: the device file and why it did not open.
  QString devicePath;
  OpenFailure openFailure;

  bool ok() const { return failed == Failed::Nothing; }
};

// Opens the port, sets the line up, writes the frames, waits until the line
// has taken them (or the transfer's deadline passes) and closes the port.
// A port that cannot be set up is closed again with nothing sent. Needs a
// running Qt application (a QCoreApplication will do) for its waits.
SendResult sendToDevice(DevicePort& port, const SendRequest& request);

// The message for a failed operation, in the words the windows use; empty
// when nothing failed. A port that did not open gets a second line with its
// path and the reason, where the port knows it.
QString failureText(const SendResult& result);

}  // namespace laserpic::link
