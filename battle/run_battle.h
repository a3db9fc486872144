// The only entry into a battle: a series of duels between tankProgramA and tankProgramB
// on fieldName, drawn, paced by the tick and ended with its outcome screen.
#pragma once

#include <cstdint>

// Atoms of each tank, then column, row and direction of tank 1 and of tank 2; a value whose
// low byte is 255 is left open.
void RunBattle(int16_t atoms, int16_t x1, int16_t y1, int16_t dir1, int16_t x2, int16_t y2,
               int16_t dir2);
