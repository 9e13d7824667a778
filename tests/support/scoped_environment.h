// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace laserpic::fakes {

// Sets an environment variable for one scope, then restores it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const QByteArray& value)
      : mName(name), mHad(qEnvironmentVariableIsSet(name)), mOld(qgetenv(name)) {
    qputenv(name, value);
  }
  ScopedEnvironment(const char* name, const QString& value) : ScopedEnvironment(name, value.toLocal8Bit()) {}
  ~ScopedEnvironment() {
    if (mHad)
      qputenv(mName, mOld);
    else
      qunsetenv(mName);
  }
  // Copying is deleted so the restore runs only once.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const char* mName;
  bool mHad;
  QByteArray mOld;
};

}  // namespace laserpic::fakes
