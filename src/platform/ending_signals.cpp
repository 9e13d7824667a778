// SPDX-License-Identifier: GPL-3.0-or-later
#include "ending_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>

#include "platform/serial_line.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#endif

namespace laserpic::platform {

#ifdef Q_OS_WIN
// Not built here: a console's Ctrl+C ends the program as it always did.
void watchEndingSignals(QObject*, std::function<void(int)>) { releaseDevicesOnSignals(); }
void endBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}
#else
namespace {

// The self-pipe: the handler writes the signal's number, the event loop reads it.
int gWake[2] = {-1, -1};
std::atomic<int> gArrived{0};

extern "C" void noteEndingSignal(int signal) {
  const int savedErrno = errno;
  // Freed at once, not when the event loop gets here: another program may
  // want the port before this one has written its work away.
  releaseHeldDevices(false);
  if (gArrived.exchange(signal) != 0) {
    // The event loop is not getting to the first one: end now.
    releaseHeldDevices(true);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  const unsigned char number = static_cast<unsigned char>(signal);
  (void)!::write(gWake[1], &number, 1);
  errno = savedErrno;
}

}  // namespace

void watchEndingSignals(QObject* context, std::function<void(int)> onSignal) {
  if (::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) {
    releaseDevicesOnSignals();
    return;
  }
  auto* notifier = new QSocketNotifier(gWake[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
    unsigned char number = 0;
    if (::read(gWake[0], &number, 1) == 1) onSignal(number);
  });
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    struct sigaction current {};
    // One the program was started to ignore (nohup) stays ignored.
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction note {};
    note.sa_handler = noteEndingSignal;
    ::sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART | SA_NODEFER;
    ::sigaction(signal, &note, nullptr);
  }
  releaseDevicesOnSignals();
}

void endBySignal(int signal) {
  releaseHeldDevices(true);
  ::signal(signal, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}
#endif

}  // namespace laserpic::platform
