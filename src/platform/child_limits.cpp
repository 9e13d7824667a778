// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_limits.h"

#include "platform/helper_sandbox.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
#define LASERPIC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LASERPIC_ASAN 1
#endif
#endif

namespace laserpic::platform {

namespace {

// Kept by name, and by these beginnings.
constexpr const char* kKeptVariables[] = {
    "HOME",          "LANG",           "LANGUAGE",        "TZ",              "FONTCONFIG_FILE",
    "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
    "XDG_DATA_DIRS", "XDG_CACHE_HOME", "QT_PLUGIN_PATH",  "QT_QPA_FONTDIR",  "LD_LIBRARY_PATH",
    "ASAN_OPTIONS",  "UBSAN_OPTIONS",  "LSAN_OPTIONS",    kNoLandlockEnvironment,
};
constexpr const char* kKeptBeginnings[] = {"LC_"};

}  // namespace

QProcessEnvironment confinedEnvironment(const QProcessEnvironment& from) {
  QProcessEnvironment kept;
  for (const QString& name : from.keys()) {
    bool keep = false;
    for (const char* k : kKeptVariables) keep = keep || name == QLatin1String(k);
    for (const char* b : kKeptBeginnings) keep = keep || name.startsWith(QLatin1String(b));
    if (keep) kept.insert(name, from.value(name));
  }
  kept.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return kept;
}

#ifdef Q_OS_WIN
void limitChild(QProcess& process, const ChildLimits&) {
  process.setProcessEnvironment(confinedEnvironment(QProcessEnvironment::systemEnvironment()));
}

ChildEnd childEnd(int) { return ChildEnd::Crashed; }

QString crashName(int crashExitCode) {
  return QStringLiteral("0x%1").arg(quint32(crashExitCode), 8, 16, QLatin1Char('0'));
}
#else
namespace {

// What runs between fork and exec runs on the small stack QProcess lends the
// child, in the parent's memory: an address sanitizer's padded frames would
// overrun it into the parent's own.
#if defined(__has_attribute)
#if __has_attribute(no_sanitize)
#define LASERPIC_CHILD_SIDE __attribute__((no_sanitize("address")))
#endif
#endif
#ifndef LASERPIC_CHILD_SIDE
#define LASERPIC_CHILD_SIDE
#endif

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

// Every descriptor above the standard streams closes at exec. Marked rather
// than closed: QProcess reports a failed exec through a pipe of its own.
LASERPIC_CHILD_SIDE void closeAtExec() {
#if defined(__linux__) && defined(SYS_close_range)
  if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  // Kernels before 5.11: one by one, up to the highest a process may hold.
  struct rlimit open {};
  rlim_t most = getrlimit(RLIMIT_NOFILE, &open) == 0 ? open.rlim_cur : 1024;
  if (most == RLIM_INFINITY || most > (rlim_t(1) << 20)) most = rlim_t(1) << 20;
  for (int fd = 3; rlim_t(fd) < most; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Runs in the child between fork and exec: plain system calls only.
LASERPIC_CHILD_SIDE void applyLimits(const ChildLimits& limits, pid_t parent) {
#ifdef __linux__
  // The parent may have died before the request took hold; the child then
  // already belongs to another process.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
#endif
  // No controlling terminal: nothing to push keystrokes into.
  setsid();
  closeAtExec();
  if (limits.wallMs > 0) {
    // A timer survives exec; its signal ends the child unless it is ignored
    // or blocked, which the child would inherit too.
    signal(SIGALRM, SIG_DFL);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm, nullptr);
    struct itimerval timer {};
    timer.it_value.tv_sec = limits.wallMs / 1000;
    timer.it_value.tv_usec = (limits.wallMs % 1000) * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
  }
  auto limit = [](int resource, rlim_t soft, rlim_t hard) {
    struct rlimit value;
    value.rlim_cur = soft;
    value.rlim_max = hard;
    setrlimit(resource, &value);
  };
#ifndef LASERPIC_ASAN
  // AddressSanitizer reserves far more address space than any sane limit.
  if (limits.memoryBytes > 0) limit(RLIMIT_AS, rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes));
#endif
  if (limits.cpuSeconds > 0) limit(RLIMIT_CPU, rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds + 1));
  limit(RLIMIT_FSIZE, 0, 0);
  limit(RLIMIT_CORE, 0, 0);
  // An ignored signal stays ignored across exec: writes fail with EFBIG.
  signal(SIGXFSZ, SIG_IGN);
}

struct SignalName {
  int number;
  const char* name;
};
constexpr SignalName kSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},   {SIGKILL, "SIGKILL"}, {SIGTERM, "SIGTERM"}, {SIGXCPU, "SIGXCPU"},
    {SIGXFSZ, "SIGXFSZ"}, {SIGPIPE, "SIGPIPE"}, {SIGTRAP, "SIGTRAP"}, {SIGSYS, "SIGSYS"},
    {SIGALRM, "SIGALRM"},
};

}  // namespace

void limitChild(QProcess& process, const ChildLimits& limits) {
  const pid_t parent = getpid();
  process.setChildProcessModifier([limits, parent] { applyLimits(limits, parent); });
  process.setProcessEnvironment(confinedEnvironment(QProcessEnvironment::systemEnvironment()));
}

ChildEnd childEnd(int crashExitCode) {
  if (crashExitCode == SIGXCPU) return ChildEnd::ProcessorLimit;
  if (crashExitCode == SIGALRM) return ChildEnd::WallLimit;
  if (crashExitCode == SIGKILL) return ChildEnd::Killed;
  return ChildEnd::Crashed;
}

QString crashName(int crashExitCode) {
  for (const SignalName& s : kSignals)
    if (s.number == crashExitCode) return QString::fromLatin1(s.name);
  return {};
}
#endif

}  // namespace laserpic::platform
