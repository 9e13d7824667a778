// SPDX-License-Identifier: GPL-3.0-or-later
#include "user_actions.h"

#include <QCoreApplication>
#include <QEvent>

namespace laserpic::ui {

UserActions::UserActions(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

UserActions::~UserActions() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool UserActions::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    // Shortcuts fire while this is delivered, before the key press itself.
    case QEvent::ShortcutOverride:
      ++mCount;
      break;
    default:
      break;
  }
  return false;
}

}  // namespace laserpic::ui
