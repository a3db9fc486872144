// The Sound Blaster's DSP at its base port: reset, the read and write ports with their
// status bits, and the few commands of direct (non-DMA) output.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

class SoundBlaster {
 public:
  static constexpr uint16_t kDefaultBase = 0x220;

  explicit SoundBlaster(uint16_t base = kDefaultBase) : base_(base) {}
  bool HandlesPort(uint16_t port) const { return port >= base_ && port < base_ + 0x10; }
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // The DAC level heard: 128 (silence) while the speaker is off.
  uint8_t Level() const { return speaker_ ? level_ : 128; }
  bool SpeakerOn() const { return speaker_; }

 private:
  void Command(uint8_t value);

  uint16_t base_;
  bool resetting_ = false;
  std::deque<uint8_t> output_;  // bytes for the program to read at base + 0Ah
  uint8_t lastRead_ = 0xFF;
  uint8_t command_ = 0;  // command waiting for its parameter bytes
  int paramsLeft_ = 0;
  bool speaker_ = false;
  uint8_t level_ = 128;
};

}  // namespace pc
