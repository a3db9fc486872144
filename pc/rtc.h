// The CMOS real-time clock behind ports 70h (index) and 71h (data): the host's local time,
// read at the moment of each read, in packed BCD.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

namespace pc {

class Rtc {
 public:
  using Clock = std::function<std::tm()>;
  Rtc();  // the host's local time
  explicit Rtc(Clock clock) : clock_(std::move(clock)) {}

  void WriteIndex(uint8_t value) { index_ = value & 0x7F; }  // bit 7 is the NMI mask
  uint8_t ReadData() const;

  static uint8_t Bcd(int value) { return uint8_t((value / 10 % 10) << 4 | value % 10); }

 private:
  Clock clock_;
  uint8_t index_ = 0;
};

}  // namespace pc
