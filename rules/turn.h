// The turn as rules: both programs run, both tanks act, the shells fly, the 20 frames pass
// with their explosions, the end-of-turn rules apply. The paced display loop calls the same
// routines through the hooks; here nothing draws or waits.
#pragma once

#include "rules/battle_state.h"

// One turn after both programs have run.
void PlayTurn(BattleState& s);
// A whole turn: both programs, the waiting commands, PlayTurn.
void PlayDuelTurn(BattleState& s);
// Plays turns until the duel is ended by the user or a tank is destroyed, or (when
// maxTurns > 0) maxTurns turns have been played. Returns the number of turns played.
int RunDuelTurns(BattleState& s, int maxTurns);
// Plays the running explosion animations to their end, eleven passes.
void FinishExplosions(BattleState& s);
