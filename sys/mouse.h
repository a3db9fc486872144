// The mouse: position and buttons from the driver, and the game's own drawn cursor,
// moved from the timer interrupt.
#pragma once

#include <cstdint>

inline constexpr int kCursorWidth = 9;
inline constexpr int kCursorHeight = 14;

// Everything the unit keeps. [irq]: written by the timer interrupt's poll (PollMouse), which
// runs on the game's thread from inside the machine's waits; [irq read]: read by it.
struct MouseState {
  bool mousePresent = false;  // [irq read]
  // [irq read] The cursor stands on the screen; the flag goes down before it is erased.
  bool cursorShown = false;
  // [irq] Position in screen pixels (the driver's x halved) and the buttons, as last polled.
  uint16_t mouseX = 0;
  uint16_t mouseY = 0;
  uint16_t mouseButtons = 0;
  // [irq] The cursor's image, the pixels it covers and where it is drawn.
  uint8_t cursorImage[kCursorHeight][kCursorWidth] = {};
  uint8_t savedBackground[kCursorHeight][kCursorWidth] = {};
  uint16_t drawnX = 0;
  uint16_t drawnY = 0;
};
extern MouseState mouseState;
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
