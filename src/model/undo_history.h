// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "model/points.h"

namespace laserpic::model {

// One figure as the history keeps it: the two coordinate arrays.
struct FigurePoints {
  PointArray x{};
  PointArray y{};
  bool operator==(const FigurePoints&) const = default;
};

// The figures the user can step back and forth through. An action opens a
// step with the figure as it was before it; the step is kept only if the
// figure then differs, so a click that changes nothing leaves no trace. The
// open step is settled when the next one opens or when the user steps.
class UndoHistory {
 public:
  static constexpr int kDepth = 100;

  // The figure is about to change: remember it as it stands. An open step is
  // settled first.
  void begin(const FigurePoints& now);
  // Keeps the open step if the figure moved away from it, else drops it.
  void settle(const FigurePoints& now);

  bool canUndo(const FigurePoints& now) const;
  bool canRedo(const FigurePoints& now) const;
  // The figure one step back, or forward; `now` becomes the way back again.
  // Empty when there is no such step.
  std::optional<FigurePoints> undo(const FigurePoints& now);
  std::optional<FigurePoints> redo(const FigurePoints& now);

  // The figure an undo would bring back, if any.
  const FigurePoints* undoTarget(const FigurePoints& now) const;
  int undoCount(const FigurePoints& now) const;
  int redoCount() const { return int(mForward.size()); }

  void clear();

 private:
  bool openStepChanged(const FigurePoints& now) const { return mOpen && *mOpen != now; }

  std::deque<FigurePoints> mBack;      // oldest first
  std::vector<FigurePoints> mForward;  // the next redo last
  std::optional<FigurePoints> mOpen;
};

}  // namespace laserpic::model
