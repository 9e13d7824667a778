// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// LASERPIC_QUIT_AFTER_SHOW=1 makes a program end as soon as its main window
// has been painted for the first time. Only the start-up benchmark sets it:
// it measures how long a start takes until the window is on screen. The
// process ends without tearing anything down, so that the time measured is
// the start alone.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace laserpic::app {

class QuitAfterFirstPaint : public QObject {
 public:
  using QObject::QObject;

  static void installIfAsked(QWidget& window) {
    if (qEnvironmentVariableIntValue("LASERPIC_QUIT_AFTER_SHOW") != 1) return;
    window.installEventFilter(new QuitAfterFirstPaint(&window));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !mArmed) {
      mArmed = true;
      // The paint in progress still has to reach the screen: end on the next
      // turn of the event loop.
      QTimer::singleShot(0, [] {
        std::fflush(nullptr);
        std::_Exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool mArmed = false;
};

}  // namespace laserpic::app
