/*
 * Maps ground and obstacle tiles to stored cell codes and limits how many blocking obstacles a
 * field may hold. Everything rests on the obstacle codes running in groups of four per ground,
 * from 11 to 26.
 */
#include "field/field_rules.h"

#include <algorithm>

CellCode PlacedCode(CellCode v, uint8_t tile) {
  if (tile == kCellGrass || tile >= kCellWater) return tile;
  CellCode base;
  if (v == kCellGrass || (v >= kCellOnGrass && v < kCellOnGrass + 4)) {
    base = kCellOnGrass;
  } else if (v == kCellSand || (v >= kCellOnSand && v < kCellOnSand + 4)) {
    base = kCellOnSand;
  } else if (v == kCellGravel || (v >= kCellOnGravel && v < kCellOnGravel + 4)) {
    base = kCellOnGravel;
  } else if (v == kCellWater || (v >= kCellInWater && v < kCellInWater + 4)) {
    base = kCellInWater;
  } else {
    return v;
  }
  // Obstacle tiles count from 1: a tree (3) on sand gives 15 + 3 - 1 = 17.
  return CellCode(base + tile - 1);
}

bool IsBlockingObstacle(CellCode v) {
  if (v < kCellOnGrass || v >= kCellInWater + 4) return false;
  // Position within the group of four: 14 gives 3, a branch, which does not block.
  return (v - kCellOnGrass) % 4 != kObstacleBranch;
}

int CountBlockingObstacles(const FieldGrid& grid, int lastIndex) {
  lastIndex = std::min(lastIndex, kFieldMaxSide - 1);
  int count = 0;
  for (int y = 0; y <= lastIndex; ++y) {
    for (int x = 0; x <= lastIndex; ++x) count += IsBlockingObstacle(grid.cell[x][y]);
  }
  return count;
}

bool FieldHasRoom(const FieldGrid& grid, int lastIndex) {
  const int side = lastIndex + 1;
  // Integer division rounds down: side 5 allows 22 of 25 cells.
  return CountBlockingObstacles(grid, lastIndex) <= side * side * 90 / 100;
}

CellCode NewFieldCode(uint8_t tile) {
  return tile >= kCellRock && tile <= kCellBranch ? CellCode(kCellGrass) : CellCode(tile);
}
