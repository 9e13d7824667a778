// SPDX-License-Identifier: GPL-3.0-or-later
// These tests open pseudo-terminals through the default port with the
// system's ports linked in, as laserpic-cli has them.
#include "link/system_ports.h"

namespace {
[[maybe_unused]] const bool kLinkedIn = (laserpic::link::useSystemPortsInProcess(), true);
}
