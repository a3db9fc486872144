// Input that every screen reads the same way: the key codes and mouse buttons it acts on, the
// on-screen button hit test, waiting for the buttons to be let go, throwing away waiting keys, and
// the pause that input cuts short.
#pragma once

#include <cstdint>

// Extended scan codes the screens act on.
namespace scan_code {
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr uint8_t kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119, kCtrlPgUp = 132;
}  // namespace scan_code

// Character codes with a meaning of their own; Ctrl+H, Ctrl+I, Ctrl+M and Ctrl+[ give the same.
namespace char_code {
inline constexpr uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
inline constexpr uint8_t kCtrlW = 23, kCtrlY = 25, kCtrlZ = 26;
}  // namespace char_code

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
