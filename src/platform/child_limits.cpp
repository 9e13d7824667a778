#include "child_limits.h"

#ifndef Q_OS_WIN
#include <csignal>

#include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define LASERPIC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LASERPIC_ASAN 1
#endif
#endif

namespace laserpic::platform {

#ifdef Q_OS_WIN
void limitChild(QProcess&, const ChildLimits&) {}

ChildEnd childEnd(int) { return ChildEnd::Crashed; }

QString crashName(int crashExitCode) {
  return QStringLiteral("0x%1").arg(quint32(crashExitCode), 8, 16, QLatin1Char('0'));
}
#else
namespace {

// Runs in the child between fork and exec: plain system calls only.
void applyLimits(const ChildLimits& limits) {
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
};

}  // namespace

void limitChild(QProcess& process, const ChildLimits& limits) {
  process.setChildProcessModifier([limits] { applyLimits(limits); });
}

ChildEnd childEnd(int crashExitCode) {
  if (crashExitCode == SIGXCPU) return ChildEnd::ProcessorLimit;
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
