// The sound ports (FM chip status and timers, Sound Blaster DSP, printer-port DAC) and the
// audio rendered from emulated time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/opl.h"
#include "pc/sound_blaster.h"

namespace {

void Opl(pc::Machine& m, uint8_t reg, uint8_t value) {
  m.Out(0x388, reg);
  m.Out(0x389, value);
}

// The classic AdLib test: both timer flags clear after a reset, timer 1 flagged after it has
// run at least 80 us from a preset of FFh. `wait` lets the time pass.
template <typename Wait>
bool DetectAdlib(pc::Machine& m, Wait wait) {
  Opl(m, 4, 0x60);
  Opl(m, 4, 0x80);
  uint8_t before = m.In(0x388);
  Opl(m, 2, 0xFF);
  Opl(m, 4, 0x21);
  wait();
  uint8_t after = m.In(0x388);
  Opl(m, 4, 0x60);
  Opl(m, 4, 0x80);
  return (before & 0xE0) == 0 && (after & 0xE0) == 0xC0;
}

TEST(OplStatus, ClassicDetectionWorksWithReadLoopsAndWithIdle) {
  pc::Machine m;
  EXPECT_TRUE(DetectAdlib(m, [&] {
    for (int i = 0; i < 100; ++i) m.In(0x388);
  }));
  EXPECT_EQ(m.In(0x388) & 0xE0, 0) << "flags cleared by the final reset";
  EXPECT_FALSE(DetectAdlib(m, [] {})) << "no time passed: the timer has not overflowed";
  pc::Machine idle;
  EXPECT_TRUE(DetectAdlib(idle, [&] {
    uint64_t until = idle.Now() + 100;  // 84 us
    while (idle.Now() < until) idle.Idle();
  }));
}

TEST(OplStatus, TimersOverflowAfterTheirCountAndObeyTheirMasks) {
  uint64_t t = 0;
  pc::OplPorts opl(nullptr);
  auto write = [&](uint8_t reg, uint8_t value) {
    opl.WriteIndex(reg);
    opl.WriteData(value, t);
  };
  // Timer 2, preset 256 - 10: ten steps of 320 us = 3.2 ms.
  write(3, 246);
  write(4, 0x02);
  t = 3700;  // 3.1 ms
  EXPECT_EQ(opl.ReadStatus(t), 0);
  t = 3830;  // 3.21 ms
  EXPECT_EQ(opl.ReadStatus(t), 0xA0);
  write(4, 0x80);
  EXPECT_EQ(opl.ReadStatus(t), 0) << "the reset clears the flags";
  t = 7700;  // the counter reloaded and overflowed again at 6.4 ms
  EXPECT_EQ(opl.ReadStatus(t), 0xA0);
  write(4, 0x80);
  write(4, 0x00);  // stopped
  t += 100000;
  EXPECT_EQ(opl.ReadStatus(t), 0);
  // A masked timer never raises its flag.
  write(2, 0xFF);
  write(4, 0x41);
  t += 100000;
  EXPECT_EQ(opl.ReadStatus(t), 0);
}

TEST(SoundBlaster, ResetAnswersAaAndVersionAndStatusBits) {
  pc::Machine m;
  EXPECT_EQ(m.In(0x22E) & 0x80, 0) << "nothing to read before a reset";
  m.Out(0x226, 1);
  m.Out(0x226, 0);
  EXPECT_EQ(m.In(0x22E) & 0x80, 0x80);
  EXPECT_EQ(m.In(0x22A), 0xAA);
  EXPECT_EQ(m.In(0x22E) & 0x80, 0);
  EXPECT_EQ(m.In(0x22C) & 0x80, 0) << "ready for a command";
  m.Out(0x22C, 0xE1);
  EXPECT_EQ(m.In(0x22A), 2);
  EXPECT_EQ(m.In(0x22A), 1);
  m.Out(0x22C, 0xE0);
  m.Out(0x22C, 0x5A);
  EXPECT_EQ(m.In(0x22A), 0xA5);
}

TEST(SoundBlaster, DirectOutputIsHeardOnlyWithTheSpeakerOn) {
  pc::SoundBlaster sb;
  sb.Out(0x226, 1);
  sb.Out(0x226, 0);
  sb.Out(0x22C, 0x10);
  sb.Out(0x22C, 200);
  EXPECT_EQ(sb.Level(), 128);
  sb.Out(0x22C, 0xD1);
  EXPECT_EQ(sb.Level(), 200) << "the level was kept while the speaker was off";
  sb.Out(0x22C, 0x10);
  sb.Out(0x22C, 0xD1);  // a data byte, not the speaker command
  EXPECT_EQ(sb.Level(), 0xD1);
  sb.Out(0x22C, 0xD3);
  EXPECT_EQ(sb.Level(), 128);
}

TEST(SoundBlaster, AbsentCardAndPrinterPortFloat) {
  pc::MachineSettings s;
  s.soundBlaster = false;
  s.lpt1 = false;
  pc::Machine m(s);
  m.Out(0x226, 1);
  m.Out(0x226, 0);
  EXPECT_EQ(m.In(0x22A), 0xFF);
  m.Out(0x378, 5);
  EXPECT_EQ(m.In(0x378), 0xFF);
}

// Collects everything the machine renders.
struct Recorder {
  std::vector<int16_t> samples;  // interleaved stereo
  void Attach(pc::Machine& m) {
    m.SetAudioSink(
        [this](const int16_t* f, size_t n) { samples.insert(samples.end(), f, f + 2 * n); });
  }
  size_t Frames() const { return samples.size() / 2; }
};

// Channel 0 of the timer to interrupt every `divisor` input cycles.
void SetTimer(pc::Machine& m, uint16_t divisor) {
  m.Out(0x43, 0x36);
  m.Out(0x40, divisor & 0xFF);
  m.Out(0x40, divisor >> 8);
}

// The Sound Blaster reset and its speaker on, ready for direct output.
void SpeakerOn(pc::Machine& m) {
  m.Out(0x226, 1);
  m.Out(0x226, 0);
  m.Out(0x22C, 0xD1);
}

TEST(Audio, FrameCountMatchesElapsedTimeExactly) {
  pc::Machine m;
  Recorder rec;
  rec.Attach(m);
  // Sample-mode interrupts and odd steps: no fraction of a frame may be lost or doubled.
  SetTimer(m, 115);
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) m.AdvanceTo(m.Now() + rng() % 997);
  for (int i = 0; i < 500; ++i) m.Idle();
  EXPECT_EQ(rec.Frames(), pc::AudioRenderer::FramesAt(m.Now()));
  EXPECT_EQ(pc::AudioRenderer::FramesAt(uint64_t(pc::kPitHz) * 3600), 3600ull * pc::kAudioRate);
}

// A channel (0..8) playing a plain sine (the modulator silenced).
void KeyOnSine(pc::Machine& m, uint16_t fnum, uint8_t block, uint8_t channel = 0) {
  uint8_t mod = uint8_t(channel / 3 * 8 + channel % 3), car = uint8_t(mod + 3);
  Opl(m, 0x20 + mod, 0x21);  // sustained, multiple 1
  Opl(m, 0x20 + car, 0x21);
  Opl(m, 0x40 + mod, 0x3F);
  Opl(m, 0x40 + car, 0x00);
  Opl(m, 0x60 + mod, 0xF0);
  Opl(m, 0x60 + car, 0xF0);
  Opl(m, 0x80 + mod, 0x00);
  Opl(m, 0x80 + car, 0x00);
  Opl(m, 0xC0 + channel, 0x00);
  Opl(m, 0xA0 + channel, fnum & 0xFF);
  Opl(m, 0xB0 + channel, uint8_t(0x20 | block << 2 | fnum >> 8));
}

TEST(Audio, FmToneStartsAtItsWriteAndHasItsPitch) {
  pc::Machine m;
  Recorder rec;
  rec.Attach(m);
  m.AdvanceTo(pc::kPitHz / 2);
  size_t keyOn = rec.Frames();
  KeyOnSine(m, 580, 4);  // 580 * 49716 / 2^16 = 440 Hz
  m.AdvanceTo(pc::kPitHz * 3 / 2);
  for (size_t i = 0; i < keyOn * 2; ++i) ASSERT_EQ(rec.samples[i], 0) << "silent before";
  // One second after the attack: count the zero crossings of the left channel.
  int crossings = 0;
  double energy = 0;
  size_t from = keyOn + 500;
  for (size_t i = from; i + 1 < from + pc::kAudioRate; ++i) {
    int16_t a = rec.samples[2 * i], b = rec.samples[2 * i + 2];
    if ((a < 0) != (b < 0)) ++crossings;
    energy += double(a) * a;
  }
  EXPECT_NEAR(crossings / 2.0, 440.0, 5.0);
  EXPECT_GT(std::sqrt(energy / pc::kAudioRate), 1000.0);
  EXPECT_EQ(rec.samples[2 * from], rec.samples[2 * from + 1]) << "an OPL2 is mono";
}

TEST(Audio, DacLevelsMixIn) {
  struct Case {
    bool soundBlaster;
    uint8_t level;
    int expected;
  };
  for (Case c : {Case{true, 200, 72 * pc::AudioRenderer::kDacScale},
                 Case{false, 0, -128 * pc::AudioRenderer::kDacScale}}) {
    pc::MachineSettings raw;
    raw.dacOutputStage = false;
    pc::Machine m(raw);
    Recorder rec;
    rec.Attach(m);
    if (c.soundBlaster) {
      SpeakerOn(m);
      m.Out(0x22C, 0x10);
      m.Out(0x22C, c.level);
    } else {
      m.Out(0x378, c.level);  // the printer-port DAC
    }
    m.AdvanceTo(1000);
    ASSERT_GT(rec.Frames(), 0u);
    EXPECT_EQ(rec.samples.front(), c.expected);
    EXPECT_EQ(rec.samples.back(), c.expected);
  }
}

// The amplitude of one frequency in a stretch of the left channel (a single DFT bin).
double Amplitude(const std::vector<int16_t>& stereo, size_t from, size_t count, double hz) {
  double re = 0, im = 0;
  for (size_t i = 0; i < count; ++i) {
    const double w = 2 * M_PI * hz * double(i) / pc::kAudioRate;
    re += stereo[2 * (from + i)] * std::cos(w);
    im += stereo[2 * (from + i)] * std::sin(w);
  }
  return 2 * std::hypot(re, im) / double(count);
}

// Plays a sine of `hz` through the Sound Blaster, one byte per timer interrupt at `rate`,
// for `seconds`, and leaves the card at `restLevel`; returns the recording.
std::vector<int16_t> PlayThroughCard(double hz, double rate, double seconds, uint8_t restLevel) {
  pc::Machine m;
  Recorder rec;
  rec.Attach(m);
  SpeakerOn(m);
  const uint16_t divisor = uint16_t(std::lround(pc::kPitHz / rate));
  SetTimer(m, divisor);
  const int bytes = int(seconds * rate);
  for (int i = 0; i < bytes; ++i) {
    m.AdvanceTo(uint64_t(i + 1) * divisor);
    m.Out(0x22C, 0x10);
    m.Out(0x22C, uint8_t(std::lround(128 + 100 * std::sin(2 * M_PI * hz * i / rate))));
  }
  m.Out(0x22C, 0x10);
  m.Out(0x22C, restLevel);
  m.AdvanceTo(m.Now() + pc::kPitHz / 2);
  return rec.samples;
}

// The card's output stage: what the DAC holds between writes reaches the output smoothed,
// so the images of a tone at the rate minus its frequency lie far under it, and a level
// left off the middle dies away to rest, as a real card's coupled output does.
TEST(Audio, CardOutputIsFilteredAndCoupled) {
  struct Case {
    const char* what;
    double rate;  // the timer's sample rate
  } cases[] = {{"half rate", pc::kPitHz / 230.0}, {"full rate", pc::kPitHz / 115.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int16_t> out = PlayThroughCard(1238, c.rate, 1.0, 64);
    const size_t from = pc::kAudioRate / 4, count = pc::kAudioRate / 2;
    const double tone = Amplitude(out, from, count, 1238);
    const double image = Amplitude(out, from, count, c.rate - 1238);
    EXPECT_GT(tone, 0.8 * 100 * pc::AudioRenderer::kDacScale) << "the tone itself passes";
    EXPECT_GT(20 * std::log10(tone / image), 30) << "image " << image << " tone " << tone;
    // Half a second after the card was left at 64, well off the middle: back at rest.
    const size_t frames = out.size() / 2;
    for (size_t i = frames - 100; i < frames; ++i) ASSERT_LE(std::abs(out[2 * i]), 327) << i;
  }
}

}  // namespace

namespace {

// A silent chip is not synthesised, but the first write after the silence is heard at once,
// and the frame count never notices the difference.
TEST(Audio, SilentChipSleepsUntilItsNextWrite) {
  pc::AudioRenderer audio;
  std::vector<int16_t> out;
  audio.SetSink([&](const int16_t* f, size_t n) { out.insert(out.end(), f, f + 2 * n); });
  auto render = [&](double seconds) {
    out.clear();
    audio.RenderTo(uint64_t(double(pc::kPitHz) * seconds));
    audio.Flush();
    return std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; });
  };
  EXPECT_FALSE(render(0.5));
  EXPECT_TRUE(audio.ChipAsleep());

  const uint8_t tone[][2] = {{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00},
                             {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x0F}, {0x83, 0x0F},
                             {0xA0, 0x44}, {0xB0, 0x32}};
  for (auto& w : tone) audio.WriteOpl(w[0], w[1]);
  EXPECT_FALSE(audio.ChipAsleep());
  EXPECT_TRUE(render(1.0));
  EXPECT_FALSE(audio.ChipAsleep());

  audio.WriteOpl(0xB0, 0x12);  // key off; the fastest release dies away within milliseconds
  render(1.5);
  EXPECT_TRUE(audio.ChipAsleep());
  EXPECT_FALSE(render(2.0));
  EXPECT_EQ(audio.Frames(), pc::AudioRenderer::FramesAt(uint64_t(double(pc::kPitHz) * 2.0)));

  audio.WriteOpl(0xB0, 0x32);
  EXPECT_TRUE(render(2.5));
}

}  // namespace
