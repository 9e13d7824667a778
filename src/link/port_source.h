// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the system's ports come from when no test has installed its own:
// functions linked into the program, or the module laserpic-serial, loaded
// once at the first use of a port.
#include <QString>
#include <QStringList>

#include "link/serial_module.h"

namespace laserpic::link {

// Ports linked into the program (laserpic-cli, tests); no module is loaded.
void setSystemPorts(const SerialModule& ports);
// The module from `modulePath`, or, when empty, from the usual places; it is
// loaded at the next use of a port. A module loaded before stays loaded, as
// ports made by it may still be in use.
void useSerialModule(const QString& modulePath = {});

// Where the module is looked for, beside a program in `binDir`: the build
// tree keeps it beside the programs, an installed tree in its library folder.
QStringList serialModuleCandidates(const QString& binDir);

struct SystemPortsFound {
  SerialModule ports;  // without functions when the module did not load
  QString why;         // then the reason, in Russian, with the module's path
};
// The system's ports, loading the module if that is where they come from
// and it has not been tried yet.
SystemPortsFound systemPorts();

}  // namespace laserpic::link
