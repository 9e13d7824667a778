// SPDX-License-Identifier: GPL-3.0-or-later
// A serial-port module as another build of the program would have made it:
// its table has another version.
#include "link/serial_module.h"

extern "C" __attribute__((visibility("default"))) const laserpic::link::SerialModule*
laserpic_serial_module() {
  static const laserpic::link::SerialModule module{laserpic::link::kSerialModuleVersion + 1,
                                                   sizeof(laserpic::link::SerialModule), nullptr, nullptr};
  return &module;
}
