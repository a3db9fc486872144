// Everything before a duel's first turn: the series' score, the battlefield, the two tanks'
// programs and machines, and where the tanks start. Files are read by the caller.
#pragma once

#include <cstdint>
#include <span>

#include "rules/battle_state.h"

// A start value counts as open (-1) when its low byte is 255.
inline bool IsOpenValue(int16_t v) { return (v & 0xFF) == 0xFF; }

// The series of duelCount duels (at least one) under `settings`: no wins yet, and the seven
// start values.
void BeginSeries(BattleState& s, const BattleSettings& settings, const int16_t (&arguments)[7],
                 int duelCount);
// Uses a field already in memory, of side 1..50.
void UseBattleField(BattleState& s, const FieldGrid& grid, int side);
// The field of the last UseBattleField again, as the caller still holds it, for the next duel
// of a series: only the cells the duels since have written are laid again.
void UseBattleFieldAgain(BattleState& s, const FieldGrid& grid, int side);
// Per duel, around the loading of the tanks: nothing placed yet, normal display mode, every
// shell slot free, no explosions, the duel not ended.
void BeginDuel(BattleState& s);
// Gives the tank `code` (at most 250 records taken) and a fresh machine.
void InitTank(TankState& tank, std::span<const CodeRecord> code);
// Chooses the start cell and direction of tank `number` and gives it its atoms.
void PlaceTank(BattleState& s, TankState& tank, int number);
// The ground a tank may start on: open ground or a branch lying on it.
bool IsStartGround(CellCode c);
// May a tank start on (x, y)?
bool AcceptsStartCell(const BattleState& s, int x, int y);
