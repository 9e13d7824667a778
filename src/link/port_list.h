// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace laserpic::link {

// A serial port the system reports.
struct PortEntry {
  QString systemName;    // what to open, such as /dev/ttyUSB0
  QString portName;      // the short name, such as ttyUSB0
  QString description;   // may be empty
  QString manufacturer;  // may be empty

  // "ttyUSB0 — USB-Serial Controller (Acme)": the name, then what is
  // known of the device.
  QString label() const;
};

// The serial ports that Qt finds, ordered by name (ttyS2 before ttyS10), or
// whatever the installed lister gives.
QList<PortEntry> listPorts();

// Replaces the system's list (tests, which need pseudo-terminals that the
// system does not list); an empty function puts the system's list back.
using PortLister = std::function<QList<PortEntry>()>;
void setPortLister(PortLister lister);

}  // namespace laserpic::link
