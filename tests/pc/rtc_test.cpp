// The real-time clock's registers in packed BCD.
#include "pc/rtc.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

TEST(Rtc, RegistersArePackedBcdOfTheTimeAtTheRead) {
  std::tm now{};
  now.tm_year = 2009 - 1900;
  now.tm_mon = 11;  // December
  now.tm_mday = 31;
  now.tm_hour = 23;
  now.tm_min = 58;
  now.tm_sec = 7;
  pc::Rtc rtc([&] { return now; });
  struct Case {
    uint8_t reg, bcd;
  };
  for (Case c : {Case{0, 0x07}, Case{2, 0x58}, Case{4, 0x23}, Case{7, 0x31}, Case{8, 0x12},
                 Case{9, 0x09}, Case{0x32, 0x20}}) {
    rtc.WriteIndex(c.reg | 0x80);  // the NMI-mask bit does not change the register
    EXPECT_EQ(rtc.ReadData(), c.bcd) << int(c.reg);
  }
  now.tm_sec = 8;  // read at the moment of the read
  rtc.WriteIndex(0);
  EXPECT_EQ(rtc.ReadData(), 0x08);
}

TEST(Rtc, MachinePortsReachTheHostClock) {
  pc::Machine m;
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  m.Out(0x70, 0x09);
  EXPECT_EQ(m.In(0x71), pc::Rtc::Bcd(tm.tm_year % 100));
}

}  // namespace

namespace {

// A fixed power-on time: the real-time clock and the DOS clock start from it and the
// real-time clock follows emulated time, whatever the host's clock says.
TEST(Rtc, FixedStartFollowsEmulatedTime) {
  pc::MachineSettings s;
  s.startTime = 771681600;
  std::tm start{};
  std::time_t t = 771681600;
  localtime_r(&t, &start);
  pc::Machine m(s);
  auto read = [&](uint8_t reg) {
    m.Out(0x70, reg);
    uint8_t v = m.In(0x71);
    return (v >> 4) * 10 + (v & 15);
  };
  EXPECT_EQ(read(9), start.tm_year % 100);
  EXPECT_EQ(read(0), start.tm_sec);
  EXPECT_EQ(m.DosGetDate().year, start.tm_year + 1900);
  EXPECT_EQ(m.DosGetTime().hour, start.tm_hour);
  m.AdvanceTo(uint64_t(pc::kPitHz) * 61);
  const int minutes = start.tm_min + 1 + (start.tm_sec + 1) / 60;
  EXPECT_EQ(read(2), minutes % 60);
  EXPECT_EQ(read(0), (start.tm_sec + 1) % 60);
}

}  // namespace
