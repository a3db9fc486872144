// The score of a series: how a duel ended and who it counts for.
#pragma once

#include "rules/battle_state.h"

enum class DuelEnd { kTank1Won, kTank2Won, kDraw, kBrokenOff };

// By the tanks' alive flags: one survivor wins, none is a draw, both mean broken off.
DuelEnd DuelOutcome(const BattleState& s);
// Adds one win for the only surviving tank.
void CountDuel(BattleState& s);
