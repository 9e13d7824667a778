// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system's serial ports through QSerialPort and QSerialPortInfo. Only
// laserpic_link_system has them: the editor loads them from the module
// laserpic-serial at the first use of a port, so that a start does not load
// the serial-port library; laserpic-cli and the tests link them in.
#include <QList>

#include <memory>

#include "link/port_list.h"
#include "link/serial_port.h"

namespace laserpic::link {

// A port on the system's serial devices.
std::unique_ptr<DevicePort> makeSystemPort();
// The ports Qt finds, in its own order.
QList<PortEntry> listSystemPorts();

// Makes the two above this process's system ports: no module is loaded.
void useSystemPortsInProcess();

}  // namespace laserpic::link
