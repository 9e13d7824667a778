// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QObject>

namespace laserpic::ui {

// While it lives, the program takes no mouse, keyboard or close input, so a
// window that holds the serial line is neither re-entered nor closed before
// its transfer ends. The window itself still repaints.
class TransferInputBlock final : public QObject {
 public:
  TransferInputBlock();
  ~TransferInputBlock() override;
  TransferInputBlock(const TransferInputBlock&) = delete;
  TransferInputBlock& operator=(const TransferInputBlock&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs a task that waits for the decoder helper or a fit on a worker
// thread: the window goes on painting, the wait cursor shows, and the
// user's input is dropped. Input that reached the program meanwhile is
// dropped before the block ends, so that no click made during the wait acts
// on what comes after it.
template <typename Task>
auto whileWaiting(Task task) {
  TransferInputBlock noInput;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  auto result = task();
  QCoreApplication::processEvents();
  QGuiApplication::restoreOverrideCursor();
  return result;
}

}  // namespace laserpic::ui
