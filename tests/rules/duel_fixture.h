// A small duel for the rule tests: a field drawn as text, two programs compiled by the
// language's own compiler, fixed start cells, and every sound and explosion of each turn.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rules/battle_state.h"

// Field rows, top row first, one character a cell:
//   .  grass      R rock      O barrel    T tree      b branch    (all on grass)
//   ~  water      g gravel    s sand      M mine      K block     r rock on sand
//   t  tree on sand
FieldGrid FieldFromRows(const std::vector<std::string>& rows);

// The records of a program written one line per string; the test fails on a compile error.
std::vector<CodeRecord> Compile(const std::vector<std::string>& lines);

struct Start {
  int x, y, dir;
};

using Effects = std::vector<std::pair<int, int>>;

class Duel {
 public:
  // A duel on `rows` (10 x 10 all grass when empty) with both start cells given.
  Duel(const std::vector<std::string>& prog1, Start start1, const std::vector<std::string>& prog2,
       Start start2, const std::vector<std::string>& rows = {}, int atoms = 5);

  // One whole turn: both programs, both actions, the shells, the frames, the end rules.
  void Turn();
  void Turns(int n) {
    for (int i = 0; i < n; ++i) Turn();
  }

  BattleState& state() { return *state_; }
  TankState& t1() { return state_->tank1; }
  TankState& t2() { return state_->tank2; }
  CellCode cell(int x, int y) const { return state_->grid.cell[x][y]; }

  // What the last turn did.
  Effects effects;
  std::vector<std::pair<int, int>> explosions;
  // The frame of the turn at which each explosion went off; an explosion of the end-of-turn
  // rules comes after frame 19 and leaves its animation at picture 0.
  std::vector<int> explosionFrames;

 private:
  std::unique_ptr<BattleState> state_;
  int frame_ = 0;
};

// Was effect `effect` mixed at `start`?
bool HasEffect(const Effects& effects, int effect, int start);
