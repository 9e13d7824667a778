// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>
#include <optional>

#include "platform/loadable_module.h"
#include "platform/serial_line.h"

namespace laserpic::link {
namespace {

// State shared by every function here, each of which holds the mutex. linkedIn, when set, wins
// over any module. loaded caches the one load attempt, success or failure, so a module that failed
// is not tried again until useSerialModule resets it.
struct Source {
  std::mutex mutex;
  std::optional<SerialModule> linkedIn;
  QString modulePath;                      // empty: the usual places
  std::optional<SystemPortsFound> loaded;  // the outcome of the one attempt
};

Source& source() {
  static Source s;
  return s;
}

QString notLoaded(const QString& path, const QString& reason) {
  return QStringLiteral("Модуль последовательного порта не загружен: %1: %2")
      .arg(QDir::toNativeSeparators(path), reason);
}

// Each check turns a failure into empty ports plus a reason naming the path: no file, no entry
// symbol, a null table, another version or size, or any of the three functions missing. Only a
// table that passes every check has its releaseHeldDevices handed to platform::releaseAlsoWith
// before being copied out.
SystemPortsFound load(const QString& path) {
  if (!QFileInfo(path).isFile()) return {{}, notLoaded(path, QStringLiteral("файл не найден"))};
  QString why;
  const auto entry =
      reinterpret_cast<LaserpicSerialModuleEntry>(platform::loadModuleSymbol(path, kSerialModuleEntry, &why));
  if (!entry) return {{}, notLoaded(path, why)};
  const SerialModule* module = entry();
  if (!module || module->version != kSerialModuleVersion || module->size != sizeof(SerialModule) ||
      !module->makePort || !module->listPorts || !module->releaseHeldDevices)
    return {{}, notLoaded(path, QStringLiteral("модуль от другой сборки программы"))};
  platform::releaseAlsoWith(module->releaseHeldDevices);
  return {*module, {}};
}

// The first candidate that exists is loaded. When none exists, loading the last one gives the
// not-found reason for the installed location. serialModuleCandidates always returns two paths, so
// last() has an element.
SystemPortsFound loadFromUsualPlaces() {
  const QStringList candidates = serialModuleCandidates(QCoreApplication::applicationDirPath());
  for (const QString& path : candidates)
    if (QFileInfo(path).isFile()) return load(path);
  // Named by where an installed program expects it.
  return load(candidates.last());
}

}  // namespace

void setSystemPorts(const SerialModule& ports) {
  Source& s = source();
  const std::lock_guard lock(s.mutex);
  s.linkedIn = ports;
}

void useSerialModule(const QString& modulePath) {
  Source& s = source();
  const std::lock_guard lock(s.mutex);
  s.linkedIn.reset();
  s.modulePath = modulePath;
  s.loaded.reset();
}

QStringList serialModuleCandidates(const QString& binDir) {
  const QDir dir(binDir);
  const QString name = QString::fromLatin1(kSerialModuleFileName);
  return {QDir::cleanPath(dir.filePath(name)),
          QDir::cleanPath(dir.filePath(QStringLiteral(LASERPIC_SERIAL_MODULE_FROM_BIN "/") + name))};
}

// The lock is held through the load, so callers racing on the first use wait and then share its
// single outcome.
SystemPortsFound systemPorts() {
  Source& s = source();
  const std::lock_guard lock(s.mutex);
  if (s.linkedIn) return {*s.linkedIn, {}};
  if (!s.loaded) s.loaded = s.modulePath.isEmpty() ? loadFromUsualPlaces() : load(s.modulePath);
  return *s.loaded;
}

}  // namespace laserpic::link
