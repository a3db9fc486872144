// The synthesised sounds as the game will hear them: each record where the effects table
// puts it, loud without clipping, centred on the rest level, with soft edges, and over
// before the turn's buffer stops playing it.
#include "tools/mkdata/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/mkdata/build.h"
#include "tools/mkdata/datafile.h"

using namespace mkdata;

namespace {

const std::vector<uint8_t>& File() {
  static const std::vector<uint8_t> f =
      AssembleDataFile(BuildAll(std::string(KORVANTA_SOURCE_DIR) + "/data/fonts"));
  return f;
}

// The bytes of the record that a turn can play: all of it for the closing sample; for an
// effect at most the 4 092 a buffer holds, and 800 fewer for the bumps, which start there.
size_t Heard(const SoundRecord& r) {
  if (r.name == "closing sample") return r.data.size();
  const int effect = std::stoi(r.name.substr(7));
  const size_t room = effect >= 7 && effect <= 10 ? kTurnBytes - 800 : kTurnBytes;
  return std::min(r.data.size(), room);
}

TEST(Sounds, EveryRecordSitsAtItsPositionBehindItsHeader) {
  // Position and stored length (header included) by effect, and the closing sample.
  const struct {
    const char* name;
    uint32_t pos, size;
  } table[] = {{"effect 3", 0x18158C, 2886},   {"effect 4", 0x18C203, 3786},
               {"effect 7", 0x18E66F, 3484},   {"effect 8", 0x175266, 4644},
               {"effect 9", 0x18D75F, 3856},   {"effect 10", 0x18F40B, 3484},
               {"effect 11", 0x18A0BB, 8520},  {"effect 12", 0x17F0B2, 9434},
               {"effect 13", 0x1820D2, 11984}, {"effect 14", 0x184FA2, 3922},
               {"effect 15", 0x187B90, 3442},  {"effect 16", 0x185EF4, 3572},
               {"effect 17", 0x17648A, 3716},  {"effect 18", 0x188902, 3789},
               {"effect 19", 0x186CE8, 3752},  {"effect 20", 0x18D0CD, 1682},
               {"effect 21", 0x1897CF, 2284},  {"closing sample", 0x17730E, 50 + 32114}};
  const std::vector<uint8_t>& f = File();
  const std::vector<SoundRecord>& records = SoundRecords();
  ASSERT_EQ(records.size(), std::size(table));
  for (const auto& want : table) {
    SCOPED_TRACE(want.name);
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const SoundRecord& r) { return r.name == want.name; });
    ASSERT_NE(it, records.end());
    EXPECT_EQ(it->pos, want.pos);
    ASSERT_EQ(it->data.size(), want.size - 50);
    EXPECT_TRUE(std::equal(it->data.begin(), it->data.end(), f.begin() + want.pos + 50));
    EXPECT_EQ(std::string(f.begin() + want.pos, f.begin() + want.pos + 5), "KVSND");
  }
}

TEST(Sounds, LoudWithoutClippingCentredAndSoftAtBothEnds) {
  for (const SoundRecord& r : SoundRecords()) {
    SCOPED_TRACE(r.name);
    const size_t heard = Heard(r);
    int peak = 0;
    double sum = 0;
    for (size_t i = 0; i < heard; ++i) {
      const int v = r.data[i] - 128;
      peak = std::max(peak, std::abs(v));
      sum += v;
    }
    EXPECT_GE(peak, 110 * r.level) << "near its intended peak";
    EXPECT_LT(peak, 127) << "with room before the edge: no byte at 0 or 255";
    EXPECT_LT(std::abs(sum / double(heard)), 0.5) << "no DC offset";
    // It starts at rest and rises, and it is back at rest before the game stops playing it,
    // so neither end clicks; past that the record holds silence.
    EXPECT_EQ(r.data[0], 128);
    for (size_t i = 1; i < 4; ++i) EXPECT_LE(std::abs(r.data[i] - 128), 16) << i;
    for (size_t i = heard - 4; i < r.data.size(); ++i) ASSERT_EQ(r.data[i], 128) << i;
  }
}

// What a small speaker gives of an effect in one turn: the level above 150 Hz (a
// fourth-order high-pass) over the turn's 4 092 bytes, in dB of full scale.
double LoudnessAbove150Hz(const SoundRecord& r) {
  struct Section {  // one second-order high-pass section
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Section(double q) {
      const double w = 2 * 3.14159265358979 * 150 / kSampleRate, c = std::cos(w);
      const double a = std::sin(w) / (2 * q), a0 = 1 + a;
      b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - a) / a0;
    }
    double Run(double x) {
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = x, y2 = y1, y1 = y;
      return y;
    }
  } low(0.5412), high(1.3066);  // Butterworth
  const size_t heard = Heard(r);
  double sum = 0;
  for (size_t i = 0; i < size_t(kTurnBytes); ++i) {
    const double v = i < heard ? (r.data[i] - 128) / 128.0 : 0.0;
    const double y = high.Run(low.Run(v));
    sum += y * y;
  }
  return 10 * std::log10(sum / kTurnBytes + 1e-12);
}

// The weapons and the blast lead the mix, the radar stays a ping beside them.
TEST(Sounds, WeaponsAndTheBlastAreTheLoudestAboveTheSpeakersBass) {
  std::vector<std::pair<double, std::string>> ranked;
  for (const SoundRecord& r : SoundRecords()) {
    if (r.name != "closing sample") ranked.emplace_back(LoudnessAbove150Hz(r), r.tag);
  }
  std::sort(ranked.rbegin(), ranked.rend());
  auto place = [&](const std::string& tag) {
    auto it = std::find_if(ranked.begin(), ranked.end(), [&](auto& e) { return e.second == tag; });
    return std::pair<size_t, double>(size_t(it - ranked.begin()) + 1, it->first);
  };
  for (size_t i = 0; i < ranked.size(); ++i) {
    std::printf("%2zu. %-12s %6.1f dB\n", i + 1, ranked[i].second.c_str(), ranked[i].first);
  }
  EXPECT_LE(place("explosion").first, 3u);
  EXPECT_LE(place("fire-shot").first, 6u);
  EXPECT_LE(place("filo-shot").first, 6u);
  EXPECT_LE(place("radar").second, place("explosion").second - 4);
}

const SoundRecord& Tagged(const std::string& tag) {
  const std::vector<SoundRecord>& records = SoundRecords();
  auto it = std::find_if(records.begin(), records.end(), [&](auto& r) { return r.tag == tag; });
  if (it == records.end()) throw std::runtime_error("no sound " + tag);
  return *it;
}

// Peak and RMS, in dB of full scale, of the heard bytes from `from` to `to` seconds.
std::pair<double, double> Levels(const SoundRecord& r, double from, double to) {
  const size_t a = size_t(from * kSampleRate), b = std::min(Heard(r), size_t(to * kSampleRate));
  double peak = 0, sum = 0;
  for (size_t i = a; i < b; ++i) {
    const double v = (r.data[i] - 128) / 128.0;
    peak = std::max(peak, std::abs(v)), sum += v * v;
  }
  return {20 * std::log10(peak + 1e-9), 10 * std::log10(sum / double(b - a) + 1e-12)};
}

// The weapons and the blast are pressed towards their peak (left alone, their crest factors
// are 19.7 dB for the low shell's gun, 15.5 for the mortar and 13.7 for the blast), and still
// strike first and fade: the loudest moment is the opening crack, the end is well under the
// start, and the blast's rumble fills its length.
TEST(Sounds, WeaponsAndTheBlastArePressedYetStillStrikeAndFade) {
  const struct {
    const char* tag;
    double crest, fall;  // at most crest dB of peak over RMS; at least fall dB down at the end
  } table[] = {{"filo-shot", 13, 8}, {"fire-shot", 9, 5}, {"explosion", 7, 3}};
  for (const auto& c : table) {
    SCOPED_TRACE(c.tag);
    const SoundRecord& r = Tagged(c.tag);
    const double heard = Heard(r) / kSampleRate;
    const auto [peak, rms] = Levels(r, 0, heard);
    std::printf("%-10s crest %4.1f dB\n", c.tag, peak - rms);
    EXPECT_LE(peak - rms, c.crest);
    EXPECT_GE(Levels(r, 0, 0.01).first, peak - 0.1) << "the crack is the loudest moment";
    const double early = Levels(r, 0.02, 0.12).second,
                 late = Levels(r, heard - 0.12, heard - 0.02).second;
    EXPECT_GE(early - late, c.fall) << "it dies away rather than roaring flat";
  }
  const SoundRecord& blast = Tagged("explosion");
  double total = 0, sofar = 0;
  for (size_t i = 0; i < Heard(blast); ++i) total += std::pow(blast.data[i] - 128, 2);
  size_t i = 0;
  while (sofar < 0.9 * total) sofar += std::pow(blast.data[i++] - 128, 2);
  EXPECT_GE(i / kSampleRate, 0.29) << "90 % of the blast's energy comes that late";
}

TEST(Sounds, ReviewWritesEveryRecordAsAWavAtTheGamesRate) {
  const std::filesystem::path dir =
      std::filesystem::path(KORVANTA_BINARY_DIR) / "test-scratch" / "sound-review";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  WriteSoundReview(dir.string());
  std::ifstream in(dir / "effect-12-explosion.wav", std::ios::binary);
  const std::vector<uint8_t> wav((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(wav.size(), 44u + 9434 - 50);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(wav[24] | wav[25] << 8, 10375);  // rate
  EXPECT_EQ(wav[22], 1);                     // mono
  EXPECT_EQ(wav[34], 8);                     // unsigned 8-bit
  EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), File().begin() + 0x17F0B2 + 50));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 18);
  std::filesystem::remove_all(dir);
}

}  // namespace
