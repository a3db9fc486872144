// What may be placed on a field's cells and when a field is fightable: the rules the field
// editor paints and saves by, and that made fields are checked against.
#pragma once

#include <cstdint>

#include "field/field_file.h"

// The code a cell holding `v` gets when tile `tile` (0..7) is placed on it: a ground replaces
// anything, an obstacle goes onto the ground it finds (replacing an obstacle there) and
// leaves every other code as it is.
CellCode PlacedCode(CellCode v, uint8_t tile);
// Rock, barrel and tree on any ground: the obstacles the room rule counts.
bool IsBlockingObstacle(CellCode v);
// Blocking obstacles of the field's 0..lastIndex square.
int CountBlockingObstacles(const FieldGrid& grid, int lastIndex);
// The room rule: true when the field may be saved.
bool FieldHasRoom(const FieldGrid& grid, int lastIndex);
// What a new field is filled with: the selected ground, grass for an obstacle.
CellCode NewFieldCode(uint8_t tile);
