// Sample output on the emulated devices: one byte per sample-mode interrupt, the lengths at
// both rates, device 0, a DSP that never answers, and the closing sample.
#include "sys/sound.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "sys/keyboard.h"
#include "tests/sys/sound_fixture.h"

namespace {

using testing_sound::kBlasterPort;
using testing_sound::kCovoxPort;
using testing_sound::SoundTest;

// The samples differ sharply from the rest level, so a single byte reaching the device during the
// 0.2 s run would add a second entry to the levels.
TEST_F(SoundTest, StartSampleInTickModeDoesNothing) {
  Use(kSoundCovox, kCovoxPort);
  const uint8_t bytes[4] = {200, 10, 200, 10};
  StartSample(bytes, 4);
  EXPECT_FALSE(soundState.samplePlaying);
  Run(0.2);
  EXPECT_EQ(Levels(), std::vector<int>{128});
}

// Neighbouring bytes all differ because Levels() folds equal runs into one entry. At half rate the
// step is 2, so offsets 0, 2, 4 and 6 are sent: 10, 20, 30, 40. The leading 128 is the level held
// before the first interrupt.
TEST_F(SoundTest, EachInterruptSendsTheNextByteToTheDevice) {
  const uint8_t bytes[8] = {10, 240, 20, 230, 30, 220, 40, 210};
  struct Case {
    const char* what;
    uint8_t device;
    uint16_t port;
    bool full;
    std::vector<int> heard;  // the level held after each interrupt
  };
  const Case cases[] = {
      {"Covox, full rate",
       kSoundCovox,
       kCovoxPort,
       true,
       {128, 10, 240, 20, 230, 30, 220, 40, 210}},
      {"Covox, half rate", kSoundCovox, kCovoxPort, false, {128, 10, 20, 30, 40}},
      {"Sound Blaster, full rate",
       kSoundBlaster,
       kBlasterPort,
       true,
       {128, 10, 240, 20, 230, 30, 220, 40, 210}},
      {"Sound Blaster, half rate", kSoundBlaster, kBlasterPort, false, {128, 10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart({});
    Use(c.device, c.port);
    // A DSP that fails to answer turns the device into kSoundNone, so this confirms the case
    // really runs on the device it names.
    EXPECT_EQ(soundState.sampleDevice, c.device);
    // Sample mode has to be entered first, since StartSample does nothing in tick mode.
    EnterSampleMode(c.full);
    StartSample(bytes, 8);
    PlayToEnd();
    Run(0.01);  // the last level stays on the device
    EXPECT_EQ(Levels(), c.heard);
    LeaveSampleMode();
  }
}

// The interrupt count is the length divided by the step, rounded up: length 5 at step 2 sends
// offsets 0, 2 and 4, which makes 3.
TEST_F(SoundTest, ASampleLastsItsLengthOverTheStepInInterruptsWhateverTheDevice) {
  struct Case {
    const char* what;
    bool full;
    uint8_t device;
    uint16_t length;
    int interrupts;
  };
  const Case cases[] = {
      {"no device, full rate", true, kSoundNone, 4092, 4092},
      {"no device, half rate", false, kSoundNone, 4092, 2046},
      {"Covox, half rate", false, kSoundCovox, 4092, 2046},
      {"Covox, full rate", true, kSoundCovox, 4092, 4092},
      {"an odd length at half rate ends one byte short", false, kSoundCovox, 5, 3},
  };
  std::vector<uint8_t> bytes(4092, 90);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart({});
    // A marker level of 85, unlike both the rest level 128 and the sample's 90, shows whether
    // anything was written to the port.
    M().Out(kCovoxPort, 0x55);
    Use(c.device, kCovoxPort);
    Run(0.01);
    // Called only to discard what was heard so far, so the next call begins with the held marker.
    Levels();
    EnterSampleMode(c.full);
    StartSample(bytes.data(), c.length);
    EXPECT_TRUE(soundState.samplePlaying);
    PlayToEnd();
    // EnterSampleMode zeroed the counter, and it must be read before the next Run, which lets
    // further interrupts count. 4092 stays below its wrap at 10 000.
    EXPECT_EQ(timerState.irqCount, c.interrupts);
    Run(0.01);
    if (c.device == kSoundNone) {
      // The sample ran its course without a byte reaching any port.
      EXPECT_EQ(M().In(kCovoxPort), 0x55);
      EXPECT_EQ(Levels(), std::vector<int>{0x55});
    } else {
      EXPECT_EQ(Levels(), (std::vector<int>{0x55, 90}));
    }
    LeaveSampleMode();
  }
}

TEST_F(SoundTest, ADspThatNeverAnswersIsNoDeviceAfterAHundredMilliseconds) {
  struct Case {
    const char* what;
    bool cardPresent;
    uint16_t port;
    bool answers;
  };
  const Case cases[] = {
      {"a card at its port", true, kBlasterPort, true},
      {"no card", false, kBlasterPort, false},
      {"the card at another port", true, 0x240, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::MachineSettings settings;
    settings.soundBlaster = c.cardPresent;
    Restart(settings);
    // Now() is emulated time, so the bounds below don't depend on the speed of the host.
    const double before = Now();
    Use(kSoundBlaster, c.port);
    const double took = Now() - before;
    EXPECT_EQ(soundState.sampleDevice, c.answers ? kSoundBlaster : kSoundNone);
    if (c.answers) {
      EXPECT_LT(took, 0.02) << "one display frame for the reset pulse";
    } else {
      EXPECT_GE(took, 0.1);
      EXPECT_LT(took, 0.12);
    }
  }
}

// Each byte is scaled by volume / 100: at 50, 228 becomes 114, 28 becomes 14 and 128 becomes 64.
// The 128 in the half-volume sets is the level before the first byte. A set is compared because
// the levels alternate many times.
TEST_F(SoundTest, ClosingSampleScaledByTheEffectsVolume) {
  struct Case {
    const char* what;
    uint8_t device;
    uint16_t port;
    uint8_t volume;
    std::set<int> levels;
    int rest;
  };
  const Case cases[] = {
      {"full volume, Covox", kSoundCovox, kCovoxPort, 100, {128, 228, 28}, 128},
      // Half amplitude, and the rest level halves with it.
      {"half volume, Covox", kSoundCovox, kCovoxPort, 50, {128, 64, 114, 14}, 64},
      {"half volume, Sound Blaster", kSoundBlaster, kBlasterPort, 50, {128, 64, 114, 14}, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart({});
    soundState.soundSettings.effectsVolume = c.volume;
    Use(c.device, c.port);
    const double before = Now();
    PlayClosingSample();
    // Two turns of the tick at 51.88 Hz: longer than the sample's 3.1 s.
    EXPECT_NEAR(Now() - before, 240 / 51.88, 0.05);
    EXPECT_FALSE(timerState.sampleMode);
    EXPECT_FALSE(soundState.samplePlaying);
    const std::vector<int> heard = Levels();
    EXPECT_EQ(std::set<int>(heard.begin(), heard.end()), c.levels);
    // At either rate about 10 375 bytes pass per second, so 0.05 s is near byte 519, within the
    // resting start.
    EXPECT_EQ(LevelAt(before + 0.05), c.rest) << "the first thousand bytes are at rest";
    EXPECT_EQ(LevelAt(before + 3.2), c.rest) << "ended on its last byte";
  }
}

TEST_F(SoundTest, AKeyCutsTheClosingSampleOff) {
  Use(kSoundCovox, kCovoxPort);
  const double start = Now();
  // The key must be scheduled beforehand, because PlayClosingSample returns only when the sample
  // is over or cut off.
  host_.At(start + 1.0, [](pc::Machine& m) { m.PushKeystroke(' ', 0x39); });
  PlayClosingSample();
  EXPECT_LT(Now() - start, 1.05);
  EXPECT_FALSE(timerState.sampleMode);
  EXPECT_FALSE(soundState.samplePlaying);
  EXPECT_FALSE(KeyWaiting()) << "the key is taken";
  Levels();
  Run(0.5);
  // Only the number of runs is checked, as the level left on the device depends on which byte the
  // key interrupted.
  EXPECT_EQ(Levels().size(), 1u) << "nothing more is played";
}

}  // namespace
