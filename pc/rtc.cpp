/*
 * Answers reads of the selected clock register from a time source called afresh on each read, by
 * default the host's local time; registers not handled here read as 0.
 */
#include "pc/rtc.h"

namespace pc {

Rtc::Rtc()
    : clock_([] {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return tm;
      }) {}

uint8_t Rtc::ReadData() const {
  std::tm tm = clock_();
  switch (index_) {
    case 0x00:
      // A leap second, 60, is reported as 59.
      return Bcd(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    case 0x02:
      return Bcd(tm.tm_min);
    case 0x04:
      return Bcd(tm.tm_hour);
    case 0x06:
      return Bcd(tm.tm_wday + 1);
    case 0x07:
      return Bcd(tm.tm_mday);
    case 0x08:
      return Bcd(tm.tm_mon + 1);
    case 0x09:
      return Bcd(tm.tm_year % 100);
    case 0x0A:
      return 0x26;  // no update in progress; the standard divider and rate
    case 0x0B:
      return 0x02;  // 24-hour, BCD
    case 0x0D:
      return 0x80;  // battery good
    case 0x32:
      // tm_year counts from 1900, so 94 gives 19 and 124 gives 20.
      return Bcd((tm.tm_year + 1900) / 100);  // century
  }
  return 0;
}

}  // namespace pc
