// The mouse: position and buttons from the driver, and the game's own drawn cursor,
// moved from the timer interrupt.
#include "sys/mouse.h"

#include <algorithm>

#include "base/data_file.h"
#include "base/fatal_exit.h"
#include "pc/machine.h"

MouseState mouseState;

namespace {

constexpr int kImageRowBytes = 18;  // each stored row holds 9 pixels and 9 unused bytes

// The cursor may stand in rows 200..203 below the visible screen, but never further: a
// driver position outside the ranges we set must not draw past video memory.
uint16_t ClampX(uint16_t x) { return std::min<uint16_t>(x, 320 - kCursorWidth); }
uint16_t ClampY(uint16_t y) { return std::min<uint16_t>(y, kMouseYMax); }

void DrawCursor() {
  uint8_t* vram = pc::TheMachine().Vram();
  for (int r = 0; r < kCursorHeight; ++r) {
    uint8_t* row = vram + (mouseState.drawnY + r) * 320 + mouseState.drawnX;
    for (int c = 0; c < kCursorWidth; ++c) {
      mouseState.savedBackground[r][c] = row[c];
      if (mouseState.cursorImage[r][c] != 0) row[c] = mouseState.cursorImage[r][c];
    }
  }
}

void EraseCursor() {
  uint8_t* vram = pc::TheMachine().Vram();
  for (int r = 0; r < kCursorHeight; ++r) {
    std::copy_n(mouseState.savedBackground[r], kCursorWidth,
                vram + (mouseState.drawnY + r) * 320 + mouseState.drawnX);
  }
}

// INT 33h function 3: buttons, and the position in driver units.
void ReadDriver(uint16_t& x, uint16_t& y, uint16_t& buttons) {
  pc::Regs regs;
  regs.ax = 3;
  pc::TheMachine().Interrupt(0x33, regs);
  buttons = regs.bx;
  x = regs.cx >> 1;
  y = regs.dx;
}

}  // namespace

void InitMouse() {
  pc::Regs regs;
  regs.ax = 0;
  pc::TheMachine().Interrupt(0x33, regs);
  mouseState.mousePresent = regs.ax != 0;
  SetMouseRange(0, kMouseXMax, 0, kMouseYMax);

  uint8_t image[kCursorHeight][kImageRowBytes];
  if (TryReadDataFile({{kCursorImagePosition, image, sizeof image}}) != kDataOk) {
    SoundFileExit(false, DataFileProblem("cannot be read for the mouse cursor",
                                         kCursorImagePosition, sizeof image));
  }
  for (int r = 0; r < kCursorHeight; ++r)
    std::copy_n(image[r], kCursorWidth, mouseState.cursorImage[r]);

  mouseState.cursorShown = false;
  mouseState.mouseX = mouseState.mouseY = mouseState.mouseButtons = 0;
  mouseState.drawnX = mouseState.drawnY = 0;
}

void SetMouseRange(uint16_t xMin, uint16_t xMax, uint16_t yMin, uint16_t yMax) {
  if (!mouseState.mousePresent) return;
  pc::Regs regs;
  regs.ax = 7;
  regs.cx = xMin;
  regs.dx = xMax;
  pc::TheMachine().Interrupt(0x33, regs);
  regs = {};
  regs.ax = 8;
  regs.cx = yMin;
  regs.dx = yMax;
  pc::TheMachine().Interrupt(0x33, regs);
}

void ShowCursor() {
  if (!mouseState.mousePresent) return;
  // Shown twice in a row, the cursor is taken off first, so it never saves its own
  // pixels as the background and leaves no copy behind when it is hidden.
  if (mouseState.cursorShown) {
    mouseState.cursorShown = false;
    EraseCursor();
  }
  ReadDriver(mouseState.mouseX, mouseState.mouseY, mouseState.mouseButtons);
  mouseState.drawnX = ClampX(mouseState.mouseX);
  mouseState.drawnY = ClampY(mouseState.mouseY);
  DrawCursor();
  mouseState.cursorShown = true;
}

void HideCursor() {
  if (!mouseState.mousePresent) return;
  // The flag goes first: a poll between the erase and the flag would draw it again. The
  // saved background is only restored when the cursor really stands on the screen; a
  // hidden cursor's background is stale and would paint over what the screen drew since.
  bool wasShown = mouseState.cursorShown;
  mouseState.cursorShown = false;
  if (wasShown) EraseCursor();
}

void PollMouse() {
  if (!mouseState.mousePresent) return;
  uint16_t x, y, buttons;
  ReadDriver(x, y, buttons);
  mouseState.mouseX = x;
  mouseState.mouseY = y;
  mouseState.mouseButtons = buttons;
  if (mouseState.cursorShown &&
      (ClampX(x) != mouseState.drawnX || ClampY(y) != mouseState.drawnY)) {
    EraseCursor();
    mouseState.drawnX = ClampX(x);
    mouseState.drawnY = ClampY(y);
    DrawCursor();
  }
}
