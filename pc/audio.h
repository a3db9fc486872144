// Audio produced from emulated time: the FM synthesiser and the two 8-bit DAC levels
// (Sound Blaster direct output, printer-port DAC) rendered up to a given cycle at kAudioRate
// and mixed into signed 16-bit stereo for the host's sink.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/machine.h"

class CNemuopl;

namespace pc {

class AudioRenderer {
 public:
  // One full-scale DAC step in the mix: an 8-bit level swings about +-12 000 around 0.
  static constexpr int kDacScale = 96;
  // Frames handed to the sink at most per call.
  static constexpr size_t kChunkFrames = 2048;

  AudioRenderer();
  ~AudioRenderer();

  void SetSink(AudioSink sink);
  bool HasSink() const { return bool(sink_); }
  // Frames due by `cycle`: floor(cycle * kAudioRate / kPitHz), exact for any length of run.
  static uint64_t FramesAt(uint64_t cycle);

  // Registers go to the chip at the current rendering point; render up to Now() first.
  void WriteOpl(uint8_t reg, uint8_t value);
  void SetSbLevel(uint8_t level) { sbLevel_ = level; }
  void SetCovoxLevel(uint8_t level) { covoxLevel_ = level; }

  // Renders (or, without a sink, only counts) the frames up to `cycle`.
  void RenderTo(uint64_t cycle);
  // Hands what is buffered to the sink.
  void Flush();
  uint64_t Frames() const { return frames_; }

 private:
  std::unique_ptr<CNemuopl> opl_;
  AudioSink sink_;
  uint64_t frames_ = 0;
  uint8_t sbLevel_ = 128, covoxLevel_ = 128;
  std::vector<int16_t> pending_;  // interleaved stereo, not yet given to the sink
  std::vector<int16_t> scratch_;
};

}  // namespace pc
