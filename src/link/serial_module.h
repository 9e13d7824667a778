// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the module laserpic-serial offers the program that loads it: one C
// entry point that returns this table. Both sides are built from the same
// sources with the same compiler and Qt, so C++ types may cross; the version
// and the size keep a module from another build from being used.
#include <QList>

#include <cstdint>
#include <memory>

#include "link/port_list.h"
#include "link/serial_port.h"
#include "platform/serial_line.h"

namespace laserpic::link {

// Raised whenever the table, DevicePort or PortEntry changes.
constexpr std::uint32_t kSerialModuleVersion = 2;

struct SerialModule {
  std::uint32_t version = kSerialModuleVersion;
  std::uint32_t size = sizeof(SerialModule);
  std::unique_ptr<DevicePort> (*makePort)() = nullptr;
  QList<PortEntry> (*listPorts)() = nullptr;
  // The module keeps its own copy of the platform layer, and with it the
  // ports it claims: the program's signal handlers free them through this
  // (platform::releaseHeldDevices of that copy).
  void (*releaseHeldDevices)(bool closeDescriptors) noexcept = nullptr;
};

constexpr char kSerialModuleEntry[] = "laserpic_serial_module";
constexpr char kSerialModuleFileName[] = "laserpic-serial.so";

}  // namespace laserpic::link

extern "C" {
using LaserpicSerialModuleEntry = const laserpic::link::SerialModule* (*)();
}
