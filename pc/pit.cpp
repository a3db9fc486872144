/*
 * Keeps the timer's schedule as one absolute time, the next interrupt, and derives the running
 * count from it on demand, so nothing has to tick. Control writes choose which divisor bytes
 * follow; a completed load restarts the period from that write. Reads return the latched count, or
 * else the live one.
 */
#include "pc/pit.h"

namespace pc {

void Pit::Load(uint16_t divisor, uint64_t now) {
  period_ = divisor == 0 ? 65536u : divisor;
  nextFire_ = now + period_;
}

uint64_t Pit::FireAfter(uint64_t now) const {
  if (nextFire_ > now) return nextFire_;
  // With nextFire_ 100, period_ 50 and now 230, late is 130 and the result is 100 + 3 * 50 = 250.
  uint64_t late = now - nextFire_;
  return nextFire_ + (late / period_ + 1) * period_;
}

uint16_t Pit::CountAt(uint64_t now) const {
  // The counter runs down from the divisor and reloads at each interrupt.
  uint64_t left = FireAfter(now) - now;
  return uint16_t(left == period_ ? 0 : left);  // 65 536 reads as 0
}

void Pit::WriteControl(uint8_t value, uint64_t now) {
  if ((value >> 6) != 0) return;  // channels 1 and 2, read-back
  uint8_t access = (value >> 4) & 3;
  if (access == 0) {  // counter latch
    // A further latch command is ignored until the held count has been read out.
    if (!latched_) {
      latched_ = true;
      latch_ = CountAt(now);
      readHighNext_ = false;
    }
    return;
  }
  access_ = access;
  highNext_ = false;
  readHighNext_ = false;
}

void Pit::WriteData(uint8_t value, uint64_t now) {
  switch (access_) {
    case 1:
      Load(value, now);
      break;
    case 2:
      Load(uint16_t(value << 8), now);
      break;
    default:
      if (!highNext_) {
        lowByte_ = value;
        highNext_ = true;
      } else {
        highNext_ = false;
        Load(uint16_t(lowByte_ | value << 8), now);
      }
  }
}

uint8_t Pit::ReadData(uint64_t now) {
  uint16_t count = latched_ ? latch_ : CountAt(now);
  uint8_t result;
  if (access_ == 1) {
    result = uint8_t(count);
    latched_ = false;
  } else if (access_ == 2) {
    result = uint8_t(count >> 8);
    latched_ = false;
  } else if (!readHighNext_) {
    result = uint8_t(count);
    readHighNext_ = true;
  } else {
    result = uint8_t(count >> 8);
    readHighNext_ = false;
    // Released only after the high byte, so both halves come from one count.
    latched_ = false;
  }
  return result;
}

}  // namespace pc
