/*
 * Converts between emulated cycles and retrace frames in integer arithmetic, with 128-bit products
 * so that a large cycle or frame number does not overflow before the division.
 */
#include "pc/retrace_timing.h"

#include "pc/rates.h"

namespace pc {

namespace retrace {
namespace {
constexpr uint64_t kDenominator = kFramesPerSecond * kLinesPerFrame;
uint64_t CeilDiv(unsigned __int128 a, uint64_t b) { return uint64_t((a + b - 1) / b); }
}  // namespace

uint64_t FrameStart(uint64_t frame) {
  return CeilDiv((unsigned __int128)frame * kPitHz, kFramesPerSecond);
}
uint64_t PulseEnd(uint64_t frame) {
  // Two lines of frame 0 take 2 * 1193182 / 31430 = 75.9 cycles, rounded up to 76, so cycles 0 to
  // 75 lie inside the pulse.
  return CeilDiv(((unsigned __int128)frame * kLinesPerFrame + kPulseLines) * kPitHz, kDenominator);
}
uint64_t FrameAt(uint64_t cycle) {
  // For an integer cycle, cycle >= ceil(k P / 70) exactly when cycle >= k P / 70.
  return uint64_t((unsigned __int128)cycle * kFramesPerSecond / kPitHz);
}
bool Active(uint64_t cycle) { return cycle < PulseEnd(FrameAt(cycle)); }
uint64_t NextEdge(uint64_t cycle) {
  uint64_t frame = FrameAt(cycle);
  uint64_t end = PulseEnd(frame);
  return cycle < end ? end : FrameStart(frame + 1);
}
}  // namespace retrace

}  // namespace pc
