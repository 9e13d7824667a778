// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace laserpic::ui {

// Counts the user's actions: each press of a mouse button, turn of the wheel
// or press of a key anywhere in the program begins a new one. All that
// follows from one action (the handlers a click runs, a slider's repeats
// while its arrow is held, the moves of a drag) shares its number, so the
// editor can make it one undo step.
class UserActions final : public QObject {
 public:
  explicit UserActions(QObject* parent);
  ~UserActions() override;

  quint64 current() const { return mCount; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  quint64 mCount = 1;
};

}  // namespace laserpic::ui
