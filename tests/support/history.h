// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the editor's undo would bring back, for tests that check the step an
// action took.
#include "model/figure_model.h"

namespace laserpic::fakes {

// The X of the figure one undo brings back; all zero when there is nothing
// to undo.
inline model::PointArray undoX(const model::FigureModel& m) {
  const model::FigurePoints* back = m.History.undoTarget(model::figureOf(m));
  return back ? back->x : model::PointArray{};
}

inline model::PointArray undoY(const model::FigureModel& m) {
  const model::FigurePoints* back = m.History.undoTarget(model::figureOf(m));
  return back ? back->y : model::PointArray{};
}

}  // namespace laserpic::fakes
