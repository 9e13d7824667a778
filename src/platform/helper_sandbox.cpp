// SPDX-License-Identifier: GPL-3.0-or-later
#include "helper_sandbox.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/landlock.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace laserpic::platform {

#ifndef __linux__
SandboxResult enterSandbox() { return {true, false, "no file-system sandbox on this system"}; }
#else
namespace {

// Rights the kernel's headers may be too old to name.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

bool pretendNoLandlock() {
  const char* value = std::getenv(kNoLandlockEnvironment);
  return value && *value;
}

// Landlock with every right that changes the file system handled and no rule
// granting any: nothing anywhere may be written, made or removed, while
// reading and running stay as they were. Empty on success, else why not.
std::string restrictWithLandlock() {
#if defined(SYS_landlock_create_ruleset) && defined(SYS_landlock_restrict_self)
  if (pretendNoLandlock()) return "Landlock switched off by " + std::string(kNoLandlockEnvironment);
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 0) return std::string("the kernel offers no Landlock (") + std::strerror(errno) + ")";
  landlock_ruleset_attr attributes{};
  attributes.handled_access_fs = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                 LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                                 LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                                 LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                                 LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  // Later versions know more rights; naming one the kernel lacks is an error.
  if (abi >= 2) attributes.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) attributes.handled_access_fs |= LANDLOCK_ACCESS_FS_TRUNCATE;
  const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
  if (ruleset < 0) return std::string("Landlock refused the rules (") + std::strerror(errno) + ")";
  std::string why;
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || syscall(SYS_landlock_restrict_self, ruleset, 0) != 0)
    why = std::string("Landlock could not be applied (") + std::strerror(errno) + ")";
  close(ruleset);
  return why;
#else
  return "built without Landlock";
#endif
}

// The calls that change the file system whatever their arguments. Names the
// installed libseccomp does not know are skipped, except those numbered below.
constexpr const char* kChangingCalls[] = {
    "creat",    "truncate",   "rename",    "renameat",    "renameat2",     "unlink",       "unlinkat",
    "mkdir",    "mkdirat",    "rmdir",     "link",        "linkat",        "symlink",      "symlinkat",
    "mknod",    "mknodat",    "chmod",     "fchmod",      "fchmodat",      "fchmodat2",    "chown",
    "fchown",   "lchown",     "fchownat",  "utime",       "utimes",        "utimensat",    "futimesat",
    "setxattr", "lsetxattr",  "fsetxattr", "removexattr", "lremovexattr",  "fremovexattr", "mount",
    "umount2",  "pivot_root", "chroot",    "setxattrat",  "removexattrat", "move_mount",   "open_tree",
    "fsopen",   "fsmount",
};

// Numbers of calls newer than some libseccomp releases, the same on every
// architecture that has them; __NR_SCMP_ERROR for the others.
int knownNumber(const char* name) {
  if (std::strcmp(name, "fchmodat2") == 0) return 452;
  if (std::strcmp(name, "setxattrat") == 0) return 463;
  if (std::strcmp(name, "removexattrat") == 0) return 466;
  return __NR_SCMP_ERROR;
}

std::string filterSystemCalls() {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (!filter) return "seccomp is not available";
  const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
  bool sound = seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
  for (const char* name : kChangingCalls) {
    int number = seccomp_syscall_resolve_name(name);
    if (number == __NR_SCMP_ERROR) number = knownNumber(name);
    if (number == __NR_SCMP_ERROR) continue;
    sound = sound && seccomp_rule_add(filter, refuse, number, 0) == 0;
  }
  // Opening for writing, creating or truncating; reading stays open. One
  // rule per flag: a rule's conditions all have to hold.
  for (const int flag : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC}) {
    const scmp_datum_t bit = scmp_datum_t(flag);
    sound = sound &&
            seccomp_rule_add(filter, refuse, SCMP_SYS(open), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, bit, bit)) == 0 &&
            seccomp_rule_add(filter, refuse, SCMP_SYS(openat), 1, SCMP_A2(SCMP_CMP_MASKED_EQ, bit, bit)) == 0;
  }
  // openat2 keeps its flags where a filter cannot look, and io_uring opens
  // files past the filter: both are "not there", and callers fall back.
  for (const char* name : {"openat2", "io_uring_setup", "io_uring_enter", "io_uring_register"}) {
    const int number = seccomp_syscall_resolve_name(name);
    if (number != __NR_SCMP_ERROR)
      sound = sound && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), number, 0) == 0;
  }
  // Only the standard streams could be files opened for writing before the
  // filter; shared memory that libraries make afterwards stays sizable.
  sound = sound && seccomp_rule_add(filter, refuse, SCMP_SYS(ftruncate), 1, SCMP_A0(SCMP_CMP_LE, 2)) == 0 &&
          seccomp_rule_add(filter, refuse, SCMP_SYS(fallocate), 1, SCMP_A0(SCMP_CMP_LE, 2)) == 0;
  std::string why;
  if (!sound)
    why = "the seccomp filter could not be built";
  else if (const int failed = seccomp_load(filter); failed != 0)
    why = std::string("the seccomp filter could not be applied (") + std::strerror(-failed) + ")";
  seccomp_release(filter);
  return why;
}

}  // namespace

SandboxResult enterSandbox() {
  SandboxResult result;
  const std::string landlock = restrictWithLandlock();
  result.landlock = landlock.empty();
  const std::string filter = filterSystemCalls();
  if (!filter.empty()) {
    result.note = filter;
    return result;
  }
  result.ok = true;
  if (!result.landlock) result.note = landlock + "; file writes are refused by the seccomp filter alone";
  return result;
}
#endif

}  // namespace laserpic::platform
