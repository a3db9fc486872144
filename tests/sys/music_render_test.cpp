// Modules played for the ear-free measure: our player on the emulated chip, AdPlug's S3M
// player and libopenmpt each render them; each rendering must sound without clipping, and
// all three must play the same notes.
// The fixture modules always; the modules of the built data file once it holds them.
#include <adplug/adplug.h>
#include <adplug/nemuopl.h>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "sys/music.h"
#include "sys/timer.h"
#include "tests/common/s3m_builder.h"

namespace {

using testing_common::S3mModule;

constexpr int kRate = pc::kAudioRate;
constexpr double kSeconds = 12;

struct Level {
  int peak = 0;
  size_t clipped = 0;  // samples at full scale
  double rms = 0;
};

Level Measure(const std::vector<int16_t>& samples) {
  Level l;
  double sum = 0;
  for (int16_t s : samples) {
    const int a = std::abs(int(s));
    l.peak = std::max(l.peak, a);
    if (a >= 32767) ++l.clipped;
    sum += double(s) * s;
  }
  l.rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
  return l;
}

// Our player on the machine's chip, driven by the timer's 50 Hz work.
std::vector<int16_t> RenderOurs(const std::vector<uint8_t>& module) {
  pc::Machine machine;
  pc::SetTheMachine(&machine);
  std::vector<int16_t> out;
  machine.SetAudioSink([&out](const int16_t* frames, size_t count) {
    out.insert(out.end(), frames, frames + 2 * count);
  });
  InitMusicPlayer();
  StartMusicFromMemory(module.data(), module.size());
  // One 50 Hz period of the timer in tick mode, in input cycles.
  constexpr uint64_t kTickCycles = 0x5D34;
  for (int t = 0; t < int(kSeconds * 50); ++t) {
    MusicTimerWork();
    machine.AdvanceTo(machine.Now() + kTickCycles);
  }
  StopMusic();
  pc::SetTheMachine(nullptr);
  return out;
}

class TempFile {
 public:
  explicit TempFile(const std::vector<uint8_t>& bytes) {
    path_ =
        std::filesystem::temp_directory_path() /
        ("korvanta-render-" + std::to_string(getpid()) + "-" + std::to_string(counter_++) + ".s3m");
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ~TempFile() { std::filesystem::remove(path_); }
  std::string Path() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// AdPlug's own S3M player on the Nuked chip, as adplay drives it.
bool RenderAdPlug(const std::vector<uint8_t>& module, std::vector<int16_t>& out) {
  TempFile file(module);
  CNemuopl opl(kRate);
  CPlayer* player = CAdPlug::factory(file.Path(), &opl);
  if (!player) return false;
  const size_t total = size_t(kSeconds * kRate);
  std::vector<short> buffer;
  size_t done = 0;
  while (done < total) {
    const size_t frames =
        std::min(total - done, std::max<size_t>(1, size_t(kRate / player->getrefresh())));
    buffer.assign(2 * frames, 0);
    opl.update(buffer.data(), int(frames));
    out.insert(out.end(), buffer.begin(), buffer.end());
    done += frames;
    player->update();  // the song loops on; its end changes nothing here
  }
  delete player;
  return true;
}

bool RenderOpenMpt(const std::vector<uint8_t>& module, std::vector<int16_t>& out) {
  int error = 0;
  openmpt_module* mod = openmpt_module_create_from_memory2(
      module.data(), module.size(), nullptr, nullptr, nullptr, nullptr, &error, nullptr, nullptr);
  if (!mod) return false;
  openmpt_module_set_repeat_count(mod, -1);
  const size_t total = size_t(kSeconds * kRate);
  std::vector<int16_t> buffer(2 * 4096);
  while (out.size() < 2 * total) {
    const size_t n = openmpt_module_read_interleaved_stereo(mod, kRate, 4096, buffer.data());
    if (n == 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(2 * n));
  }
  openmpt_module_destroy(mod);
  return true;
}

// Pitch classes of the sound, frame by frame: the energy at every note from C-2 to B-6,
// folded into twelve classes. Timbre and loudness differ between the players; the notes do
// not. The quarter-semitone offset of AdPlug's pitch stays inside a class.
using Chroma = std::array<double, 12>;
std::vector<Chroma> ChromaTrack(const std::vector<int16_t>& stereo) {
  constexpr size_t kFrame = 4096;
  static const std::vector<double> window = [] {
    std::vector<double> w(kFrame);
    for (size_t i = 0; i < kFrame; ++i) w[i] = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / kFrame);
    return w;
  }();
  std::vector<Chroma> track;
  for (size_t at = 0; at + kFrame <= stereo.size() / 2; at += kFrame) {
    Chroma chroma{};
    for (int note = 24; note < 84; ++note) {
      // Goertzel at the note's frequency (C-4 = note 48 = 261.63 Hz).
      const double hz = 261.626 * std::pow(2.0, (note - 48) / 12.0);
      const double w = 2 * std::cos(2 * M_PI * hz / kRate);
      double s1 = 0, s2 = 0;
      for (size_t i = 0; i < kFrame; ++i) {
        const double s0 = window[i] * stereo[2 * (at + i)] + w * s1 - s2;
        s2 = s1;
        s1 = s0;
      }
      chroma[note % 12] += s1 * s1 + s2 * s2 - w * s1 * s2;
    }
    track.push_back(chroma);
  }
  return track;
}

// Mean likeness of two chroma tracks over the frames where both sound.
double ChromaLikeness(const std::vector<Chroma>& a, const std::vector<Chroma>& b) {
  double sum = 0;
  int frames = 0;
  for (size_t f = 0; f < std::min(a.size(), b.size()); ++f) {
    double ab = 0, aa = 0, bb = 0;
    for (int k = 0; k < 12; ++k) {
      ab += std::sqrt(a[f][k]) * std::sqrt(b[f][k]);
      aa += a[f][k];
      bb += b[f][k];
    }
    if (aa <= 0 || bb <= 0) continue;
    sum += ab / std::sqrt(aa * bb);
    ++frames;
  }
  return frames ? sum / frames : 0;
}

void ExpectSounds(const std::vector<uint8_t>& module, const std::string& name) {
  struct Rendering {
    const char* player;
    std::vector<int16_t> samples;
    bool loaded;
  };
  std::vector<Rendering> renderings(3);
  renderings[0] = {"ours", RenderOurs(module), true};
  renderings[1].player = "AdPlug";
  renderings[1].loaded = RenderAdPlug(module, renderings[1].samples);
  renderings[2].player = "libopenmpt";
  renderings[2].loaded = RenderOpenMpt(module, renderings[2].samples);
  for (const Rendering& r : renderings) {
    ASSERT_TRUE(r.loaded) << name << ": " << r.player << " does not load it";
    const Level l = Measure(r.samples);
    EXPECT_GE(r.samples.size(), size_t(2 * (kSeconds - 1) * kRate)) << name << " " << r.player;
    // Audible: a peak above -30 dBFS and a body of sound, not a click.
    EXPECT_GT(l.peak, 1000) << name << " " << r.player;
    EXPECT_GT(l.rms, 100) << name << " " << r.player;
    EXPECT_EQ(l.clipped, 0u) << name << " " << r.player << " clips";
  }
  // The same notes in all three, frame by frame.
  const std::vector<Chroma> ours = ChromaTrack(renderings[0].samples);
  for (int k = 1; k < 3; ++k) {
    const double likeness = ChromaLikeness(ours, ChromaTrack(renderings[k].samples));
    // A semitone's transposition of a tune scores about 0.67; AdPlug's own slides and its
    // lower pitch cost it a little.
    EXPECT_GT(likeness, k == 1 ? 0.75 : 0.8)
        << name << ": the notes of " << renderings[k].player << " differ";
  }
}

TEST(MusicRender, FixtureModulesSoundInOurPlayerAdPlugAndOpenMpt) {
  ExpectSounds(testing_common::SmallTune().Build(), "small tune");
  // Nine voices at once at full volume: the loudest a module can be.
  S3mModule chord;
  chord.speed = 3;
  chord.patterns = {{}};
  for (int c = 0; c < 9; ++c) {
    chord.patterns[0].push_back({0, c, testing_common::Note(2 + c / 3, (c * 4) % 12), 1, 64});
  }
  ExpectSounds(chord.Build(), "nine-voice chord");
}

// The pitch of a clean tone between two moments, from its rising zero crossings.
double PitchHz(const std::vector<int16_t>& stereo, double from, double to) {
  const size_t first = size_t(from * kRate), last = std::min(size_t(to * kRate), stereo.size() / 2);
  double start = -1, end = -1;
  int cycles = -1;
  for (size_t i = first + 1; i < last; ++i) {
    const double a = stereo[2 * (i - 1)], b = stereo[2 * i];
    if (a < 0 && b >= 0) {
      const double at = double(i - 1) + a / (a - b);
      if (start < 0) start = at;
      end = at;
      ++cycles;
    }
  }
  return cycles > 0 ? cycles * kRate / (end - start) : 0;
}

TEST(MusicRender, AMelodySoundsAtTheSameNotesInAllThreePlayers) {
  // One sine voice (the modulator silent), a note a row over six octaves; C-4 is 261.63 Hz.
  const int notes[] = {0x20, 0x37, 0x44, 0x49, 0x5B, 0x62, 0x36, 0x41, 0x4B, 0x57, 0x30, 0x65};
  S3mModule m;
  m.speed = 16;
  m.instruments[0].opl = {0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0, 0, 0x00};
  m.patterns = {{}};
  for (int k = 0; k < 12; ++k) m.patterns[0].push_back({k, 0, notes[k], 1, 48});
  const std::vector<uint8_t> module = m.Build();
  std::vector<int16_t> adplug, openmpt;
  const std::vector<int16_t> ours = RenderOurs(module);
  ASSERT_TRUE(RenderAdPlug(module, adplug));
  ASSERT_TRUE(RenderOpenMpt(module, openmpt));
  const double rowSeconds = 16 / 50.0;
  for (int k = 0; k < 12; ++k) {
    const double expected = (notes[k] >> 4) * 12 + (notes[k] & 15);
    auto semitone = [&](const std::vector<int16_t>& r) {
      const double hz = PitchHz(r, k * rowSeconds + 0.08, (k + 1) * rowSeconds - 0.02);
      return 48 + 12 * std::log2(hz / 261.626);
    };
    // Ours and OpenMPT share the equal-tempered pitch; AdPlug's table sits a quarter
    // semitone lower.
    EXPECT_NEAR(semitone(ours), expected, 0.1) << "note " << k;
    EXPECT_NEAR(semitone(openmpt), expected, 0.15) << "note " << k;
    EXPECT_NEAR(semitone(adplug), expected - 0.25, 0.2) << "note " << k;
  }
}

TEST(MusicRender, DataFileModulesSoundInOurPlayerAdPlugAndOpenMpt) {
  std::ifstream in(std::string(KORVANTA_BINARY_DIR) + "/korvanta.dat", std::ios::binary);
  if (!in) GTEST_SKIP() << "no data file built";
  const std::vector<uint8_t> data(std::istreambuf_iterator<char>(in), {});
  FillMusicTable();
  int checked = 0;
  for (int g = 0; g < kMusicGroupCount; ++g) {
    for (int k = 0; k < musicState.musicTable[g].count; ++k) {
      const uint32_t at = musicState.musicTable[g].pieces[k].position;
      if (at + 0x60 > data.size()) continue;
      std::vector<uint8_t> module(data.begin() + at,
                                  data.begin() + std::min<size_t>(data.size(), at + 40000));
      // A region still waiting for its piece is all zeros.
      if (std::string(module.begin() + 0x2C, module.begin() + 0x30) != "SCRM") continue;
      ExpectSounds(module, "group " + std::to_string(g + 1) + " piece " + std::to_string(k + 1));
      ++checked;
    }
  }
  if (checked == 0) GTEST_SKIP() << "the data file holds no modules yet";
}

}  // namespace
