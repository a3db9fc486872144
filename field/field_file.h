// Field files (".fld"): a square battlefield grid of cell codes, side = rounded root of the
// file length. The cell-code table with each code's tile, pure codecs and the game's routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using CellCode = uint8_t;

// Cell codes. Obstacles on a ground follow rock, barrel, tree, branch from the ground's base.
enum CellCodeValue : CellCode {
  kCellGrass = 0,
  kCellRock = 1,    // palette picture only, never stored
  kCellBarrel = 2,  // palette picture only, never stored
  kCellTree = 3,    // palette picture only, never stored
  kCellBranch = 4,  // palette picture only, never stored
  kCellWater = 5,
  kCellGravel = 6,
  kCellSand = 7,
  kCellUnused8 = 8,
  kCellUnused9 = 9,
  kCellCursor = 10,    // not a cell of a field: the editors' cursor frame
  kCellOnGrass = 11,   // 11 rock, 12 barrel, 13 tree, 14 branch on grass
  kCellOnSand = 15,    // 15..18 on sand
  kCellOnGravel = 19,  // 19..22 on gravel
  kCellInWater = 23,   // 23..26 in water
  kCellMineOnGrass = 27,
  kCellMineOnGravel = 28,
  kCellMineOnSand = 29,
  kCellBlockOnGrass = 30,
  kCellBlockOnGravel = 31,
  kCellBlockOnSand = 32,
  kCellBattleMark = 33,  // not a cell of a field: drawn by the battle display
};

// Offsets of the obstacles from a ground's base code.
enum ObstacleOffset : uint8_t {
  kObstacleRock = 0,
  kObstacleBarrel = 1,
  kObstacleTree = 2,
  kObstacleBranch = 3
};

inline constexpr int kCellCodeCount = 34;

// A cell's picture: a 20 x 20 tile of the 16 x 10 tile sheet, by column and row.
struct CellTile {
  uint8_t column;
  uint8_t row;
};

// Indexed by cell code 0..33.
inline constexpr CellTile CellTiles[kCellCodeCount] = {
    {0, 0},  {0, 1},  {0, 2},  {0, 3},  {0, 4},  {0, 5},  {0, 6},  {0, 7},  {0, 8},
    {0, 9},  {1, 9},  {2, 8},  {3, 8},  {4, 8},  {5, 8},  {2, 9},  {3, 9},  {4, 9},
    {5, 9},  {12, 0}, {12, 1}, {12, 2}, {12, 3}, {12, 4}, {12, 5}, {12, 6}, {12, 7},
    {14, 0}, {14, 1}, {14, 2}, {14, 3}, {14, 4}, {14, 5}, {1, 8},
};

inline constexpr int kFieldMaxSide = 50;

// Cells addressed as cell[x][y]: column x to the right, row y downwards, 0..49. Only
// 0..fieldLastIndex in both directions is in use.
struct FieldGrid {
  CellCode cell[kFieldMaxSide][kFieldMaxSide];
};

// --- byte buffers ---

// The side of the field stored in a file of `length` bytes: the rounded square root.
int FieldSideForLength(uint64_t length);

// Reads a field file's bytes into `grid` as the game does, cells 0..side-1 only, the rest of
// the grid untouched. Returns the side (1..50), or -1 when the game's reader would fail: an
// empty file, a file shorter than side², or one whose side exceeds the grid.
int DecodeFieldFile(std::span<const uint8_t> bytes, FieldGrid& grid);

// side × side bytes, row by row from the top, each row from the left.
std::vector<uint8_t> EncodeFieldFile(const FieldGrid& grid, int side);

// --- the game's files ---

// "NAME.fld" for a field name, the name cut to 8 characters.
std::string FieldFileName(std::string_view fieldName);

// Reads fieldName + ".fld" into `grid` and sets config.fieldLastIndex to its side less one.
// Returns false, touching nothing, when the name is empty or the file cannot be opened. A
// read or close failure, or a field too large for the grid, ends the game with FatalExit(6).
bool ReadFieldFile(std::string_view fieldName, FieldGrid& grid);

// Creates fieldName + ".fld" anew with the cells 0..side-1; any failure to create, write or
// close ends the game with FatalExit(6).
void WriteFieldFile(std::string_view fieldName, const FieldGrid& grid, int side);
