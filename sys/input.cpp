// Input that every screen reads the same way.
#include "sys/input.h"

#include "pc/machine.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"

void WaitButtonsUp() {
  while ((mouseButtons & (kLeftButton | kRightButton)) != 0) pc::TheMachine().Idle();
}

void DiscardKeys() {
  while (KeyWaiting()) GetKey();
}

bool ClickInRect(int16_t x1, int16_t x2, int16_t y1, int16_t y2) {
  const int x = mouseX, y = mouseY;
  return cursorShown && x1 <= x && x <= x2 && y1 <= y && y <= y2 && (mouseButtons & kLeftButton);
}
