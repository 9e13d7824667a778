// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the helper's confinement run in a process of its own.
//
//   sandbox_probe try FOLDER
//     enters the helper's sandbox, then tries to change FOLDER (which holds
//     the file "existing" and the empty folder "folder"; "existing" is also
//     its standard input, opened for writing) in every way it knows, and prints one line per attempt: its
//     name and the errno it got, 0 when it was done. Reading "existing" and sizing shared memory are tried as
//     well, since the decoding libraries need them.
//   sandbox_probe hold HELPER FIFO
//     starts HELPER svg with the limits the programs give it and FIFO as its
//     standard input, prints the helper's process id and waits for ever: a
//     stand-in for a program that is killed while its helper waits.
#include <QCoreApplication>
#include <QProcess>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/child_limits.h"
#include "platform/helper_sandbox.h"

namespace {

// errno of a call that returns -1 on failure; 0 when it succeeded.
int outcome(long result) { return result == -1 ? errno : 0; }

int openedOutcome(int fd) {
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

int tryChanges(const std::string& folder) {
  const std::string existing = folder + "/existing";
  // A standard stream may be a file the caller opened for writing.
  const int writable = open(existing.c_str(), O_RDWR);
  if (writable < 0 || dup2(writable, 0) != 0) return 4;
  close(writable);
  const laserpic::platform::SandboxResult sandbox = laserpic::platform::enterSandbox();
  if (!sandbox.note.empty()) std::fprintf(stderr, "sandbox_probe: %s\n", sandbox.note.c_str());
  if (!sandbox.ok) return 3;
  const std::string made = folder + "/made";
  const struct {
    const char* name;
    std::function<int()> attempt;
  } attempts[] = {
      {"open-write", [&] { return openedOutcome(open(existing.c_str(), O_WRONLY | O_APPEND)); }},
      {"open-read-write", [&] { return openedOutcome(open(existing.c_str(), O_RDWR)); }},
      {"open-truncate", [&] { return openedOutcome(open(existing.c_str(), O_RDONLY | O_TRUNC)); }},
      {"create", [&] { return openedOutcome(open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)); }},
      {"creat", [&] { return openedOutcome(creat(made.c_str(), 0600)); }},
      {"unnamed-file", [&] { return openedOutcome(open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600)); }},
      {"truncate", [&] { return outcome(truncate(existing.c_str(), 0)); }},
      {"truncate-standard-input", [] { return outcome(ftruncate(0, 0)); }},
      {"rename", [&] { return outcome(rename(existing.c_str(), made.c_str())); }},
      {"unlink", [&] { return outcome(unlink(existing.c_str())); }},
      {"mkdir", [&] { return outcome(mkdir(made.c_str(), 0700)); }},
      {"rmdir", [&] { return outcome(rmdir((folder + "/folder").c_str())); }},
      {"link", [&] { return outcome(link(existing.c_str(), made.c_str())); }},
      {"symlink", [&] { return outcome(symlink(existing.c_str(), made.c_str())); }},
      {"mkfifo", [&] { return outcome(mkfifo(made.c_str(), 0600)); }},
      {"chmod", [&] { return outcome(chmod(existing.c_str(), 0777)); }},
      {"utimes", [&] { return outcome(utimensat(AT_FDCWD, existing.c_str(), nullptr, 0)); }},
      {"read",
       [&] {
         const int fd = open(existing.c_str(), O_RDONLY);
         if (fd < 0) return errno;
         char byte = 0;
         const int got = outcome(read(fd, &byte, 1));
         close(fd);
         return got;
       }},
      {"shared-memory",
       [] {
         const int fd = int(memfd_create("probe", MFD_CLOEXEC));
         if (fd < 0) return errno;
         const int sized = outcome(ftruncate(fd, 4096));
         close(fd);
         return sized;
       }},
  };
  for (const auto& a : attempts) std::printf("%s %d\n", a.name, a.attempt());
  return 0;
}

int hold(QCoreApplication& app, const QString& helper, const QString& fifo) {
  QProcess process;
  process.setProgram(helper);
  process.setArguments({QStringLiteral("svg")});
  process.setStandardInputFile(fifo);
  laserpic::platform::limitChild(process, {0, 0, 600000});
  process.start();
  if (!process.waitForStarted()) return 4;
  std::printf("%lld\n", static_cast<long long>(process.processId()));
  std::fflush(stdout);
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "try") return tryChanges(argv[2]);
  QCoreApplication app(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "hold")
    return hold(app, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  std::fputs("usage: sandbox_probe try FOLDER | hold HELPER FIFO\n", stderr);
  return 2;
}
