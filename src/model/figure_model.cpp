// SPDX-License-Identifier: GPL-3.0-or-later
#include "figure_model.h"

namespace laserpic::model {

// Every coordinate goes to kCentre, so the whole figure collapses onto the field's centre;
// FileImage is filled too, so a later save writes kCentre into its spare bytes rather than those
// of an opened file.
void clearFigure(FigureModel& m) {
  m.PicX.fill(kCentre);
  m.PicY.fill(kCentre);
  m.FileImage.fill(kCentre);
}

FigurePoints figureOf(const FigureModel& m) { return {m.PicX, m.PicY}; }

void beginUndoStep(FigureModel& m) { m.History.begin(figureOf(m)); }

namespace {

// An empty optional means the history had no such step: the figure stays untouched and false
// reaches the caller.
bool takeFigure(FigureModel& m, const std::optional<FigurePoints>& figure) {
  if (!figure) return false;
  m.PicX = figure->x;
  m.PicY = figure->y;
  return true;
}

}  // namespace

// The current figure is handed over so the history can settle an open step first and keep it as
// the way back again.
bool stepBack(FigureModel& m) { return takeFigure(m, m.History.undo(figureOf(m))); }
bool stepForward(FigureModel& m) { return takeFigure(m, m.History.redo(figureOf(m))); }
bool canStepBack(const FigureModel& m) { return m.History.canUndo(figureOf(m)); }
bool canStepForward(const FigureModel& m) { return m.History.canRedo(figureOf(m)); }

QString composeTitle(const FigureModel& m) { return m.TitleText + m.FileLabel + m.PictureLabel; }

// Compared with LastX/LastY, which only rememberFigureAsLast updates.
bool figureChangedSinceLast(const FigureModel& m) { return m.PicX != m.LastX || m.PicY != m.LastY; }

void rememberFigureAsLast(FigureModel& m) {
  m.LastX = m.PicX;
  m.LastY = m.PicY;
}

void rememberFigureAsSaved(FigureModel& m) {
  m.SavedX = m.PicX;
  m.SavedY = m.PicY;
}

bool hasUnsavedChanges(const FigureModel& m) {
  return m.PicX != m.SavedX || m.PicY != m.SavedY;
}

}  // namespace laserpic::model
