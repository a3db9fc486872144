// A headless machine for the sound tests: the screen tests' data file grown to its full
// length with known sample bytes, a device chosen as the game chooses it, and the DAC level
// read back from the audio the machine renders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/audio.h"
#include "sys/effects.h"
#include "sys/sound.h"
#include "sys/timer.h"
#include "tests/common/machine_test.h"

namespace testing_sound {

inline constexpr uint32_t kDataFileSize = 1638823;  // the end of the last sample record
inline constexpr uint16_t kCovoxPort = 0x378, kBlasterPort = 0x220;
inline constexpr int kDacScale = pc::AudioRenderer::kDacScale;  // 16-bit step per DAC step

// Effects 3 and 4 hold one value each (240 and 16), 20 and 21 sit one step off the rest
// level (129 and 127); every other effect a pattern of its number and position.
inline uint8_t EffectByte(int effect, int i) {
  switch (effect) {
    case 3:
      return 240;
    case 4:
      return 16;
    case 20:
      return 129;
    case 21:
      return 127;
    default:
      return uint8_t(1 + (effect * 37 + i * 11) % 254);
  }
}
// The closing sample: 228 and 28 in turn, two bytes each (so both rates hear both), with
// 1 000 bytes at rest at either end.
inline uint8_t ClosingByte(int i) {
  if (i < 1000 || i >= kClosingSampleLength - 1000) return 128;
  return (i / 2) % 2 ? 28 : 228;
}

inline std::vector<uint8_t> SoundDataFile() {
  std::vector<uint8_t> data = testing_common::MakeDataFile();
  data.resize(kDataFileSize, 0);
  struct Record {
    int effect;
    uint32_t position;
    int length;
  };
  const Record records[] = {{3, 0x18158C, 2886},  {4, 0x18C203, 3786},  {7, 0x18E66F, 3484},
                            {8, 0x175266, 4644},  {9, 0x18D75F, 3856},  {10, 0x18F40B, 3484},
                            {11, 0x18A0BB, 8520}, {12, 0x17F0B2, 9434}, {13, 0x1820D2, 11984},
                            {14, 0x184FA2, 3922}, {15, 0x187B90, 3442}, {16, 0x185EF4, 3572},
                            {17, 0x17648A, 3716}, {18, 0x188902, 3789}, {19, 0x186CE8, 3752},
                            {20, 0x18D0CD, 1682}, {21, 0x1897CF, 2284}};
  for (const Record& r : records) {
    for (int i = 0; i < r.length - 50; ++i) data[r.position + 50 + i] = EffectByte(r.effect, i);
  }
  for (int i = 0; i < kClosingSampleLength; ++i) data[kClosingSamplePosition + i] = ClosingByte(i);
  return data;
}

class SoundTest : public testing_common::MachineTest {
 protected:
  void SetUp() override { Restart({}); }
  void BeforeStart() override { soundState.soundSettings = SoundSettings{}; }

  // A fresh machine with the sound data file, the timer unit started, the audio listened to.
  void Restart(pc::MachineSettings settings) {
    settings.dacOutputStage = false;  // the levels are read back from the audio
    Start(settings);
    static const std::vector<uint8_t> data = SoundDataFile();
    testing_common::WriteFile(dir_ / "korvanta.dat", data);
    left_.clear();
    levelsFrom_ = 0;
    firstFrame_ = pc::AudioRenderer::FramesAt(M().Now());
    M().SetAudioSink([this](const int16_t* frames, size_t count) {
      for (size_t i = 0; i < count; ++i) left_.push_back(frames[2 * i]);
    });
  }

  // The device as the main program sets it up from the configuration.
  void Use(uint8_t device, uint16_t port) {
    soundState.sampleDevice = device;
    soundState.samplePort = port;
    InitSoundDevice();
  }

  // The DAC levels heard since the last call, each run of equal levels once.
  std::vector<int> Levels() {
    std::vector<int> levels;
    for (size_t i = levelsFrom_; i < left_.size(); ++i) {
      const int level = left_[i] / kDacScale + 128;
      if (levels.empty() || levels.back() != level) levels.push_back(level);
    }
    levelsFrom_ = left_.size();
    return levels;
  }

  // The level heard at emulated second t (already rendered).
  int LevelAt(double t) {
    const size_t i = size_t(pc::AudioRenderer::FramesAt(testing_common::Cycles(t)) - firstFrame_);
    EXPECT_LT(i, left_.size());
    return i < left_.size() ? left_[i] / kDacScale + 128 : -1;
  }

  void PlayToEnd() {
    while (soundState.samplePlaying) M().Idle();
  }

  std::vector<int16_t> left_;  // rendered frames, left channel (the DAC is on both)
  size_t levelsFrom_ = 0;
  uint64_t firstFrame_ = 0;
};

}  // namespace testing_sound
