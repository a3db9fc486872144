#include "field/field_rules.h"

#include <gtest/gtest.h>

TEST(FieldRules, PlacingKeepsTheGroundUnderAnObstacle) {
  struct Case {
    CellCode before;
    uint8_t tile;
    CellCode after;
  };
  const Case cases[] = {
      {kCellWater, kCellRock, 23}, {23, kCellTree, 25},
      {25, kCellSand, 7},          {kCellGrass, kCellBarrel, 12},
      {14, kCellRock, 11},         {kCellSand, kCellBranch, 18},
      {17, kCellBarrel, 16},       {kCellGravel, kCellTree, 21},
      {19, kCellBranch, 22},       {26, kCellRock, 23},
      {22, kCellGrass, 0},         {11, kCellWater, 5},
      {15, kCellGravel, 6},  // a ground replaces whatever the cell holds
      {27, kCellRock, 27},         {30, kCellTree, 30},
      {8, kCellBarrel, 8},         {10, kCellRock, 10},
      {33, kCellBranch, 33},       {200, kCellRock, 200},
      {27, kCellSand, 7},          {200, kCellGrass, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacedCode(c.before, c.tile), c.after) << int(c.before) << " + " << int(c.tile);
  }
}

TEST(FieldRules, RoomRuleCountsRocksBarrelsAndTreesOnly) {
  // 10 x 10: 90 blocking obstacles may be saved, 91 may not; branches never count.
  FieldGrid g{};
  for (int i = 0; i < 90; ++i) g.cell[i % 10][i / 10] = CellCode(kCellOnGrass + i % 3);
  for (int x = 0; x < 10; ++x) g.cell[x][9] = 14 + 4 * (x % 4);  // branches on every ground
  EXPECT_EQ(CountBlockingObstacles(g, 9), 90);
  EXPECT_TRUE(FieldHasRoom(g, 9));
  g.cell[0][9] = 25;  // a tree in water
  EXPECT_EQ(CountBlockingObstacles(g, 9), 91);
  EXPECT_FALSE(FieldHasRoom(g, 9));
  // Cells outside the field do not count.
  g.cell[0][9] = 14;
  g.cell[10][0] = g.cell[0][10] = 11;
  EXPECT_TRUE(FieldHasRoom(g, 9));

  // 50 x 50: the limit is 2250; every blocking code counts.
  const CellCode blocking[] = {11, 12, 13, 15, 16, 17, 19, 20, 21, 23, 24, 25};
  FieldGrid big{};
  for (int i = 0; i < 2250; ++i) big.cell[i % 50][i / 50] = blocking[i % 12];
  EXPECT_TRUE(FieldHasRoom(big, 49));
  big.cell[0][49] = 19;
  EXPECT_FALSE(FieldHasRoom(big, 49));
  // Mines, wire, the unused codes and the grounds never count.
  for (CellCode v = 0; v < 34; ++v) {
    bool counted = false;
    for (CellCode b : blocking) counted = counted || b == v;
    EXPECT_EQ(IsBlockingObstacle(v), counted) << int(v);
  }
}

TEST(FieldRules, NewFieldsAreTheSelectedGroundOrGrass) {
  const CellCode want[8] = {0, 0, 0, 0, 0, 5, 6, 7};
  for (uint8_t t = 0; t < 8; ++t) EXPECT_EQ(NewFieldCode(t), want[t]) << int(t);
}
