// When the VGA's vertical retrace comes: the frame timing the emulated card answers by and the
// hosts wake for.
#pragma once

#include <cstdint>

namespace pc {

// Frame timing of the 70 Hz modes: a frame is 449 scan lines and starts with the vertical
// retrace pulse, which lasts 2 lines (the real VGA's sync width). Frame k starts at cycle
// ceil(k * kPitHz / 70); all of it is exact integer arithmetic, so there is no drift.
namespace retrace {
inline constexpr uint64_t kFramesPerSecond = 70;
inline constexpr uint64_t kLinesPerFrame = 449;
inline constexpr uint64_t kPulseLines = 2;
uint64_t FrameStart(uint64_t frame);
uint64_t PulseEnd(uint64_t frame);
uint64_t FrameAt(uint64_t cycle);  // the frame that cycle lies in
bool Active(uint64_t cycle);
uint64_t NextEdge(uint64_t cycle);  // the first retrace start or end after cycle
}  // namespace retrace

}  // namespace pc
