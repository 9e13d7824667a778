// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace laserpic::platform {

// Environment variable that makes the sandbox act as if the kernel had no
// Landlock, so that tests see the fallback on any kernel. Empty counts as
// unset.
inline constexpr char kNoLandlockEnvironment[] = "LASERPIC_NO_LANDLOCK";

struct SandboxResult {
  bool ok = false;        // false: the process must not go on with untrusted data
  bool landlock = false;  // the kernel's file-system rules hold as well
  std::string note;       // for standard error: what is missing, or why it failed
};

// What stays readable under Landlock: folders (with everything beneath
// them) and single files. Paths that do not exist are skipped.
struct SandboxRules {
  std::vector<std::string> readable;
};

// The system's folders of programs, libraries, shared data, locales and
// fonts, and the few files a process reads from /etc and /dev; with the
// process's own /proc entry.
std::vector<std::string> systemReadable();

// Takes from this process, for the rest of its life:
// - every change to the file system: opening for writing, creating,
//   truncating (ftruncate of any descriptor too), renaming, removing and
//   linking, changes of mode, owner, times and attributes, locks, mounts;
// - reading anything but `rules.readable` (with Landlock only);
// - the network and every socket, TCP under Landlock's rules too;
// - running programs (execve) and starting processes other than threads;
// - any hold on other processes: ptrace, reading or writing their memory,
//   their descriptors, signals to any process but itself (Landlock also
//   scopes signals and abstract Unix sockets to the sandbox);
// - ioctl beyond a short list that asks about descriptors (terminal
//   injection, file flags);
// - namespaces, BPF, performance counters, the key rings, userfaultfd,
//   personality and the administrator's calls.
// A forbidden call fails with an error (EPERM, EACCES from Landlock, ENOSYS
// for calls whose arguments a filter cannot see) rather than killing the
// process, so that libraries which refresh caches (fontconfig) carry on.
//
// Two layers: Landlock where the kernel has it, and always seccomp filters
// on the system calls. A kernel without Landlock leaves the filters alone,
// with a note; a filter that cannot be set is a failure. Call it once, after
// the process's own set-up and before it reads anything untrusted. The
// filters hold for every thread; Landlock for the calling thread and the
// threads it starts afterwards.
SandboxResult enterSandbox(const SandboxRules& rules);

}  // namespace laserpic::platform
