// Channel 0 of the programmable interval timer: the divisor the program loads through ports
// 43h/40h and the emulated times at which its interrupt comes due.
#pragma once

#include <cstdint>

namespace pc {

class Pit {
 public:
  // Power-on: the BIOS rate, divisor 0 = 65 536, counting from cycle 0.
  Pit() { Load(0, 0); }

  // Port 43h. Only channel 0 drives anything here; other channels' commands are accepted
  // and ignored.
  void WriteControl(uint8_t value, uint64_t now);
  // Port 40h. In low-then-high mode the new divisor is loaded (and the period restarts)
  // when the high byte arrives.
  void WriteData(uint8_t value, uint64_t now);
  // Port 40h read: the current count (latched by a latch command, else live).
  uint8_t ReadData(uint64_t now);

  uint32_t Period() const { return period_; }  // input cycles between interrupts
  uint64_t NextFire() const { return nextFire_; }
  // The next interrupt time strictly after `now` (the schedule keeps its phase).
  uint64_t FireAfter(uint64_t now) const;
  // Marks the interrupt due at or before `now` as taken: schedules the next one after `now`.
  void Advance(uint64_t now) { nextFire_ = FireAfter(now); }

 private:
  void Load(uint16_t divisor, uint64_t now);
  uint16_t CountAt(uint64_t now) const;

  uint32_t period_ = 65536;
  uint64_t nextFire_ = 65536;
  uint8_t access_ = 3;     // 1 low byte, 2 high byte, 3 low then high
  bool highNext_ = false;  // in mode 3, the next data byte is the high one
  uint8_t lowByte_ = 0;
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool readHighNext_ = false;
};

}  // namespace pc
