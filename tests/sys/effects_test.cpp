// The effects bank: what is loaded from the data file, and the mix of a turn's sound.
#include "sys/effects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/common/halt_code.h"
#include "tests/sys/sound_fixture.h"

namespace {

using testing_sound::EffectByte;
using testing_sound::SoundTest;

// Checks how InitEffectsUnit fills effectTable from the data file and how MixEffect adds one entry
// to the shared effectMix buffer from a given start. The fixture loads the bank before each test,
// then selects a device and full volume, because mixing depends on both. MixEffect builds on what
// the buffer already holds, so a test has to clear or fill effectMix first. Effects are numbered
// from 1, table entries from 0.
class EffectsTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    InitEffectsUnit();
    soundState.sampleDevice = kSoundCovox;
    soundState.soundSettings.effectsVolume = 100;
  }
};

TEST_F(EffectsTest, LoadsAtMostABufferOfEachEffectFromBehindItsHeader) {
  const int stored[kEffectCount] = {0,    0,    2886, 3786, 0,    0,     3484,
                                    4644, 3856, 3484, 8520, 9434, 11984, 3922,
                                    3442, 3572, 3716, 3789, 3752, 1682,  2284};
  for (int k = 1; k <= kEffectCount; ++k) {
    SCOPED_TRACE(k);
    const EffectEntry& e = effectTable[k - 1];
    EXPECT_EQ(e.storedLength, stored[k - 1]) << "the table keeps the stored length";
    // The stored length includes 50 header bytes that are not loaded: effect 3 yields 2886 - 50 =
    // 2836 bytes, while effect 13 with 11984 is cut to the buffer size.
    const int loaded = stored[k - 1] > 0 ? std::min(stored[k - 1] - 50, kEffectMixSize) : 0;
    for (int i = 0; i < kEffectMixSize; ++i) {
      ASSERT_EQ(e.buffer[i], i < loaded ? EffectByte(k, i) : kSilence) << i;
    }
  }
}

TEST_F(EffectsTest, ADataFileThatEndsEarlyOrIsMissingEndsTheGame) {
  const auto file = dir_ / "korvanta.dat";
  // A single missing byte is enough to halt with code 2, while an absent file halts with 1.
  std::filesystem::resize_file(file, testing_sound::kDataFileSize - 1);
  EXPECT_EQ(testing_common::HaltCode([] { InitEffectsUnit(); }), 2);
  Restart({});
  std::filesystem::remove(file);
  EXPECT_EQ(testing_common::HaltCode([] { InitEffectsUnit(); }), 1);
}

TEST_F(EffectsTest, MixingStopsAtTheEndOfTheBuffer) {
  // Effect 13's stored length is 11 984: the buffer's end is what stops it.
  for (int start : {0, 4000}) {
    SCOPED_TRACE(start);
    // Without this, the second pass would find the first pass's bytes below position 4000.
    ClearEffectMix();
    MixEffect(13, int16_t(start));
    for (int i = 0; i < kEffectMixSize; ++i) {
      ASSERT_EQ(effectMix[i], i < start ? kSilence : EffectByte(13, i - start)) << i;
    }
  }
}

TEST_F(EffectsTest, MixCases) {
  struct Mix {
    uint8_t effect;
    int16_t start;
  };
  struct Span {
    int from, to;  // output bytes [from, to)
    uint8_t value;
  };
  struct Case {
    const char* what;
    uint8_t volume;
    uint8_t fill;
    std::vector<Mix> mixes;
    std::vector<Span> expected;
    uint8_t device = kSoundCovox;
    uint8_t enabled = 1;
  };
  // Volume scales the sum of old mix and effect, measured from rest at 128. At volume 50 over a
  // fill of 200, effect 3's 240 gives (72 + 112) / 2 = 92 above rest. Its 50 trailing rest bytes
  // still halve the fill to 36 above; from 2886 on, 200 stays.
  const Case cases[] = {
      {"effect 3 is copied, its last 50 mixed bytes are the bank's rest",
       100,
       128,
       {{3, 0}},
       {{0, 2836, 240}, {2836, 4092, 128}}},
      {"the stored length decides how far the mix goes",
       50,
       200,
       {{3, 0}},
       {{0, 2836, 128 + 92}, {2836, 2886, 128 + 36}, {2886, 4092, 200}}},
      {"a late start changes only what follows it",
       100,
       128,
       {{3, 4000}},
       {{0, 4000, 128}, {4000, 4092, 240}}},
      {"too loud is clipped to 255",
       100,
       128,
       {{3, 100}, {3, 100}},
       {{0, 100, 128}, {100, 2936, 255}, {2936, 4092, 128}}},
      {"too low is clipped to 0", 100, 128, {{4, 0}, {4, 0}}, {{0, 3736, 0}, {3736, 4092, 128}}},
      {"one above rest at half volume rounds to rest", 50, 128, {{20, 0}}, {{0, 4092, 128}}},
      {"one below rest at half volume rounds toward rest too",
       50,
       128,
       {{21, 0}},
       {{0, 4092, 128}}},
      {"a silent effect", 100, 77, {{1, 0}, {6, 0}}, {{0, 4092, 77}}},
      {"effects switched off", 100, 77, {{3, 0}}, {{0, 4092, 77}}, kSoundCovox, 0},
      {"no sound device", 100, 77, {{3, 0}}, {{0, 4092, 77}}, kSoundNone, 1},
      {"no such effect or position",
       100,
       77,
       {{0, 0}, {22, 0}, {3, -1}, {3, 4092}},
       {{0, 4092, 77}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    soundState.soundSettings.effectsVolume = c.volume;
    soundState.soundSettings.effectsEnabled = c.enabled;
    soundState.sampleDevice = c.device;
    effectMix.fill(c.fill);
    for (const Mix& m : c.mixes) MixEffect(m.effect, m.start);
    // The spans of each case cover the whole buffer, so bytes that must stay untouched are checked
    // too.
    for (const Span& s : c.expected) {
      for (int i = s.from; i < s.to; ++i) ASSERT_EQ(effectMix[i], s.value) << i;
    }
  }
  // The last case leaves 77 everywhere, so the clear has something to overwrite.
  ClearEffectMix();
  EXPECT_EQ(std::count(effectMix.begin(), effectMix.end(), kSilence), kEffectMixSize);
}

}  // namespace
