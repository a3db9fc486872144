// The DOS clock: the date DOS keeps plus the time of day it derives from the BIOS tick
// count at 0040:006C, which the timer interrupt advances. Like DOS, it runs fast when the
// timer is reprogrammed; the program sets it back at its end. It never touches the host.
#pragma once

#include <cstdint>
#include <ctime>

#include "pc/machine.h"
#include "pc/memory.h"

namespace pc {

class DosClock {
 public:
  // Ticks per day of the BIOS at the standard rate (18.2 Hz): 1800B0h.
  static constexpr uint32_t kTicksPerDay = 0x1800B0;

  // Starts at `start`, a broken-down local time.
  DosClock(Memory& memory, const std::tm& start);

  // The BIOS timer interrupt's own work: one tick, with the midnight roll-over.
  void BiosTick();

  DosDate GetDate() const { return date_; }
  DosTime GetTime() const;
  // Out-of-range values are refused and leave the clock as it was, as DOS does.
  bool SetDate(const DosDate& date);
  bool SetTime(const DosTime& time);

 private:
  Memory& memory_;
  DosDate date_;
};

}  // namespace pc
