// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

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

// Takes from this process, for the rest of its life, the right to change the
// file system: opening files for writing, creating, truncating, renaming,
// removing and linking files and folders, changing their modes, owners and
// times. Reading stays allowed, so libraries and plugins still load. A
// forbidden call fails with EPERM (EACCES from Landlock) rather than killing
// the process, so that libraries which refresh caches (fontconfig) carry on
// without them.
//
// Two layers: Landlock where the kernel has it (read-only file system), and
// always a seccomp filter on the system calls. A kernel without Landlock
// leaves the filter alone, with a note; a filter that cannot be set is a
// failure. Call it once, after the process's own set-up and before it reads
// anything untrusted. The filter holds for every thread; Landlock for the
// calling thread and the threads it starts afterwards.
SandboxResult enterSandbox();

}  // namespace laserpic::platform
