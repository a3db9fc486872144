// The waits every screen shares: a yes/no answer and the sign of a number.
#include "screen/waits.h"

#include "pc/machine.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"
#include "sys/timer.h"

char WaitAnswerKey() {
  pc::Machine& m = pc::TheMachine();
  char answer = 0;
  while (answer == 0) {
    if (mouseState.mouseButtons & kRightButton) {
      answer = 'n';
    } else if (mouseState.mouseButtons & kLeftButton) {
      answer = 't';
    } else if (KeyWaiting()) {
      uint8_t key = GetKey();
      // A button held while the key comes in answers instead of the key.
      if (mouseState.mouseButtons & kRightButton) {
        answer = 'n';
      } else if (mouseState.mouseButtons & kLeftButton) {
        answer = 't';
      } else if (key == 13 || key == 27 || key == 'N' || key == 'T' || key == 'n' || key == 't') {
        answer = char(key);
      }
    } else {
      m.Idle();
    }
  }
  WaitButtonsUp();
  DiscardKeys();
  return answer;
}
