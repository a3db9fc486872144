// The duel on screen: the turns paced by the tick (20 frames of 20 ms each), the commands
// between turns and in step mode, the explosions played out at the end, and the start cell
// the user points at when start positions are asked for.
#pragma once

#include <cstdint>

#include "rules/battle_state.h"

// What the rules call to draw, wait and read the user's commands while a battle is on screen.
const BattleHooks& ScreenHooks();

// Plays the duel until a tank is destroyed or the user ends it, then plays out the
// explosions, fades to white and counts the duel (duelsLeft goes down by one).
void RunDuel(BattleState& s);
// Waits for one command (a key, or a click on a mode button or elsewhere) and carries it out.
void HandleBattleInput(BattleState& s);
// The commands as they come in: a keystroke (character, and scan code of an extended key) or
// a mouse button held at a screen position.
enum class BattleCommand : uint8_t {
  kNone,
  kStepMode,
  kNormalMode,
  kFastMode,
  kEndDuel,
  kEndSeries
};
BattleCommand KeyCommand(uint8_t character, uint8_t scan);
BattleCommand MouseCommand(uint16_t buttons, int x, int y);
// Switches the display mode or ends the duel or the series; the view is redrawn when fast
// mode is left, since nothing was drawn meanwhile.
void CarryOutCommand(BattleState& s, BattleCommand command);
// The ISKEY test on the BIOS keyboard ring of the emulated PC, the game's keyHit hook: does a
// waiting keystroke's character hit value (a small letter as its capital, any other byte
// modulo 100)?
bool BiosKeyBufferHit(BattleState& s, int16_t value);
// Asks the user for the start cell of tank `number` (prompt, then a cursor moved with the
// arrow keys or the mouse); the cell chosen is in 0..9 both ways.
void PlaceTankInteractively(BattleState& s, int number, int16_t& x, int16_t& y);
