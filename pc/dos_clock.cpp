/*
 * Keeps the time of day as a tick count in the BIOS data area and the date in a member. BiosTick
 * advances the count and, when the day is full, restarts it, sets the midnight byte and moves the
 * date on. GetTime and SetTime convert between that count and hundredths of a second, so whatever
 * changes the count in memory changes the time.
 */
#include "pc/dos_clock.h"

#include <chrono>

namespace pc {

namespace {
constexpr uint16_t kTicks = 0x6C, kMidnight = 0x70;
// One tick is 65 536 input cycles; time of day in hundredths <-> ticks.
constexpr uint64_t kHundredthsNum = 65536ull * 100, kHundredthsDen = 1193182;

bool ValidDate(const DosDate& d) {
  if (d.year < 1980 || d.year > 2099) return false;
  using namespace std::chrono;
  return year_month_day{year{d.year}, month{unsigned(d.month)}, day{unsigned(d.day)}}.ok();
}
}  // namespace

DosClock::DosClock(Memory& memory, const std::tm& start) : memory_(memory) {
  DosDate d{start.tm_year + 1900, start.tm_mon + 1, start.tm_mday};
  if (ValidDate(d)) date_ = d;
  // A leap second arrives as 60, which SetTime would refuse, and the clock would then start at
  // midnight.
  DosTime t{start.tm_hour, start.tm_min, start.tm_sec > 59 ? 59 : start.tm_sec, 0};
  if (!SetTime(t)) SetTime(DosTime{});
}

void DosClock::BiosTick() {
  uint32_t ticks = memory_.Read16(0x40, kTicks) | uint32_t(memory_.Read16(0x40, kTicks + 2)) << 16;
  if (++ticks >= kTicksPerDay) {
    ticks = 0;
    memory_.SetBda8(kMidnight, 1);
    using namespace std::chrono;
    // Counting in days carries into month and year: 31 December 1999 gives 1 January 2000. After
    // 31 December 2099 the new date is invalid and the old one stays.
    sys_days next =
        sys_days{year{date_.year} / month{unsigned(date_.month)} / day{unsigned(date_.day)}} +
        days{1};
    year_month_day ymd{next};
    DosDate d{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
    if (ValidDate(d)) date_ = d;
  }
  memory_.SetBda16(kTicks, uint16_t(ticks));
  memory_.SetBda16(kTicks + 2, uint16_t(ticks >> 16));
}

DosTime DosClock::GetTime() const {
  uint64_t ticks = memory_.Bda16(kTicks) | uint64_t(memory_.Bda16(kTicks + 2)) << 16;
  // The count comes from memory and may hold any value; one past the day's end reads as the last
  // tick.
  if (ticks >= kTicksPerDay) ticks = kTicksPerDay - 1;
  uint64_t h = ticks * kHundredthsNum / kHundredthsDen;
  DosTime t;
  t.hundredths = int(h % 100);
  t.second = int(h / 100 % 60);
  t.minute = int(h / 6000 % 60);
  t.hour = int(h / 360000);
  if (t.hour > 23) t = {23, 59, 59, 99};
  return t;
}

bool DosClock::SetDate(const DosDate& date) {
  if (!ValidDate(date)) return false;
  date_ = date;
  return true;
}

bool DosClock::SetTime(const DosTime& t) {
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 ||
      t.hundredths < 0 || t.hundredths > 99) {
    return false;
  }
  // One second after midnight is h = 100, or 18.2 ticks, stored as 19 and read back as 1.04 s; 18
  // would read back as 0.98 s, in the second before.
  uint64_t h = ((uint64_t(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
  // Rounded up, so that reading the clock straight back gives the time that was set.
  uint64_t ticks = (h * kHundredthsDen + kHundredthsNum - 1) / kHundredthsNum;
  if (ticks >= kTicksPerDay) ticks = kTicksPerDay - 1;
  memory_.SetBda16(kTicks, uint16_t(ticks));
  memory_.SetBda16(kTicks + 2, uint16_t(ticks >> 16));
  return true;
}

}  // namespace pc
