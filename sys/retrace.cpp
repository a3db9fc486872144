#include "sys/retrace.h"

#include "pc/machine.h"

namespace {

constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;

}  // namespace

bool WaitRetraceBit(bool set, uint64_t deadline) {
  pc::Machine& m = pc::TheMachine();
  while (((m.In(kInputStatus) & kRetraceBit) != 0) != set) {
    if (m.Now() >= deadline) return false;
    m.Idle();
  }
  return true;
}

void WaitRetrace() {
  // The DAC writes took about as long as the retrace on the real card, so each palette
  // step cost one frame; here they take no time, so a retrace already running is let pass
  // first, and every step still lands on a frame of its own.
  WaitRetraceBit(false);
  WaitRetraceBit(true);
}
