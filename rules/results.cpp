/*
 * Reads a duel's result off the alive flags and feeds it into the series' win counters.
 */
#include "rules/results.h"

DuelEnd DuelOutcome(const BattleState& s) {
  if (s.tank1.alive && s.tank2.alive) return DuelEnd::kBrokenOff;
  if (s.tank1.alive) return DuelEnd::kTank1Won;
  if (s.tank2.alive) return DuelEnd::kTank2Won;
  return DuelEnd::kDraw;
}

void CountDuel(BattleState& s) {
  switch (DuelOutcome(s)) {
    case DuelEnd::kTank1Won:
      ++s.wins1;
      break;
    case DuelEnd::kTank2Won:
      ++s.wins2;
      break;
    // A draw or a broken-off duel changes neither counter.
    default:
      break;
  }
}
