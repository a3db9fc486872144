// Waiting for the user on the editors' screens: the pointer is shown while the screen waits
// for a keystroke or a mouse button, and the input that ended the wait is handed back.
#pragma once

#include <cstdint>

struct ScreenInput {
  bool isKey;         // a keystroke was taken, else a mouse button is down
  uint8_t character;  // the keystroke's character code; 0 for an extended key
  uint8_t scan;       // extendedScan after the keystroke (0 for a character key)
  uint16_t buttons;   // mouseButtons when a button ended the wait
};

// Shows the mouse cursor and waits for a keystroke (taken with GetKey) or a mouse button.
// Returns with the cursor still shown, so that the caller's ClickInRect tests see it; the
// caller hides it before drawing. With `closeIsEscape`, a window-close request whose Escape
// another screen has already taken is handed back as Escape, so that every screen on the way
// out leaves by its own path.
ScreenInput WaitScreenInput(bool closeIsEscape = true);

// Extended scan codes the editors act on.
namespace scan_code {
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF7 = 65, kF9 = 67;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr uint8_t kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119, kCtrlPgUp = 132;
}  // namespace scan_code

// Character codes with a meaning of their own; Ctrl+H, Ctrl+I, Ctrl+M and Ctrl+[ give the same.
namespace char_code {
inline constexpr uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
inline constexpr uint8_t kCtrlW = 23, kCtrlY = 25, kCtrlZ = 26;
}  // namespace char_code
