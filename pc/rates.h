// The emulated PC's two clocks: the timer's input clock that emulated time is counted in, and
// the rate its sound is rendered at.
#pragma once

#include <cstdint>

namespace pc {

// Input clock of the programmable interval timer; emulated time is counted in its cycles.
inline constexpr uint32_t kPitHz = 1193182;
// Native rate of the FM chip emulation; also the rate of every rendered audio stream.
inline constexpr int kAudioRate = 49716;

}  // namespace pc
