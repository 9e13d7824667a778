// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_list.h"

#include <QSerialPortInfo>

#include <algorithm>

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

QList<PortEntry> systemPorts() {
  QList<PortEntry> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports.append({info.systemLocation(), info.portName(), info.description().trimmed(),
                  info.manufacturer().trimmed()});
  return ports;
}

}  // namespace

QString PortEntry::label() const {
  QString known = description;
  if (!manufacturer.isEmpty() && !description.contains(manufacturer, Qt::CaseInsensitive))
    known = known.isEmpty() ? manufacturer : known + QStringLiteral(" (") + manufacturer + QLatin1Char(')');
  return known.isEmpty() ? portName : portName + QStringLiteral(" — ") + known;
}

QList<PortEntry> listPorts() {
  QList<PortEntry> ports = installedLister() ? installedLister()() : systemPorts();
  std::stable_sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) {
    return sortKey(a.portName) < sortKey(b.portName);
  });
  return ports;
}

void setPortLister(PortLister lister) { installedLister() = std::move(lister); }

}  // namespace laserpic::link
