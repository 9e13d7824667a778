// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_list.h"

#include <algorithm>

#include "port_source.h"

namespace laserpic::link {
namespace {

PortLister& installedLister() {
  static PortLister lister;
  return lister;
}

// Letters first, then the trailing number by value.
std::pair<QString, qint64> sortKey(const QString& name) {
  qsizetype digits = name.size();
  while (digits > 0 && name[digits - 1].isDigit()) --digits;
  return {name.left(digits), name.mid(digits).toLongLong()};
}

// Empty when the serial-port module does not load: the windows then say
// that no port was found, and opening one tells why.
QList<PortEntry> systemPortList() {
  const SystemPortsFound found = systemPorts();
  return found.ports.listPorts ? found.ports.listPorts() : QList<PortEntry>{};
}

}  // namespace

QString PortEntry::label() const {
  QString known = description;
  if (!manufacturer.isEmpty() && !description.contains(manufacturer, Qt::CaseInsensitive))
    known = known.isEmpty() ? manufacturer : known + QStringLiteral(" (") + manufacturer + QLatin1Char(')');
  return known.isEmpty() ? portName : portName + QStringLiteral(" — ") + known;
}

QList<PortEntry> listPorts() {
  QList<PortEntry> ports = installedLister() ? installedLister()() : systemPortList();
  std::stable_sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) {
    return sortKey(a.portName) < sortKey(b.portName);
  });
  return ports;
}

void setPortLister(PortLister lister) { installedLister() = std::move(lister); }

}  // namespace laserpic::link
