// Input that every screen reads the same way: the mouse buttons it acts on, the on-screen
// button hit test, waiting for the buttons to be let go, throwing away waiting keys, and the
// pause that input cuts short.
#pragma once

#include <cstdint>

// The mouse buttons the screens act on: bit 0 left, bit 1 right.
inline constexpr uint16_t kLeftButton = 1;
inline constexpr uint16_t kRightButton = 2;
// Idles until both mouse buttons are up.
void WaitButtonsUp();
// Reads and drops every waiting keystroke.
void DiscardKeys();
// The left button is down on a shown cursor inside x1..x2, y1..y2 (bounds included).
bool ClickInRect(int16_t x1, int16_t x2, int16_t y1, int16_t y2);
// Waits up to `cycles` full turns of the tick (2.4 s each; 0 counts as 1), ending early on a
// key or a mouse button; then waits for the buttons to be let go and throws the keys away.
void PauseUntilInput(uint8_t cycles);
