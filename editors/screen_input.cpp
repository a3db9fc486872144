// Waiting for the user on the editors' screens.
#include "editors/screen_input.h"

#include "pc/machine.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"

ScreenInput WaitScreenInput(bool closeIsEscape) {
  pc::Machine& m = pc::TheMachine();
  ShowCursor();
  for (;;) {
    // Sampled once per pass, so a keystroke already queued is delivered before a close request
    // turns into Escape.
    const bool waiting = KeyWaiting();
    if (closeIsEscape && !waiting && m.CloseRequested()) return {true, char_code::kEsc, 0, 0};
    if (waiting) {
      // Taken in its own statement because extendedScan describes this keystroke only after GetKey
      // has run.
      const uint8_t character = GetKey();
      return {true, character, extendedScan, 0};
    }
    if (mouseState.mouseButtons & (kLeftButton | kRightButton))
      return {false, 0, 0, mouseState.mouseButtons};
    m.Idle();
  }
}
