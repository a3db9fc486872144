// The keyboard, read straight from the BIOS keyboard ring.
#include "sys/keyboard.h"

#include "pc/machine.h"
#include "sys/retrace.h"

// Keys are dropped by pulling the ring's tail back in KeyWaiting and taken by moving its head on
// in GetKey, which the frame wait also uses to swallow a waiting key.
uint8_t extendedScan = 0;

namespace {

constexpr uint16_t kBiosSegment = pc::kBiosData >> 4;

uint16_t NextSlot(uint16_t offset) {
  offset += 2;
  return offset == pc::kKbdRingEnd ? pc::kKbdRingStart : offset;
}

}  // namespace

bool KeyWaiting() {
  pc::Machine& m = pc::TheMachine();
  const uint16_t head = m.Peek16(kBiosSegment, pc::kKbdHead);
  const uint16_t tail = m.Peek16(kBiosSegment, pc::kKbdTail);
  const bool waiting = head != tail;
  // More than one keystroke, or keys that wrap past the end of the ring: keep the oldest.
  const int distance = int(tail) - int(head);
  // With head 30 and tail 36, three keys wait and the tail becomes 32. A lone key in the last slot
  // also lands here, but its tail is rewritten unchanged.
  if (distance > 2 || distance < -2) m.Poke16(kBiosSegment, pc::kKbdTail, NextSlot(head));
  return waiting;
}

uint8_t GetKey() {
  pc::Machine& m = pc::TheMachine();
  while (!KeyWaiting()) m.Idle();
  const uint16_t head = m.Peek16(kBiosSegment, pc::kKbdHead);
  const uint8_t character = m.Peek8(kBiosSegment, head);
  uint8_t result = character;
  if (character == 0x00 || character == 0xE0) {
    extendedScan = m.Peek8(kBiosSegment, head + 1);
    result = 0;
  } else {
    extendedScan = 0;
  }
  m.Poke16(kBiosSegment, pc::kKbdHead, NextSlot(head));
  return result;
}

void WaitFramesOrKey(uint16_t count) {
  for (uint32_t i = 1; i <= count; ++i) {
    if (KeyWaiting()) break;
    WaitRetrace();
  }
  if (KeyWaiting()) GetKey();
}
