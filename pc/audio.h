// Audio produced from emulated time: the FM synthesiser and the two 8-bit DAC levels
// (Sound Blaster direct output, printer-port DAC) rendered up to a given cycle at kAudioRate
// and mixed into signed 16-bit stereo for the host's sink. The DAC levels pass through the
// output stage of a real card: AC coupling and a reconstruction low-pass.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/machine.h"

class CNemuopl;

namespace pc {

class AudioRenderer {
 public:
  // One DAC step in the mix: an 8-bit level swings about +-20 000 around 0, so that the
  // card stands over the FM music as it does through a real card's mixer.
  static constexpr int kDacScale = 160;
  // Frames handed to the sink at most per call.
  static constexpr size_t kChunkFrames = 2048;
  // A chip that has given only silence this long since its last register write stays
  // silent until the next write, so it is not synthesised meanwhile (a waiting screen
  // without music then costs next to nothing).
  static constexpr uint64_t kQuietFrames = kAudioRate / 4;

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
  // The rate at which the program writes DAC levels (the timer's interrupt rate); the
  // reconstruction filter follows it. Rates too slow to be a sample rate are ignored.
  void SetDacRate(double hz);
  // Off, the DAC levels are mixed in as the ports hold them (for tests that read them back).
  void SetOutputStage(bool on) { outputStage_ = on; }

  // Renders (or, without a sink, only counts) the frames up to `cycle`.
  void RenderTo(uint64_t cycle);
  // Hands what is buffered to the sink.
  void Flush();
  uint64_t Frames() const { return frames_; }
  // The chip is known to be silent and is not being synthesised.
  bool ChipAsleep() const { return quiet_ >= kQuietFrames; }

 private:
  std::unique_ptr<CNemuopl> opl_;
  AudioSink sink_;
  uint64_t frames_ = 0;
  uint8_t sbLevel_ = 128, covoxLevel_ = 128;
  uint64_t quiet_ = 0;  // silent frames from the chip since its last register write
  std::vector<int16_t> pending_;  // interleaved stereo, not yet given to the sink
  std::vector<int16_t> scratch_;

  // One second-order section (transposed direct form II).
  struct Section {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    double Run(double x) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  // The DAC's contribution after the output stage, for one frame.
  double OutputStage(double dac);
  bool outputStage_ = true;
  Section lowPass_[2];              // fourth-order Butterworth
  double hpIn_ = 0, hpOut_ = 0;     // the coupling capacitor's one-pole high-pass
  double hpPole_ = 0;
};

}  // namespace pc
