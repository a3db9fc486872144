// The battle's sound: a whole duel recorded to a WAV file, whose sound sits where the turn's
// events are, on both devices at both rates.
#include "battle/battle_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/battle_loop.h"
#include "host/common/wav.h"
#include "pc/audio.h"
#include "settings/config.h"
#include "sys/effects.h"
#include "sys/sound.h"
#include "sys/timer.h"
#include "tests/battle/screen_fixture.h"
#include "tests/common/machine_test.h"

namespace {

// --- a duel recorded to a WAV file ---

// Each effect sounds for its first 400 bytes, a square wave 90 steps each side of rest, and
// is silent after; so the recording shows exactly where each effect was placed.
constexpr int kBurst = 400;
constexpr int kSwing = 90;
uint8_t BurstByte(int i) {
  return i < kBurst ? uint8_t(128 + ((i / 4) % 2 ? -kSwing : kSwing)) : 128;
}

std::vector<uint8_t> SoundBattleDataFile() {
  std::vector<uint8_t> data = battle_screen::CodedDataFile();
  data.resize(1638823, 0);
  // The positions and stored lengths of the effects bank.
  const std::pair<uint32_t, int> records[] = {
      {0x18158C, 2886}, {0x18C203, 3786}, {0x18E66F, 3484}, {0x175266, 4644},  {0x18D75F, 3856},
      {0x18F40B, 3484}, {0x18A0BB, 8520}, {0x17F0B2, 9434}, {0x1820D2, 11984}, {0x184FA2, 3922},
      {0x187B90, 3442}, {0x185EF4, 3572}, {0x17648A, 3716}, {0x188902, 3789},  {0x186CE8, 3752},
      {0x18D0CD, 1682}, {0x1897CF, 2284}};
  for (auto [pos, length] : records) {
    for (int i = 0; i < length - 50; ++i) data[pos + 50 + i] = BurstByte(i);
  }
  return data;
}

// What the battle handed to the sample output: when, and the mix as it was then.
struct Played {
  uint64_t at;
  std::array<uint8_t, kEffectMixSize> mix;
  std::vector<std::pair<int, int>> effects;  // mixed into it before it started
};
std::vector<Played> played;
std::vector<std::pair<int, int>> mixedSinceStart;
bool sampleModeAtEveryStart = true;
void (*screenMix)(BattleState&, uint8_t, int16_t) = nullptr;
void (*screenStart)(BattleState&) = nullptr;
void (*screenClear)(BattleState&) = nullptr;

void RecordingClear(BattleState& s) {
  mixedSinceStart.clear();
  screenClear(s);
}
void RecordingMix(BattleState& s, uint8_t e, int16_t p) {
  mixedSinceStart.emplace_back(e, p);
  screenMix(s, e, p);
}
void RecordingStart(BattleState& s) {
  screenStart(s);
  sampleModeAtEveryStart = sampleModeAtEveryStart && timerState.sampleMode;
  played.push_back({pc::TheMachine().Now(), effectMix, mixedSinceStart});
}

std::vector<int16_t> ReadWavLeft(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> left;
  if (b.size() < 44) return left;
  EXPECT_EQ(b[22], 2);   // stereo
  EXPECT_EQ(b[34], 16);  // 16-bit
  for (size_t i = 44; i + 3 < b.size(); i += 4) left.push_back(int16_t(b[i] | b[i + 1] << 8));
  return left;
}

// The recording is compared byte for byte with the mixes, so it carries the DAC levels as
// the ports held them, without the card's output stage.
class BattleWavTest : public battle_screen::BattleScreenTest {
 protected:
  BattleWavTest() { dacOutputStage = false; }
};

TEST_F(BattleWavTest, EachTurnsEffectsSoundWhereItsEventsAreAndNothingElse) {
  struct Case {
    const char* what;
    uint8_t device;
    uint16_t port;
    bool full;
  };
  const Case cases[] = {
      {"Covox, half rate", kSoundCovox, 0x378, false},
      {"Covox, full rate", kSoundCovox, 0x378, true},
      {"Sound Blaster, half rate", kSoundBlaster, 0x220, false},
      {"Sound Blaster, full rate", kSoundBlaster, 0x220, true},
  };
  static const std::vector<uint8_t> data = SoundBattleDataFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    testing_common::WriteFile(dir_ / "korvanta.dat", data);
    // Tank 1 drives into a tree, waits, and lobs a shell onto tank 2, which bumps into a rock.
    WriteProgram("ONE", {"FORWD 1", "WAIT", "FIRE 4", "L WAIT", "JMP L"});
    WriteProgram("TWO", {"FORWD 1", "L WAIT", "JMP L"});
    const std::string open(10, '.');
    WriteField("ARENA", {open, open, open, open, open, "...T..R...", open, open, open, open});
    UseNames("ONE", "TWO", "ARENA");
    config.soundDevice = c.device;
    config.soundPort = c.port;
    config.qualityEffects = c.full;
    config.effectsVolume = 100;
    config.musicEnabled = 0;
    TakeSoundSettings();
    soundState.sampleDevice = c.device;
    soundState.samplePort = c.port;
    InitSoundDevice();
    InitEffectsUnit();
    ASSERT_EQ(soundState.sampleDevice, c.device);

    host::WavWriter wav;
    const auto wavPath = dir_ / "battle.wav";
    ASSERT_TRUE(wav.Open(wavPath.string()));
    const uint64_t firstFrame = pc::AudioRenderer::FramesAt(M().Now());
    M().SetAudioSink([&wav](const int16_t* f, size_t n) { wav.Write(f, n); });

    played.clear();
    mixedSinceStart.clear();
    sampleModeAtEveryStart = true;
    battle_screen::ScreenBattle battle;
    screenClear = battle.hooks.clearEffectMix;
    screenMix = battle.hooks.mixEffect;
    screenStart = battle.hooks.startSample;
    battle.hooks.clearEffectMix = RecordingClear;
    battle.hooks.mixEffect = RecordingMix;
    battle.hooks.startSample = RecordingStart;
    const int16_t args[7] = {5, 2, 5, 1, 7, 5, 3};
    EnterSampleMode(c.full);
    const uint16_t period = timerState.pitDivisor;
    Capped([&] {
      battle.Start(args);
      RunDuel(*battle.state);
    });
    EXPECT_FALSE(timerState.sampleMode) << "left after the last duel";
    EXPECT_TRUE(sampleModeAtEveryStart);
    M().SetAudioSink(nullptr);
    ASSERT_TRUE(wav.Close());
    EXPECT_FALSE(battle.state->tank2.alive);

    // Four turns and the explosion's own start: what each mix holds, and where.
    using Fx = std::vector<std::pair<int, int>>;
    ASSERT_EQ(played.size(), 5u);
    EXPECT_EQ(played[0].effects, (Fx{{2, 0}, {11, 0}, {2, 0}, {7, 800}}));  // tree, rock
    EXPECT_EQ(played[1].effects, Fx{});
    EXPECT_EQ(played[2].effects, (Fx{{15, 0}}));  // FIRE
    EXPECT_EQ(played[3].effects, Fx{});
    EXPECT_EQ(played[4].effects, (Fx{{12, 0}}));  // the explosion, in the middle of turn 4
    auto loud = [](const Played& p, int from, int to) {
      for (int i = from; i < to; ++i) {
        if (p.mix[i] != BurstByte(i - from)) return false;
      }
      return true;
    };
    auto quiet = [](const Played& p, int from, int to) {
      return std::all_of(p.mix.begin() + from, p.mix.begin() + to,
                         [](uint8_t v) { return v == 128; });
    };
    EXPECT_TRUE(loud(played[0], 0, 400) && quiet(played[0], 400, 800));
    EXPECT_TRUE(loud(played[0], 800, 1200) && quiet(played[0], 1200, kEffectMixSize));
    EXPECT_TRUE(quiet(played[1], 0, kEffectMixSize));
    EXPECT_TRUE(loud(played[2], 0, 400) && quiet(played[2], 400, kEffectMixSize));
    EXPECT_TRUE(loud(played[4], 0, 400) && quiet(played[4], 400, kEffectMixSize));
    // The explosion comes with frame 6 of the turn: after its seventh tick.
    const double ticks =
        double(played[4].at - played[3].at) / (timerState.tickDivisor * timerState.pitDivisor);
    EXPECT_GT(ticks, 6);
    EXPECT_LE(ticks, 7);

    // The recording: every stretch of it is loud where the mix then playing was loud and
    // silent where it was at rest. The bytes a stretch can hold are those of the buffer
    // playing then, a step either side.
    const std::vector<int16_t> left = ReadWavLeft(wavPath);
    const int step = c.full ? 1 : 2;
    auto bytesHeard = [&](uint64_t a, uint64_t b) {
      std::vector<uint8_t> bytes;
      for (size_t r = 0; r < played.size(); ++r) {
        const uint64_t from = played[r].at;
        const uint64_t to = r + 1 < played.size() ? played[r + 1].at : UINT64_MAX;
        const uint64_t lo = std::max(a, from), hi = std::min(b + period, to);
        if (lo >= hi) continue;
        const int64_t i0 = int64_t((lo - from) / period) * step - 2 * step;
        const int64_t i1 = int64_t((hi - from) / period + 1) * step;
        for (int64_t i = std::max<int64_t>(0, i0); i <= i1; ++i) {
          bytes.push_back(played[r].mix[size_t(std::min<int64_t>(i, kEffectMixSize - 1))]);
        }
      }
      if (a < played[0].at) bytes.push_back(128);  // before the battle's first sound
      return bytes;
    };
    const size_t window = 256;  // about 5 ms
    int loudWindows = 0, silentWindows = 0;
    for (size_t w = 0; w + window <= left.size(); w += window) {
      const uint64_t a = (firstFrame + w) * pc::kPitHz / pc::kAudioRate;
      const uint64_t b = (firstFrame + w + window) * pc::kPitHz / pc::kAudioRate;
      const std::vector<uint8_t> bytes = bytesHeard(a, b);
      double energy = 0;
      for (size_t i = w; i < w + window; ++i) energy += double(left[i]) * left[i];
      const double rms = std::sqrt(energy / window);
      if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t v) { return v == 128; })) {
        ++silentWindows;
        ASSERT_EQ(rms, 0) << "silent at " << double(a) / pc::kPitHz << " s";
      } else if (std::none_of(bytes.begin(), bytes.end(), [](uint8_t v) { return v == 128; })) {
        ++loudWindows;
        ASSERT_GT(rms, 0.9 * kSwing * pc::AudioRenderer::kDacScale) << "loud at " << double(a) / pc::kPitHz << " s";
      }
    }
    // Four bursts of 400 bytes (the tree, the bump, the shot, the explosion), the rest quiet.
    const double burstSeconds = 4 * kBurst / (1193182.0 / 115);
    const double windowSeconds = double(window) / pc::kAudioRate;
    EXPECT_GT(loudWindows, 0.7 * burstSeconds / windowSeconds);
    EXPECT_GT(silentWindows * windowSeconds, 1.0);
  }
}

}  // namespace
