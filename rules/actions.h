// The tank actions (move, turn, turret, fire, lay, radar, wait) with their animation frames
// and sounds, and the world rules applied at the end of every turn.
#pragma once

#include "rules/battle_state.h"

// The action step of one tank in a turn: tank 1, then tank 2.
void PerformAction(BattleState& s, TankState& tank, TankState& enemy, int number);
// The sign (-1, 0, 1) a counted action (opcodes 1..6) at ip moves by.
int CountedSense(const TankState& tank);
// Fills all 20 frames with the tank at rest on its cell.
void StandStill(TankState& tank, int number);
// Mines under moved tanks, slots freed, trees under tanks, the see events, second cells.
void EndOfTurnRules(BattleState& s);
