#include "pc/opl.h"

#include <utility>

#include "pc/rates.h"

namespace pc {

namespace {
constexpr uint32_t kTimer1Hz = 12500;  // 80 us
constexpr uint32_t kTimer2Hz = 3125;   // 320 us
}  // namespace

void OplPorts::Update(Timer& t, uint32_t ticksPerSecond) {
  if (!t.running) return;
  // The counter counts up from the preset, overflows after 256 - preset steps, reloads
  // and goes on; each overflow raises the flag unless the timer is masked.
  uint64_t steps = (unsigned __int128)(clock_ - t.start) * ticksPerSecond / kPitHz;
  uint64_t overflows = steps / uint64_t(256 - t.preset);
  if (overflows > t.overflows && !t.masked) t.flag = true;
  t.overflows = overflows;
}

void OplPorts::WriteData(uint8_t value, uint64_t now) {
  uint64_t t = Time(now);
  switch (index_) {
    case 0x02:
      timer1_.preset = value;
      break;
    case 0x03:
      timer2_.preset = value;
      break;
    case 0x04:
      Update(timer1_, kTimer1Hz);
      Update(timer2_, kTimer2Hz);
      if (value & 0x80) {  // reset the flags; the other bits are ignored
        timer1_.flag = timer2_.flag = false;
        break;
      }
      timer1_.masked = value & 0x40;
      timer2_.masked = value & 0x20;
      if (timer1_.masked) timer1_.flag = false;
      if (timer2_.masked) timer2_.flag = false;
      for (auto [timer, bit] : {std::pair{&timer1_, 0x01}, std::pair{&timer2_, 0x02}}) {
        bool start = value & bit;
        if (start && !timer->running) {
          timer->start = t;
          timer->overflows = 0;
        }
        timer->running = start;
      }
      break;
  }
  if (sink_) sink_(index_, value);
}

uint8_t OplPorts::ReadStatus(uint64_t now) {
  Time(now);
  clock_ += kReadCost;
  Update(timer1_, kTimer1Hz);
  Update(timer2_, kTimer2Hz);
  uint8_t status = 0;
  if (timer1_.flag) status |= 0xC0;
  if (timer2_.flag) status |= 0xA0;
  return status;
}

}  // namespace pc
