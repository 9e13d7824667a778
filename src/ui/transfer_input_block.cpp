// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer_input_block.h"

#include <QCoreApplication>
#include <QEvent>

namespace laserpic::ui {
namespace {

// Mouse, wheel, key, shortcut, input-method, context-menu, touch, tablet, drag-and-drop and close
// events count as input; paint, timer and all other events fall to default and pass.
bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A filter on the application object sees the events of every object in the program, and the
// destructor removes it, so the block lasts just as long as this object.
TransferInputBlock::TransferInputBlock() { QCoreApplication::instance()->installEventFilter(this); }

TransferInputBlock::~TransferInputBlock() { QCoreApplication::instance()->removeEventFilter(this); }

// Returning true keeps Qt from delivering the event, so each input event is dropped.
bool TransferInputBlock::eventFilter(QObject*, QEvent* event) { return isUserInput(event->type()); }

}  // namespace laserpic::ui
