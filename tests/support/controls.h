// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finds a window's control by its object name, the name of the form design.
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace laserpic::fakes {

template <typename T>
T* control(const QObject& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  // A missing control is a fault of the test itself: stop at once.
  if (!found) {
    ADD_FAILURE() << "no control " << name << " of the expected type in "
                  << window.objectName().toStdString();
    std::abort();
  }
  return found;
}

}  // namespace laserpic::fakes
