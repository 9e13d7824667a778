// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace laserpic::platform {

// Limits for a helper process that handles untrusted data.
struct ChildLimits {
  qint64 memoryBytes = 0;  // address space; 0 leaves it unlimited
  int cpuSeconds = 0;      // processor time; 0 leaves it unlimited
  int wallMs = 0;          // time since the start; 0 leaves it unlimited
};

// Applies the limits in the child, between its start and the helper's own
// code: no file writes, no core dumps, and the memory and processor bounds.
// The child also starts a session of its own (no controlling terminal to
// push input into), keeps no descriptor but its standard streams (QProcess
// hands on whatever the program holds open), and gets confinedEnvironment()
// of the program's environment.
// A write the child may not make fails with an error instead of killing it,
// so that libraries which refresh caches (fontconfig) carry on without them.
// The child also ends when the process that starts it ends, however that
// ends (a helper blocked on a pipe uses no processor time and would live on),
// and, by a timer of its own, at the wall time limit: that holds whether or
// not anybody still watches it. The thread that starts the child must live
// as long as the child: its end counts as the parent's.
void limitChild(QProcess& process, const ChildLimits& limits);

// What a confined helper keeps of an environment: the locale, where
// fontconfig and Qt find fonts, caches and plugins, the loader's and the
// sanitizers' settings and the sandbox's own test switch; Qt's platform is
// offscreen. Nothing that leads to a display, an agent or a message bus
// (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY, SSH_AUTH_SOCK,
// DBUS_SESSION_BUS_ADDRESS...) and no PATH.
QProcessEnvironment confinedEnvironment(const QProcessEnvironment& from);

// How a child that QProcess reports as crashed came to its end. On Unix the
// exit code of a crash is the signal's number.
enum class ChildEnd {
  ProcessorLimit,  // the processor time limit stopped it
  WallLimit,       // the wall time limit stopped it
  Killed,          // killed from outside, e.g. at the hard processor limit
  Crashed,         // any other signal: a fault in the child
};
ChildEnd childEnd(int crashExitCode);

// The crash's name as the system calls it ("SIGSEGV"), for messages; empty
// when the number has no common name.
QString crashName(int crashExitCode);

}  // namespace laserpic::platform
