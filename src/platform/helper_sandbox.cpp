// SPDX-License-Identifier: GPL-3.0-or-later
#include "helper_sandbox.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace laserpic::platform {

#ifndef __linux__
std::vector<std::string> systemReadable() { return {}; }

SandboxResult enterSandbox(const SandboxRules&) {
  return {true, false, "no sandbox on this system"};
}
#else
namespace {

// Landlock as the kernel defines it; older headers lack the later parts.
constexpr int kLandlockVersion = 1;  // LANDLOCK_CREATE_RULESET_VERSION
constexpr int kRulePathBeneath = 1;  // LANDLOCK_RULE_PATH_BENEATH
enum : std::uint64_t {
  kExecute = 1ULL << 0,
  kWriteFile = 1ULL << 1,
  kReadFile = 1ULL << 2,
  kReadDir = 1ULL << 3,
  kRemoveDir = 1ULL << 4,
  kRemoveFile = 1ULL << 5,
  kMakeChar = 1ULL << 6,
  kMakeDir = 1ULL << 7,
  kMakeReg = 1ULL << 8,
  kMakeSock = 1ULL << 9,
  kMakeFifo = 1ULL << 10,
  kMakeBlock = 1ULL << 11,
  kMakeSym = 1ULL << 12,
  kRefer = 1ULL << 13,     // version 2
  kTruncate = 1ULL << 14,  // version 3
  kIoctlDev = 1ULL << 15,  // version 5
  kBindTcp = 1ULL << 0,    // network, version 4
  kConnectTcp = 1ULL << 1,
  kScopeAbstractUnix = 1ULL << 0,  // scopes, version 6
  kScopeSignal = 1ULL << 1,
};
struct RulesetAttr {
  std::uint64_t handledFs;
  std::uint64_t handledNet;
  std::uint64_t scoped;
};
struct __attribute__((packed)) PathBeneathAttr {
  std::uint64_t allowed;
  std::int32_t parentFd;
};

bool pretendNoLandlock() {
  const char* value = std::getenv(kNoLandlockEnvironment);
  return value && *value;
}

std::string failed(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

// Lets the ruleset read `path`: beneath it for a folder, itself for a file.
bool allowReading(int ruleset, const std::string& path, std::uint64_t handled) {
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return true;  // nothing there to read
  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  if (ok) {
    PathBeneathAttr rule{};
    rule.allowed = (S_ISDIR(info.st_mode) ? kReadFile | kReadDir | kExecute : kReadFile | kExecute) & handled;
    rule.parentFd = fd;
    ok = syscall(SYS_landlock_add_rule, ruleset, kRulePathBeneath, &rule, 0) == 0;
  }
  close(fd);
  return ok;
}

// Landlock: nothing anywhere may be written, made or removed, only the
// readable paths read, no TCP port bound or reached, and no signal or
// abstract socket reaches outside. Empty on success, else why not.
std::string restrictWithLandlock(const SandboxRules& rules) {
#if defined(SYS_landlock_create_ruleset) && defined(SYS_landlock_restrict_self)
  if (pretendNoLandlock()) return "Landlock switched off by " + std::string(kNoLandlockEnvironment);
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, kLandlockVersion);
  if (abi < 0) return failed("the kernel offers no Landlock");
  RulesetAttr attributes{};
  attributes.handledFs = kExecute | kWriteFile | kReadFile | kReadDir | kRemoveDir | kRemoveFile | kMakeChar |
                         kMakeDir | kMakeReg | kMakeSock | kMakeFifo | kMakeBlock | kMakeSym;
  // Later versions know more; naming what the kernel lacks is an error.
  if (abi >= 2) attributes.handledFs |= kRefer;
  if (abi >= 3) attributes.handledFs |= kTruncate;
  if (abi >= 5) attributes.handledFs |= kIoctlDev;
  if (abi >= 4) attributes.handledNet = kBindTcp | kConnectTcp;
  if (abi >= 6) attributes.scoped = kScopeAbstractUnix | kScopeSignal;
  const std::size_t size = abi >= 6   ? sizeof attributes
                           : abi >= 4 ? 2 * sizeof(std::uint64_t)
                                      : sizeof(std::uint64_t);
  const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
  if (ruleset < 0) return failed("Landlock refused the rules");
  std::string why;
  for (const std::string& path : rules.readable)
    if (why.empty() && !allowReading(ruleset, path, attributes.handledFs))
      why = failed(("Landlock refused to let " + path + " be read").c_str());
  if (why.empty() &&
      (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || syscall(SYS_landlock_restrict_self, ruleset, 0) != 0))
    why = failed("Landlock could not be applied");
  close(ruleset);
  return why;
#else
  (void)rules;
  return "built without Landlock";
#endif
}

// Calls refused whatever their arguments. Names the installed libseccomp
// does not know are skipped, except those numbered below.
constexpr const char* kRefusedCalls[] = {
    // changes to the file system
    "creat", "truncate", "ftruncate", "fallocate", "rename", "renameat", "renameat2", "unlink", "unlinkat",
    "mkdir", "mkdirat", "rmdir", "link", "linkat", "symlink", "symlinkat", "mknod", "mknodat", "chmod",
    "fchmod", "fchmodat", "fchmodat2", "chown", "fchown", "lchown", "fchownat", "utime", "utimes",
    "utimensat", "futimesat", "setxattr", "lsetxattr", "fsetxattr", "removexattr", "lremovexattr",
    "fremovexattr", "setxattrat", "removexattrat", "flock",
    // mounts and namespaces
    "mount", "umount2", "pivot_root", "chroot", "move_mount", "open_tree", "fsopen", "fsmount", "fsconfig",
    "fspick", "mount_setattr", "unshare", "setns",
    // the network and local sockets
    "socket", "socketpair", "connect", "bind", "listen", "accept", "accept4",
    // other programs and processes
    "execve", "execveat", "fork", "vfork", "ptrace", "process_vm_readv", "process_vm_writev",
    "process_madvise", "kcmp", "pidfd_open", "pidfd_getfd", "pidfd_send_signal", "tkill",
    // the kernel's more exposed parts
    "bpf", "perf_event_open", "keyctl", "add_key", "request_key", "userfaultfd", "personality",
    "open_by_handle_at", "name_to_handle_at", "quotactl", "acct", "syslog", "reboot", "kexec_load",
    "kexec_file_load", "init_module", "finit_module", "delete_module", "swapon", "swapoff", "iopl",
    "ioperm", "sethostname", "setdomainname", "settimeofday", "clock_settime",
};

// Numbers of calls newer than some libseccomp releases, the same on every
// architecture that has them; __NR_SCMP_ERROR for the others.
int knownNumber(const char* name) {
  if (std::strcmp(name, "fchmodat2") == 0) return 452;
  if (std::strcmp(name, "setxattrat") == 0) return 463;
  if (std::strcmp(name, "removexattrat") == 0) return 466;
  return __NR_SCMP_ERROR;
}

bool refuseAll(scmp_filter_ctx filter, const char* name, uint32_t action) {
  int number = seccomp_syscall_resolve_name(name);
  if (number == __NR_SCMP_ERROR) number = knownNumber(name);
  return number == __NR_SCMP_ERROR || seccomp_rule_add(filter, action, number, 0) == 0;
}

bool addRules(scmp_filter_ctx filter) {
  const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
  bool sound = true;
  for (const char* name : kRefusedCalls) sound = sound && refuseAll(filter, name, refuse);
  // Opening for writing, creating or truncating; reading stays open. One
  // rule per flag: a rule's conditions all have to hold.
  for (const int flag : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC}) {
    const scmp_datum_t bit = scmp_datum_t(flag);
    sound = sound &&
            seccomp_rule_add(filter, refuse, SCMP_SYS(open), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, bit, bit)) == 0 &&
            seccomp_rule_add(filter, refuse, SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, bit, bit)) == 0;
  }
  // openat2 and clone3 keep their arguments where a filter cannot look, and
  // io_uring makes calls past it: all are "not there", and callers fall back
  // (glibc starts threads with clone then).
  for (const char* name : {"openat2", "clone3", "io_uring_setup", "io_uring_enter", "io_uring_register"})
    sound = sound && refuseAll(filter, name, SCMP_ACT_ERRNO(ENOSYS));
  // Threads only: a process of its own would outlive the helper's end.
#if !defined(__s390__) && !defined(__s390x__)
  sound = sound && seccomp_rule_add(filter, refuse, SCMP_SYS(clone), 1,
                                    SCMP_A0(SCMP_CMP_MASKED_EQ, scmp_datum_t(CLONE_THREAD), 0)) == 0;
#endif
  // Signals to itself only: raise() and abort() go to its own threads.
  const scmp_datum_t self = scmp_datum_t(getpid());
  for (const int call :
       {SCMP_SYS(kill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo), SCMP_SYS(rt_tgsigqueueinfo)})
    sound = sound && seccomp_rule_add(filter, refuse, call, 1, SCMP_A0(SCMP_CMP_NE, self)) == 0;
  return sound;
}

std::string filterSystemCalls() {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (!filter) return "seccomp is not available";
  const bool sound = seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0 && addRules(filter);
  std::string why;
  if (!sound)
    why = "the seccomp filter could not be built";
  else if (const int failed = seccomp_load(filter); failed != 0)
    why = std::string("the seccomp filter could not be applied (") + std::strerror(-failed) + ")";
  seccomp_release(filter);
  return why;
}

// The ioctl requests the helper makes: whether a descriptor is a terminal,
// how much a pipe holds, blocking and close-on-exec. A filter of its own,
// since libseccomp compares an argument once per rule; the request is the
// low 32 bits, as the kernel reads it.
constexpr std::uint32_t kAllowedIoctls[] = {TCGETS, TIOCGWINSZ, FIONREAD, FIONBIO, FIOCLEX, FIONCLEX};

std::string filterIoctl() {
  const std::uint32_t arch = seccomp_arch_native();
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint32_t requestLow = offsetof(seccomp_data, args[1]);
#else
  constexpr std::uint32_t requestLow = offsetof(seccomp_data, args[1]) + 4;
#endif
  constexpr auto count = std::uint8_t(std::size(kAllowedIoctls));
  sock_filter code[9 + std::size(kAllowedIoctls)];
  std::size_t n = 0;
  code[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
  // Other ABIs: the main filter answers for them.
  code[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0);
  code[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  code[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
  code[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(SCMP_SYS(ioctl)), 1, 0);
  code[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  code[n++] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, requestLow);
  for (std::uint8_t i = 0; i < count; ++i)
    code[n++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAllowedIoctls[i], std::uint8_t(count - i), 0);
  code[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA));
  code[n++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  sock_fprog program{static_cast<unsigned short>(n), code};
  if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) != 0)
    return failed("the ioctl filter could not be applied");
  return {};
}

}  // namespace

std::vector<std::string> systemReadable() {
  return {"/usr",         "/lib",        "/lib32",        "/lib64",        "/libx32",       "/bin",
          "/etc/fonts",   "/etc/ld.so.cache", "/etc/ld.so.conf", "/etc/ld.so.conf.d", "/etc/localtime",
          "/var/cache/fontconfig", "/dev/null", "/dev/zero", "/dev/urandom", "/proc/self",
          "/sys/devices/system/cpu"};
}

SandboxResult enterSandbox(const SandboxRules& rules) {
  SandboxResult result;
  const std::string landlock = restrictWithLandlock(rules);
  result.landlock = landlock.empty();
  std::string filter = filterSystemCalls();
  if (filter.empty()) filter = filterIoctl();
  if (!filter.empty()) {
    result.note = filter;
    return result;
  }
  result.ok = true;
  if (!result.landlock)
    result.note =
        landlock + "; only the seccomp filters hold: files outside the system's folders stay readable";
  return result;
}
#endif

}  // namespace laserpic::platform
