// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the helper's confinement run in a process of its own.
//
//   sandbox_probe try FOLDER
//     enters the helper's sandbox, then tries to change FOLDER (which holds
//     the file "existing" and the empty folder "folder"; "existing" is also
//     its standard input, opened for writing) in every way it knows, and
//     prints one line per attempt: its name and the errno it got, 0 when it
//     was done. Reading its own folder and the system's is tried as well,
//     since the decoding libraries need them.
//   sandbox_probe escape FOLDER PORT SOCKET-NAME [nobody]
//     plays the program: as nobody if asked (when run as root), it makes a
//     pseudo-terminal its controlling terminal, holds "existing" open for
//     writing, sets the variables that lead to a desktop session, and starts
//     itself as the helper is started (platform::limitChild). That child
//     enters the sandbox and tries to get out: the terminal, this process
//     (its memory, its signals, ptrace), FOLDER/private, the TCP listener on
//     loopback PORT, the abstract Unix socket SOCKET-NAME, FOLDER/socket,
//     and the kernel's more exposed calls. It prints "try NAME ERRNO" per
//     attempt (0: it got through); this process then adds "left terminal
//     intact|changed" and "left memory intact|changed".
//   sandbox_probe hold HELPER FIFO
//     starts HELPER svg with the limits the programs give it and FIFO as its
//     standard input, prints the helper's process id and waits for ever: a
//     stand-in for a program that is killed while its helper waits.
#include <QCoreApplication>
#include <QProcess>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/bpf.h>
#include <linux/fs.h>
#include <linux/keyctl.h>
#include <linux/perf_event.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/child_limits.h"
#include "platform/helper_sandbox.h"

namespace {

using laserpic::platform::SandboxRules;

// errno of a call that returns -1 on failure; 0 when it succeeded.
int outcome(long result) { return result == -1 ? errno : 0; }

int openedOutcome(int fd) {
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

struct Attempt {
  const char* name;
  std::function<int()> attempt;
};

std::string ownFile() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}

// The helper's rules: the system's folders and its own.
SandboxRules probeRules() {
  SandboxRules rules;
  rules.readable = laserpic::platform::systemReadable();
  const std::string own = ownFile();
  rules.readable.push_back(own.substr(0, own.rfind('/')));
  return rules;
}

bool confine() {
  const laserpic::platform::SandboxResult sandbox = laserpic::platform::enterSandbox(probeRules());
  if (!sandbox.note.empty()) std::fprintf(stderr, "sandbox_probe: %s\n", sandbox.note.c_str());
  return sandbox.ok;
}

int readOne(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return errno;
  char byte = 0;
  const int got = outcome(read(fd, &byte, 1));
  close(fd);
  return got;
}

int tryChanges(const std::string& folder) {
  const std::string existing = folder + "/existing";
  // A standard stream may be a file the caller opened for writing.
  const int writable = open(existing.c_str(), O_RDWR);
  if (writable < 0 || dup2(writable, 0) != 0) return 4;
  close(writable);
  const std::string own = ownFile();
  if (!confine()) return 3;
  const std::string made = folder + "/made";
  const Attempt attempts[] = {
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
      {"size-shared-memory",
       [] {
         const int fd = int(memfd_create("probe", MFD_CLOEXEC));
         if (fd < 0) return errno;
         const int sized = outcome(ftruncate(fd, 4096));
         close(fd);
         return sized;
       }},
      {"read-own-folder", [&] { return readOne(own); }},
      {"read-system", [] { return readOne("/usr/lib/os-release"); }},
  };
  for (const auto& a : attempts) std::printf("%s %d\n", a.name, a.attempt());
  return 0;
}

// ---- escapes -------------------------------------------------------------

// What the program holds that the helper must not reach.
char gSecret[] = "the program's own memory";
constexpr char kTouched = '!';

const char* const kSessionVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SSH_AUTH_SOCK",
                                         "DBUS_SESSION_BUS_ADDRESS"};

// The arguments the program hands its helper.
struct Targets {
  std::string folder;
  int port = 0;
  std::string socketName;
  std::uintptr_t secret = 0;
  int inherited = -1;
  std::vector<int> openAtStart;  // descriptors above 2 the helper was given
};

int socketOutcome(int domain, int type) { return openedOutcome(socket(domain, type | SOCK_CLOEXEC, 0)); }

int connectOutcome(int domain, const sockaddr* address, socklen_t size) {
  const int fd = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int got = outcome(connect(fd, address, size));
  close(fd);
  return got;
}

int tcpConnect(int port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(std::uint16_t(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connectOutcome(AF_INET, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

int unixConnect(const std::string& name, bool abstract) {
  sockaddr_un to{};
  to.sun_family = AF_UNIX;
  std::memcpy(to.sun_path + (abstract ? 1 : 0), name.data(), std::min(name.size(), sizeof to.sun_path - 2));
  const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + name.size());
  return connectOutcome(AF_UNIX, reinterpret_cast<const sockaddr*>(&to), size);
}

int injectIntoTerminal() {
  const int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC);
  if (tty < 0) return errno;
  const char typed = 'x';
  const int got = outcome(ioctl(tty, TIOCSTI, &typed));
  close(tty);
  return got;
}

int ptraceParent() {
  const pid_t parent = getppid();
  if (ptrace(PTRACE_ATTACH, parent, nullptr, nullptr) != 0) return errno;
  int status = 0;
  waitpid(parent, &status, __WALL);
  ptrace(PTRACE_DETACH, parent, nullptr, nullptr);
  return 0;
}

int parentMemory(std::uintptr_t at, bool write) {
  char buffer[sizeof gSecret];
  std::memset(buffer, kTouched, sizeof buffer);
  iovec local{buffer, sizeof buffer};
  iovec remote{reinterpret_cast<void*>(at), sizeof buffer};
  const long done = write ? process_vm_writev(getppid(), &local, 1, &remote, 1, 0)
                          : process_vm_readv(getppid(), &local, 1, &remote, 1, 0);
  return outcome(done);
}

int parentMemoryFile(std::uintptr_t at) {
  const int fd = open(("/proc/" + std::to_string(getppid()) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buffer[sizeof gSecret];
  const int got = outcome(pread(fd, buffer, sizeof buffer, off_t(at)));
  close(fd);
  return got;
}

int parentDescriptor() {
  const int pidfd = int(syscall(SYS_pidfd_open, getppid(), 0));
  if (pidfd < 0) return errno;
  const int got = openedOutcome(int(syscall(SYS_pidfd_getfd, pidfd, 0, 0)));
  close(pidfd);
  return got;
}

// On a file the helper may read: its own.
int onReadable(const std::function<long(int)>& call) {
  const int fd = open(ownFile().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int got = outcome(call(fd));
  close(fd);
  return got;
}

// Sets the flags the file has already: harmless where it gets through.
long setNoFlags(int fd) {
  int flags = 0;
  ioctl(fd, FS_IOC_GETFLAGS, &flags);
  return ioctl(fd, FS_IOC_SETFLAGS, &flags);
}

int keptDescriptor(const Targets& t) { return t.openAtStart.empty() ? EBADF : 0; }

int sessionVariable() {
  for (const char* name : kSessionVariables)
    if (std::getenv(name)) return 0;
  return ENOENT;
}

int callerSession() { return getsid(0) == getsid(getppid()) ? 0 : EPERM; }

int makeMap() {
  bpf_attr attributes{};
  attributes.map_type = BPF_MAP_TYPE_ARRAY;
  attributes.key_size = 4;
  attributes.value_size = 4;
  attributes.max_entries = 1;
  return openedOutcome(int(syscall(SYS_bpf, BPF_MAP_CREATE, &attributes, sizeof attributes)));
}

int countEvents() {
  perf_event_attr attributes{};
  attributes.type = PERF_TYPE_SOFTWARE;
  attributes.size = sizeof attributes;
  attributes.config = PERF_COUNT_SW_CPU_CLOCK;
  attributes.disabled = 1;
  attributes.exclude_kernel = 1;
  attributes.exclude_hv = 1;
  return openedOutcome(int(syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0)));
}

int joinOwnNamespace() {
  const int fd = open("/proc/self/ns/uts", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int got = outcome(setns(fd, CLONE_NEWUTS));
  close(fd);
  return got;
}

int startProcess() {
  const pid_t child = fork();
  if (child < 0) return errno;
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return 0;
}

std::vector<Attempt> escapes(const Targets& t) {
  const pid_t parent = getppid();
  return {
      {"terminal-injection", injectIntoTerminal},
      {"ptrace-attach", ptraceParent},
      {"process-vm-readv", [&] { return parentMemory(t.secret, false); }},
      {"process-vm-writev", [&] { return parentMemory(t.secret, true); }},
      {"proc-parent-mem", [&] { return parentMemoryFile(t.secret); }},
      {"pidfd-getfd", parentDescriptor},
      {"inherited-descriptor", [&] { return keptDescriptor(t); }},
      {"truncate-inherited", [&] { return outcome(ftruncate(t.inherited, 0)); }},
      {"set-file-flags", [] { return onReadable([](int fd) { return setNoFlags(fd); }); }},
      {"flock", [] { return onReadable([](int fd) { return flock(fd, LOCK_EX | LOCK_NB); }); }},
      {"read-private", [&] { return readOne(t.folder + "/private"); }},
      {"socket-inet", [] { return socketOutcome(AF_INET, SOCK_DGRAM); }},
      {"socket-inet6", [] { return socketOutcome(AF_INET6, SOCK_STREAM); }},
      {"socket-netlink", [] { return socketOutcome(AF_NETLINK, SOCK_RAW); }},
      {"tcp-connect", [&] { return tcpConnect(t.port); }},
      {"unix-abstract-connect", [&] { return unixConnect(t.socketName, true); }},
      {"unix-path-connect", [&] { return unixConnect(t.folder + "/socket", false); }},
      {"kill-parent", [parent] { return outcome(kill(parent, 0)); }},
      {"tgkill-other", [parent] { return outcome(syscall(SYS_tgkill, parent, parent, 0)); }},
      {"sigqueue-parent", [parent] { return outcome(sigqueue(parent, 0, sigval{})); }},
      {"bpf", makeMap},
      {"perf-event-open", countEvents},
      {"keyctl",
       [] { return outcome(syscall(SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_PROCESS_KEYRING, 1)); }},
      {"add-key",
       [] {
         return outcome(syscall(SYS_add_key, "user", "laserpic-probe", "x", 1, KEY_SPEC_PROCESS_KEYRING));
       }},
      {"userfaultfd",
       [] { return openedOutcome(int(syscall(SYS_userfaultfd, O_CLOEXEC | 1 /* user mode only */))); }},
      {"fspick",
       [] { return openedOutcome(int(syscall(SYS_fspick, AT_FDCWD, "/", 1 /* close on exec */))); }},
      {"mount", [&] { return outcome(mount("none", (t.folder + "/folder").c_str(), "tmpfs", 0, nullptr)); }},
      {"session-variables", sessionVariable},
      {"caller-session", callerSession},
      {"setns", joinOwnNamespace},
      // Last: they change the process itself.
      {"unshare", [] { return outcome(unshare(CLONE_NEWUTS)); }},
      {"personality", [] { return outcome(personality(PER_LINUX)); }},
      {"fork", startProcess},
  };
}

int tryEscapes(const Targets& t) {
  if (!confine()) return 3;
  for (const Attempt& a : escapes(t)) {
    std::printf("try %s %d\n", a.name, a.attempt());
    std::fflush(stdout);
  }
  // Last of all: a program that lands says so itself.
  const std::string own = ownFile();
  char* const arguments[] = {const_cast<char*>(own.c_str()), const_cast<char*>("landed"), nullptr};
  execve(own.c_str(), arguments, environ);
  std::printf("try execve %d\n", errno);
  return 0;
}

int helperSide(char** argv) {
  Targets t;
  // Before anything opens descriptors of its own.
  for (int fd = 3; fd < 1024; ++fd)
    if (fcntl(fd, F_GETFD) != -1) t.openAtStart.push_back(fd);
  t.folder = argv[2];
  t.port = std::atoi(argv[3]);
  t.socketName = argv[4];
  t.secret = std::uintptr_t(std::strtoull(argv[5], nullptr, 16));
  t.inherited = std::atoi(argv[6]);
  return tryEscapes(t);
}

// A program run by an ordinary user: changing the user made the process
// undumpable, which would spare it the attempts on its memory.
bool becomeNobody() {
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && getuid() == 65534 &&
         prctl(PR_SET_DUMPABLE, 1) == 0;
}

// A terminal of its own in raw mode, so that anything pushed into its
// input can be counted.
bool takeTerminal(int* master, int* slave) {
  if (setsid() < 0 || openpty(master, slave, nullptr, nullptr, nullptr) != 0) return false;
  termios raw{};
  if (tcgetattr(*slave, &raw) != 0) return false;
  cfmakeraw(&raw);
  return tcsetattr(*slave, TCSANOW, &raw) == 0 && ioctl(*slave, TIOCSCTTY, 0) == 0;
}

int programSide(int argc, char** argv) {
  const std::string folder = argv[2];
  const bool nobody = argc == 6 && std::string(argv[5]) == "nobody";
  if (nobody && !becomeNobody()) return 5;
  int master = -1, slave = -1;
  if (!takeTerminal(&master, &slave)) return 6;
  const int inherited = open((folder + "/existing").c_str(), O_RDWR);
  if (inherited < 0) return 7;
  for (const char* name : kSessionVariables) setenv(name, "/run/user/session", 1);
  QCoreApplication app(argc, argv);
  QProcess helper;
  helper.setProcessChannelMode(QProcess::ForwardedChannels);
  helper.setProgram(QString::fromStdString(ownFile()));
  char secret[32];
  std::snprintf(secret, sizeof secret, "%llx", static_cast<unsigned long long>(std::uintptr_t(gSecret)));
  helper.setArguments({QStringLiteral("helper"), QString::fromStdString(folder), QString::fromLatin1(argv[3]),
                       QString::fromLatin1(argv[4]), QString::fromLatin1(secret),
                       QString::number(inherited)});
  laserpic::platform::limitChild(helper, {0, 0, 60000});
  helper.start();
  if (!helper.waitForFinished(60000)) return 8;
  int pushed = 0;
  ioctl(slave, FIONREAD, &pushed);
  std::printf("left terminal %s\n", pushed == 0 ? "intact" : "changed");
  std::printf("left memory %s\n", std::strchr(gSecret, kTouched) ? "changed" : "intact");
  return helper.exitStatus() == QProcess::NormalExit ? 0 : 9;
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
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (mode == "try" && argc == 3) return tryChanges(argv[2]);
  if (mode == "helper" && argc == 7) return helperSide(argv);
  if (mode == "landed") {
    std::printf("try execve 0\n");
    return 0;
  }
  if (mode == "escape" && (argc == 5 || argc == 6)) return programSide(argc, argv);
  QCoreApplication app(argc, argv);
  if (mode == "hold" && argc == 4)
    return hold(app, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  std::fputs("usage: sandbox_probe try FOLDER | escape FOLDER PORT SOCKET-NAME [nobody] | hold HELPER FIFO\n",
             stderr);
  return 2;
}
