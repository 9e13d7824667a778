// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// LASERPIC_QUIT_AFTER_SHOW makes a program end as soon as its main window is
// up. Only the start-up benchmark sets it: it measures how long a start
// takes until the window is on screen. With "1" the program ends once the
// window has been painted for the first time; with "map" it ends when the
// window system first reports the window mapped (exposed), before anything
// is painted into it. The process ends without tearing anything down, so
// that the time measured is the start alone.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace laserpic::app {

class QuitAfterFirstPaint : public QObject {
 public:
  static void installIfAsked(QWidget& window) {
    const QByteArray moment = qgetenv("LASERPIC_QUIT_AFTER_SHOW");
    if (moment == "1") {
      window.installEventFilter(new QuitAfterFirstPaint(&window, QEvent::Paint));
    } else if (moment == "map") {
      // The expose goes to the window's native counterpart, which does not
      // exist yet: watch the whole application for it.
      QCoreApplication::instance()->installEventFilter(new QuitAfterFirstPaint(&window, QEvent::Expose));
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != mMoment || mArmed) return QObject::eventFilter(watched, event);
    if (mMoment == QEvent::Expose) {
      auto* exposed = qobject_cast<QWindow*>(watched);
      if (!mWindow || !exposed || exposed != mWindow->windowHandle() || !exposed->isExposed())
        return QObject::eventFilter(watched, event);
      // Mapped and not yet painted: end here.
      std::fflush(nullptr);
      std::_Exit(0);
    }
    mArmed = true;
    // The paint in progress still has to reach the screen: end on the next
    // turn of the event loop.
    QTimer::singleShot(0, [] {
      std::fflush(nullptr);
      std::_Exit(0);
    });
    return QObject::eventFilter(watched, event);
  }

 private:
  QuitAfterFirstPaint(QWidget* window, QEvent::Type moment)
      : QObject(window), mWindow(window), mMoment(moment) {}

  QPointer<QWidget> mWindow;
  QEvent::Type mMoment;
  bool mArmed = false;
};

}  // namespace laserpic::app
