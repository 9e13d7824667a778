// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

namespace laserpic::platform {

// SIGTERM, SIGHUP, SIGINT and SIGQUIT, for a program with work to keep:
// the handler only frees the serial devices the process holds (exclusive
// mode off, its lock files gone) and wakes the event loop of the calling
// thread, which then calls `onSignal` with the signal's number; that is
// expected to end the program with endBySignal. A second such signal before
// the event loop got to the first ends the process at once. The other
// signals that end a process by default free the devices and end it, as
// releaseDevicesOnSignals says. Set up once, before any device is held.
void watchEndingSignals(QObject* context, std::function<void(int signal)> onSignal);

// Ends the process as the signal would have without a handler, once every
// serial device it holds is let go.
[[noreturn]] void endBySignal(int signal);

}  // namespace laserpic::platform
