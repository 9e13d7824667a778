// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "model/undo_history.h"

using namespace laserpic::model;

namespace {

FigurePoints figure(int n) {
  FigurePoints f;
  f.x.fill(static_cast<std::uint8_t>(n));
  f.y.fill(static_cast<std::uint8_t>(255 - n));
  return f;
}

// Runs a script of actions on a figure numbered 0 and reports the figure's
// number after it. 'c' changes the figure to the next number in one action,
// 'n' is an action that changes nothing, 'u' undoes, 'r' redoes.
struct Session {
  UndoHistory history;
  FigurePoints now = figure(0);
  int next = 1;

  void run(const std::string& script) {
    for (char c : script) {
      switch (c) {
        case 'c':
          history.begin(now);
          now = figure(next++);
          break;
        case 'n':
          history.begin(now);
          break;
        case 'u':
          if (auto f = history.undo(now)) now = *f;
          break;
        case 'r':
          if (auto f = history.redo(now)) now = *f;
          break;
      }
    }
  }
  int shown() const { return now.x[0]; }
};

}  // namespace

TEST(UndoHistory, StepsBackAndForthThroughChanges) {
  const struct {
    const char* script;
    int shown;
    bool canUndo;
    bool canRedo;
  } rows[] = {
      {"", 0, false, false},
      {"c", 1, true, false},
      {"cccccuuuuu", 0, false, true},
      {"cccccuuuuurrrrr", 5, true, false},
      {"cccuu", 1, true, true},
      {"cccuur", 2, true, true},
      // A new change drops what was undone.
      {"cccuuc", 4, true, false},
      {"cccuucuu", 0, false, true},
      {"cccuucuurr", 4, true, false},
      // Actions that change nothing leave no step.
      {"nnn", 0, false, false},
      {"cnnnu", 0, false, true},
      {"cuu", 0, false, true},
      {"rr", 0, false, false},
      // A change still open already takes the redo steps away.
      {"ccuc", 3, true, false},
  };
  for (const auto& row : rows) {
    Session s;
    s.run(row.script);
    EXPECT_EQ(s.shown(), row.shown) << row.script;
    EXPECT_EQ(s.history.canUndo(s.now), row.canUndo) << row.script;
    EXPECT_EQ(s.history.canRedo(s.now), row.canRedo) << row.script;
  }
}

TEST(UndoHistory, KeepsTheLatestHundredSteps) {
  Session s;
  s.run(std::string(150, 'c'));
  EXPECT_EQ(s.history.undoCount(s.now), UndoHistory::kDepth);
  s.run(std::string(200, 'u'));
  EXPECT_EQ(s.shown(), 150 - UndoHistory::kDepth);
  EXPECT_EQ(s.history.redoCount(), UndoHistory::kDepth);
}

TEST(UndoHistory, AnActionBackToTheFigureItStartedFromLeavesNoStep) {
  UndoHistory h;
  h.begin(figure(0));
  FigurePoints now = figure(3);
  now = figure(0);  // a drag out and back
  h.settle(now);
  EXPECT_FALSE(h.canUndo(now));
}
