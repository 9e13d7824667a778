// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace laserpic::editing {

// The three buttons that edit on the drawing area.
enum class MouseButton { Left, Right, Middle };

// Cursor shapes the drawing area takes. The window maps them to its toolkit's.
enum class Cursor { Unchanged, Drag, Arrow, SizeAll };

// A position in figure units, 0..255 on both axes.
struct FigurePos {
  int x = 0;
  int y = 0;
};

// Which points the search visits and in which order; both come from toggles
// of the window.
struct SearchOptions {
  bool firstHalfOnly = false;  // SpeedButton128 down: only points 1..128
  bool reverse = false;        // SpeedButtonDirect down: lowest index wins
};

// A point found under the cursor, and which way the search ran (the window
// words the two differently).
struct SearchHit {
  int point = 0;
  bool reverse = false;
};

// What a press on the drawing area asks of the window. Every press, whatever
// it did here, is followed by the undo snapshot.
struct PressResult {
  Cursor cursor = Cursor::Unchanged;
  std::optional<SearchHit> hit;
  bool showCurrentPoint = false;  // LabelInsdel shows CurrentPoint, found or not
  bool toggleDirect = false;      // flip SpeedButtonDirect
  bool pressOffMade = false;      // put SpeedButtonOffMade down, silently
};

// What a move over the drawing area asks of the window, before the change
// tracking that ends every move.
struct MoveResult {
  FigurePos pos;  // the cursor, for the position readouts
  std::optional<SearchHit> hit;
  Cursor cursor = Cursor::Unchanged;
  bool redrawRectangle = false;  // the area's far corner follows the mouse
};

}  // namespace laserpic::editing
