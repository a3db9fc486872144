// Input that every screen reads the same way.
#include "sys/input.h"

#include "pc/machine.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"
#include "sys/timer.h"

void WaitButtonsUp() {
  while ((mouseState.mouseButtons & (kLeftButton | kRightButton)) != 0) pc::TheMachine().Idle();
}

void DiscardKeys() {
  while (KeyWaiting()) GetKey();
}

bool ClickInRect(int16_t x1, int16_t x2, int16_t y1, int16_t y2) {
  const int x = mouseState.mouseX, y = mouseState.mouseY;
  return mouseState.cursorShown && x1 <= x && x <= x2 && y1 <= y && y <= y2 &&
         (mouseState.mouseButtons & kLeftButton);
}

void PauseUntilInput(uint8_t cycles) {
  pc::Machine& m = pc::TheMachine();
  auto anyButton = [] { return (mouseState.mouseButtons & (kLeftButton | kRightButton)) != 0; };
  const auto start = timerState.tickCount;
  int k = 1;
  for (;;) {
    // A cycle starts when the tick leaves its first value and ends when it comes back.
    while (timerState.tickCount == start) m.Idle();
    while (timerState.tickCount != start && !KeyWaiting() && !anyButton()) m.Idle();
    ++k;
    if (k > cycles || KeyWaiting() || anyButton()) break;
  }
  WaitButtonsUp();
  DiscardKeys();
}
