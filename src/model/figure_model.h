// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <cstdint>

#include "model/points.h"
#include "model/undo_history.h"

namespace laserpic::model {

constexpr int kCornerCount = 24;
constexpr int kFileImageSize = 4096;
constexpr int kPictureFileSize = 2048;
constexpr int kNoCapturedPoint = 1000;
constexpr int kNoCurrentPoint = 500;
constexpr std::uint8_t kCentre = 127;
// The largest coordinate of the field, whose points run 0..kFieldMax.
constexpr int kFieldMax = 255;


// What the held mouse button is doing on the drawing area.
enum class HeldButton : std::int32_t {
  None = 0,
  Left = 1,   // dragging a point in point mode, moving the area in area mode
  Right = 2,  // pulling the area's far corner, in area mode only
};

// How the drawing area edits: one point at a time or a rectangle of points.
enum class EditMode : std::uint8_t { Points = 0, Area = 1 };

// The selected figure generator; None leaves the figure to the user.
enum class Generator : std::int32_t {
  None = 0,
  Circle = 1,
  Polygon = 2,
  LineHorizontal = 3,
  Star = 4,
  LineVertical = 5,
  Centre = 6,
  Frame = 7,
};

// The editor's interaction state. At start nothing is held, captured or
// selected and the area rectangle sits on the centre. The two "none"
// sentinels must stay outside 0..255: readers test them against index ranges.
struct EditState {
  HeldButton DragMode = HeldButton::None;
  std::int32_t CapturedPoint = kNoCapturedPoint;
  std::int32_t CurrentPoint = kNoCurrentPoint;
  Generator FigureKind = Generator::None;
  std::uint8_t CornerFlag = 0;
  EditMode AreaMode = EditMode::Points;
  std::int32_t AreaLeft = 127;
  std::int32_t AreaTop = 127;
  std::int32_t AreaRight = 127;
  std::int32_t AreaBottom = 127;
  std::int32_t AnchorX = 127;
  std::int32_t AnchorY = 127;
};

// All program-wide picture state. One instance lives for the whole run and
// every layer works on it by reference. Arrays start zero-filled; the window's
// creation handler fills the figure through ClearPicture.
struct FigureModel {
  PointArray PicX{};
  PointArray PicY{};
  // The figures undo and redo step through.
  UndoHistory History;
  PointArray LastX{};
  PointArray LastY{};
  // The figure as last saved or opened, or the start figure: what the close
  // question compares with.
  PointArray SavedX{};
  PointArray SavedY{};
  PointArray AreaMark{};
  std::array<std::uint8_t, kCornerCount> CornerX{};
  std::array<std::uint8_t, kCornerCount> CornerY{};
  std::array<std::uint8_t, kFileImageSize> FileImage{};
  EditState State;

  QString TitleText;
  QString FileLabel;
  QString PictureLabel;
  QString PicName;
};

// The model's halves of ClearPicture, ToUndo, FromUndo and the redo; the
// window adds the redraw and shows on its buttons what can be stepped.
void clearFigure(FigureModel& m);
FigurePoints figureOf(const FigureModel& m);
// The figure is about to change: an undo step opens with it as it stands.
void beginUndoStep(FigureModel& m);
// One step back or forward through the history; false when there is none.
bool stepBack(FigureModel& m);
bool stepForward(FigureModel& m);
bool canStepBack(const FigureModel& m);
bool canStepForward(const FigureModel& m);

// The window caption: the three title parts run together.
QString composeTitle(const FigureModel& m);

// True when the figure differs from the change-tracking copies.
bool figureChangedSinceLast(const FigureModel& m);
void rememberFigureAsLast(FigureModel& m);

// The figure now matches the picture file (just saved or opened), or the
// empty figure of a fresh start.
void rememberFigureAsSaved(FigureModel& m);
// Closing would lose something: the figure differs from what was last saved
// or opened (or from the start figure).
bool hasUnsavedChanges(const FigureModel& m);

}  // namespace laserpic::model
