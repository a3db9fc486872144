// The waits and tests every screen shares: a pause that input cuts short, a yes/no answer,
// the on-screen button hit test, and the sign of a number.
#pragma once

#include <cstdint>

// Waits up to `cycles` full turns of the tick (2.4 s each; 0 counts as 1), ending early on a
// key or a mouse button; then waits for the buttons to be let go and throws the keys away.
void PauseUntilInput(uint8_t cycles);
// Enter, Esc, "N", "T", "n" or "t" as typed; the left button "t", the right (or both) "n".
char WaitAnswerKey();
// The left button is down on a shown cursor inside x1..x2, y1..y2 (bounds included).
bool ClickInRect(int16_t x1, int16_t x2, int16_t y1, int16_t y2);
int8_t Sign(int16_t value);

// The mouse buttons the screens act on: bit 0 left, bit 1 right.
inline constexpr uint16_t kLeftButton = 1;
inline constexpr uint16_t kRightButton = 2;
// Idles until both mouse buttons are up.
void WaitButtonsUp();
// Reads and drops every waiting keystroke.
void DiscardKeys();
