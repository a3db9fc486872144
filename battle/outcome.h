// The outcome screens of a battle: who won a single duel (or that it was a draw or broken off),
// or the score of a longer series, each on a banner.
#pragma once

#include <string>

#include "rules/battle_state.h"

struct OutcomeBanner {
  std::string line1, line2, line3;  // big-font codes
  int kind = 2;                     // the banner picture, 2..4
};

// The banner of the only duel of a battle, by how it ended.
OutcomeBanner DuelOutcomeBanner(const BattleState& s);
// The series score: tank 1's program, wins1:wins2, tank 2's program.
OutcomeBanner SeriesScoreBanner(const BattleState& s);

void ShowDuelOutcome(const BattleState& s);
void ShowSeriesScore(const BattleState& s);
