// SPDX-License-Identifier: GPL-3.0-or-later
#include "loadable_module.h"

#include <QFile>
#ifdef Q_OS_WIN
#include <QLibrary>
#else
#include <dlfcn.h>
#endif

namespace laserpic::platform {

// The returned symbol is used after this function returns, so the library is never unloaded here;
// the QLibrary object going out of scope leaves it loaded.
void* loadModuleSymbol(const QString& path, const char* symbol, QString* why) {
#ifdef Q_OS_WIN
  QLibrary library(path);
  if (!library.load()) {
    *why = library.errorString();
    return nullptr;
  }
  void* found = reinterpret_cast<void*>(library.resolve(symbol));
#else
  // dlerror() describes the last dl failure and must be read straight after it; its text usually
  // starts with "path: ", which is cut so only the reason remains.
  const auto reason = [&path] {
    QString text = QString::fromLocal8Bit(::dlerror());
    const QString prefix = path + QStringLiteral(": ");
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
  };
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
  // later call.
  void* library = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    *why = reason();
    return nullptr;
  }
  void* found = ::dlsym(library, symbol);
#endif
  if (!found) *why = QStringLiteral("в нём нет точки входа %1").arg(QLatin1String(symbol));
  return found;
}

}  // namespace laserpic::platform
