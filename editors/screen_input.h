// Waiting for the user on the editors' screens: the pointer is shown while the screen waits
// for a keystroke or a mouse button, and the input that ended the wait is handed back.
#pragma once

#include <cstdint>

#include "sys/input.h"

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
