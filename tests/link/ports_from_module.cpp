// SPDX-License-Identifier: GPL-3.0-or-later
// These tests open pseudo-terminals through the default port as the editor
// does: from the serial-port module, here the one built in the tree, since
// the tests do not run beside it.
#include "link/port_source.h"

namespace {
[[maybe_unused]] const bool kFromModule =
    (laserpic::link::useSerialModule(QStringLiteral(LASERPIC_TEST_SERIAL_MODULE)), true);
}
