// The last duel fought on screen, kept in the play folder as a replay (lastduel.rpl): begun
// before a duel's first turn, fed by the battle loop, written when the duel ends.
#pragma once

#include "rules/battle_state.h"

// Whether the duels fought keep the last of them in the play folder as a replay (the
// menu's idle demos are not the player's battles).
extern bool keepLastDuel;
// The duel on screen has played a turn (its state is kept for the last-duel record).
void NoteLastDuelTurn(const BattleState& s);
// ISKEY found a key the player pressed: a replay of the duel cannot press it.
void NoteLastDuelKey();
// Around each duel of a battle: starts the record (when keepLastDuel is on), and writes it.
void BeginLastDuel(const BattleState& s);
void EndLastDuel(const BattleState& s);
