// The battle screen: the view at the left (10 x 10 cells of the field, composed frame by frame
// and wrapping at its edges like the field) and the side panel with the names, the score, the
// trace of each tank's program and the three mode buttons.
#pragma once

#include <string>
#include <string_view>

#include "rules/battle_state.h"

inline constexpr int kViewPixels = 200;  // the view is 200 x 200 pixels at the left
inline constexpr int kCellPixels = 20;
inline constexpr int kViewCells = 10;
inline constexpr int kPanelColumn = 20;  // panel glyphs fill cell columns 20..31
inline constexpr int kTraceWidth = 14;   // characters of each trace line

inline constexpr SheetCell kCamouflagePicture{1, 8};
inline constexpr SheetCell kStartCursorPicture{1, 9};

// The picture of a field cell; codes the field file has no picture for show grass.
SheetCell TerrainPicture(CellCode code);
// Explosion picture 0..10.
SheetCell ExplosionPicture(int v);

// --- the view's primitives; all of them do nothing in fast mode or without a sheet ---

// A sheet picture onto the screen at view pixel (x, y), skipping colour 0, inside the view.
void DrawOnScreen(const BattleState& s, int x, int y, SheetCell picture);
// A sheet picture into the composition buffer, every pixel; (x, y) is a cell's corner.
void CopyCell(BattleState& s, int x, int y, SheetCell picture);
// A sheet picture into the composition buffer, skipping colour 0, wrapped around the field.
void DrawSprite(BattleState& s, int x, int y, SheetCell picture);
// The 20 x 20 region at (x, y) from the composition buffer to the screen, wrapped the same way.
void ShowRegion(const BattleState& s, int x, int y);

// The terrain of every cell of the view.
void DrawField(const BattleState& s);
// The tank standing on its cell: hull, then turret.
void DrawTank(const BattleState& s, const TankState& tank, int number);

// One frame of a turn up to its shells' explosions: the background of the cells that can
// have changed, the tanks and the visible shells composed, the living tanks shown.
void ComposeTurnFrame(BattleState& s, int frame);
// The region of the shell in `slot` (0-based) at `frame`, to the screen.
void ShowShellFrame(BattleState& s, int slot, int frame);
// Explosion picture v over the terrain of cell (x, y), composed and shown.
void ShowExplosionCell(BattleState& s, int x, int y, int picture);

// --- the side panel, drawn in every mode ---

// The frame, the boxes, the mode buttons and both name lines.
void DrawPanel(const BattleState& s);
// The instruction at ip and the four register lines of tank `number`.
void ShowTrace(const TankState& tank, int number);

// "1:" or "2:", the program name as it is, the wins right-aligned in three characters.
std::string PanelNameLine(int number, std::string_view name, int wins);
// The instruction at ip with its operands, blank-padded to 14 characters.
std::string TraceInstructionLine(const TankState& tank);
// Register line 0..3: X and Y, A and B, C and D, E and Z, blank-padded to 14 characters.
std::string TraceRegisterLine(const TankState& tank, int line);
