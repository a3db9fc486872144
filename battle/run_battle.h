// The only entry into a battle: a series of duels between tankProgramA and tankProgramB
// on fieldName, drawn, paced by the tick and ended with its outcome screen.
#pragma once

#include <cstdint>

#include "base/data_file.h"
// The last-duel record is the battle's: its switch is set by whoever starts one.
#include "battle/last_duel.h"
#include "rules/battle_state.h"

// Atoms of each tank, then column, row and direction of tank 1 and of tank 2; a value whose
// low byte is 255 is left open.
void RunBattle(int16_t atoms, int16_t x1, int16_t y1, int16_t dir1, int16_t x2, int16_t y2,
               int16_t dir2);

// The battle settings the configuration gives.
BattleSettings ConfiguredSettings();
// The battle's picture sheet, the panel's glyph sheet (into SheetBuffer) and the palette.
void LoadBattlePictures(ScreenImage& sheet, Palette& palette);
// Everything before a duel's first turn: the field and the panel faded in from white, the
// tanks loaded and placed (tank 2 first) and drawn, the mouse kept to the mode buttons.
void PrepareDuel(BattleState& s, const Palette& palette);
