// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/undo_history.h"

namespace laserpic::model {

// A previous open step is settled against the current figure first, so one that changed nothing is
// dropped, not stacked.
void UndoHistory::begin(const FigurePoints& now) {
  settle(now);
  mOpen = now;
}

void UndoHistory::settle(const FigurePoints& now) {
  if (openStepChanged(now)) {
    mBack.push_back(*mOpen);
    // Past kDepth steps the oldest is dropped from the front of the deque.
    if (int(mBack.size()) > kDepth) mBack.pop_front();
    // A new change makes the figures undone unreachable.
    mForward.clear();
  }
  mOpen.reset();
}

bool UndoHistory::canUndo(const FigurePoints& now) const { return openStepChanged(now) || !mBack.empty(); }

bool UndoHistory::canRedo(const FigurePoints& now) const {
  // A change still open will clear the redo steps when it settles.
  return !mForward.empty() && !openStepChanged(now);
}

std::optional<FigurePoints> UndoHistory::undo(const FigurePoints& now) {
  // Settling first makes a pending change its own undo step, so undo returns the figure from
  // before that change.
  settle(now);
  if (mBack.empty()) return std::nullopt;
  FigurePoints back = mBack.back();
  mBack.pop_back();
  mForward.push_back(now);
  return back;
}

std::optional<FigurePoints> UndoHistory::redo(const FigurePoints& now) {
  settle(now);
  if (mForward.empty()) return std::nullopt;
  FigurePoints forward = mForward.back();
  mForward.pop_back();
  mBack.push_back(now);
  return forward;
}

const FigurePoints* UndoHistory::undoTarget(const FigurePoints& now) const {
  // An open step that differs is what undo would return after settling, so it comes before mBack.
  if (openStepChanged(now)) return &*mOpen;
  return mBack.empty() ? nullptr : &mBack.back();
}

int UndoHistory::undoCount(const FigurePoints& now) const {
  const int count = int(mBack.size()) + (openStepChanged(now) ? 1 : 0);
  // An open change plus a full mBack would give 101, but settling drops the oldest, so the count
  // stays at kDepth.
  return count < kDepth ? count : kDepth;
}

void UndoHistory::clear() {
  mBack.clear();
  mForward.clear();
  mOpen.reset();
}

}  // namespace laserpic::model
