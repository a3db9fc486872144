// The keyboard, read straight from the BIOS keyboard ring. Keys never pile up: whenever
// more than one keystroke waits, all but the oldest are dropped.
#pragma once

#include <cstdint>

// Scan code of the last key read whose character code was 0 or E0h; 0 after any other key.
extern uint8_t extendedScan;

// True when a keystroke waits; drops every waiting keystroke but the oldest.
bool KeyWaiting();
// Waits for a keystroke and takes it. Returns its character code, or 0 for an extended key
// (function and cursor keys), whose scan code is then in extendedScan.
uint8_t GetKey();
// Waits for up to `count` starts of the vertical retrace; a waiting key ends the wait early
// and is taken.
void WaitFramesOrKey(uint16_t count);
