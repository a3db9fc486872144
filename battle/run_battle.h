// The only entry into a battle: a series of duels between tankProgramA and tankProgramB
// on fieldName, drawn, paced by the tick and ended with its outcome screen.
#pragma once

#include <cstdint>

#include "base/data_file.h"
#include "rules/battle_state.h"

// Atoms of each tank, then column, row and direction of tank 1 and of tank 2; a value whose
// low byte is 255 is left open.
void RunBattle(int16_t atoms, int16_t x1, int16_t y1, int16_t dir1, int16_t x2, int16_t y2,
               int16_t dir2);

// Whether the duels fought keep the last of them in the play folder as a replay (the
// menu's idle demos are not the player's battles).
extern bool keepLastDuel;
// The duel on screen has played a turn (its state is kept for the last-duel record).
void NoteLastDuelTurn(const BattleState& s);
// ISKEY found a key the player pressed: a replay of the duel cannot press it.
void NoteLastDuelKey();

// The battle settings the configuration gives.
BattleSettings ConfiguredSettings();
// The battle's picture sheet, the panel's glyph sheet (into SheetBuffer) and the palette.
void LoadBattlePictures(ScreenImage& sheet, Palette& palette);
// Everything before a duel's first turn: the field and the panel faded in from white, the
// tanks loaded and placed (tank 2 first) and drawn, the mouse kept to the mode buttons.
void PrepareDuel(BattleState& s, const Palette& palette);
