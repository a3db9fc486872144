// The mouse: position and buttons from the driver, and the game's own drawn cursor,
// moved from the timer interrupt.
#pragma once

#include <cstdint>

extern bool mousePresent;
extern bool cursorShown;
extern uint16_t mouseX;
extern uint16_t mouseY;
extern uint16_t mouseButtons;

inline constexpr int kCursorWidth = 9;
inline constexpr int kCursorHeight = 14;
// Driver ranges set at start-up: screen x is the driver's x halved (0..311), y is 0..190.
inline constexpr uint16_t kMouseXMax = 622;
inline constexpr uint16_t kMouseYMax = 190;

// Start-up: driver reset, ranges, cursor image from the data file.
void InitMouse();
void SetMouseRange(uint16_t xMin, uint16_t xMax, uint16_t yMin, uint16_t yMax);
void ShowCursor();
void HideCursor();
// Called from TimerTick.
void PollMouse();
