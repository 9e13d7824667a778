// SPDX-License-Identifier: GPL-3.0-or-later
// The module laserpic-serial: the system's serial ports for a program that
// does not link the serial-port library itself.
#include "serial_module.h"

#include "system_ports.h"

extern "C" __attribute__((visibility("default"))) const laserpic::link::SerialModule*
laserpic_serial_module() {
  static const laserpic::link::SerialModule module{
      laserpic::link::kSerialModuleVersion, sizeof(laserpic::link::SerialModule),
      &laserpic::link::makeSystemPort, &laserpic::link::listSystemPorts,
      &laserpic::platform::releaseHeldDevices};
  return &module;
}
