// The OPL2 behind ports 388h/389h as the program sees it: the register index latch, the
// status register with the chip's two timers (which the sound library does not model), and
// register writes passed on to the synthesiser.
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

class OplPorts {
 public:
  // Receives each register write for the synthesiser (timer registers included: the
  // synthesiser ignores them).
  using WriteSink = std::function<void(uint8_t reg, uint8_t value)>;
  explicit OplPorts(WriteSink sink) : sink_(std::move(sink)) {}

  void WriteIndex(uint8_t value) { index_ = value; }
  void WriteData(uint8_t value, uint64_t now);
  // Port 388h read: bit 7 any timer flag, bit 6 timer 1, bit 5 timer 2.
  uint8_t ReadStatus(uint64_t now);

  // An ISA read of the chip takes about a microsecond; polling the status port is how
  // programs time the chip's own delays, so every status read moves the chip's view of
  // time on by that much. The chip's clock never runs behind the machine's, so a timer
  // polled through reads and one waited for with Idle both see it overflow.
  static constexpr uint64_t kReadCost = 1;  // input cycles (0.84 us)

 private:
  struct Timer {
    uint8_t preset = 0;
    bool running = false, masked = false, flag = false;
    uint64_t start = 0;      // chip time at start, in input cycles
    uint64_t overflows = 0;  // overflows since the start already accounted for
  };
  void Update(Timer& t, uint32_t ticksPerSecond);
  uint64_t Time(uint64_t now) {
    if (clock_ < now) clock_ = now;
    return clock_;
  }

  WriteSink sink_;
  uint8_t index_ = 0;
  uint64_t clock_ = 0;
  Timer timer1_, timer2_;  // 80 us and 320 us steps
};

}  // namespace pc
