// The music modules of the built data file, as the trackers' own players take them: each one
// keeps the rules both of them and the game's player need, loads in AdPlug's S3M player and in
// libopenmpt, sounds without clipping, and plays the notes of its score in both, apart from the
// quarter-semitone by which AdPlug's pitch table lies below equal temperament.
#include "tools/mkdata/music.h"

#include <adplug/adplug.h>
#include <adplug/nemuopl.h>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace mkdata;

namespace {

constexpr int kRate = 50000;  // a tick of the 50 Hz players is 1000 samples in both
constexpr int kTickSamples = kRate / 50;
constexpr int kMaxTicks = 50 * 75;  // enough of each piece to hear all its patterns

const std::vector<uint8_t>& DataFile() {
  static const std::vector<uint8_t> f = [] {
    std::ifstream in(std::string(KORVANTA_BINARY_DIR) + "/korvanta.dat", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return f;
}

// The module as the game's loader reads it: its whole region.
std::vector<uint8_t> Module(const MusicPlace& p) {
  const std::vector<uint8_t>& f = DataFile();
  if (f.size() < p.pos + p.size) return {};
  return std::vector<uint8_t>(f.begin() + p.pos, f.begin() + p.pos + p.size);
}

int U16(const std::vector<uint8_t>& m, size_t at) { return m[at] | (m[at + 1] << 8); }

// The module with the notes and volumes of every channel but `solo` taken out. Their commands
// stay: both trackers skip a muted channel's speed changes, breaks and jumps too.
std::vector<uint8_t> Solo(std::vector<uint8_t> m, int solo) {
  const int ordNum = U16(m, 0x20), insNum = U16(m, 0x22), patNum = U16(m, 0x24);
  for (int p = 0; p < patNum; ++p) {
    size_t at = static_cast<size_t>(U16(m, 0x60 + ordNum + 2 * (insNum + p))) * 16;
    std::vector<uint8_t> packed;
    size_t q = at + 2;
    for (int r = 0; r < 64; ++r) {
      for (int flag; (flag = m[q++]) != 0;) {
        size_t note = q, vol = q + (flag & 0x20 ? 2 : 0), cmd = vol + (flag & 0x40 ? 1 : 0);
        q = cmd + (flag & 0x80 ? 2 : 0);
        if ((flag & 0x1F) == solo) {
          packed.insert(packed.end(), m.begin() + static_cast<long>(note) - 1,
                        m.begin() + static_cast<long>(q));
        } else if (flag & 0x80) {
          packed.push_back(static_cast<uint8_t>((flag & 0x1F) | 0x80));
          packed.push_back(m[cmd]);
          packed.push_back(m[cmd + 1]);
        }
      }
      packed.push_back(0);
    }
    // Never longer than what it replaces.
    std::copy(packed.begin(), packed.end(), m.begin() + static_cast<long>(at) + 2);
    m[at] = static_cast<uint8_t>((packed.size() + 2) & 0xFF);
    m[at + 1] = static_cast<uint8_t>((packed.size() + 2) >> 8);
  }
  return m;
}

// AdPlug reads a file by name.
struct TempFile {
  std::string path;
  explicit TempFile(const std::vector<uint8_t>& bytes) {
    char name[] = "/tmp/korvanta-music-XXXXXX";
    int fd = mkstemp(name);
    path = name;
    if (fd >= 0) {
      ssize_t n = write(fd, bytes.data(), bytes.size());
      (void)n;
      close(fd);
    }
    std::rename(path.c_str(), (path + ".s3m").c_str());
    path += ".s3m";
  }
  ~TempFile() { std::remove(path.c_str()); }
};

// Mono samples of one pass through the module (at most `ticks` ticks), or empty when AdPlug
// does not take the file. The chip is Nuked, the emulator the game itself runs (AdPlug's
// faster DOSBox one measured several high lead notes most of a semitone sharp).
std::vector<int16_t> RenderAdplug(const std::vector<uint8_t>& m, int ticks,
                                  std::string* type = nullptr) {
  TempFile file(m);
  CNemuopl opl(kRate);
  std::unique_ptr<CPlayer> player(CAdPlug::factory(file.path, &opl));
  if (!player) return {};
  if (type) *type = player->gettype();
  EXPECT_NEAR(player->getrefresh(), 50.0, 1e-6);
  std::vector<int16_t> out;
  std::vector<int16_t> buf(2 * kTickSamples);
  for (int t = 0; t < ticks; ++t) {
    opl.update(buf.data(), kTickSamples);
    for (int i = 0; i < kTickSamples; ++i)
      out.push_back(static_cast<int16_t>((buf[2 * i] + buf[2 * i + 1]) / 2));
    if (!player->update()) break;
  }
  return out;
}

std::vector<int16_t> RenderOpenmpt(const std::vector<uint8_t>& m, int ticks,
                                   double* duration = nullptr) {
  openmpt_module* mod = openmpt_module_create_from_memory2(
      m.data(), m.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!mod) return {};
  if (duration) *duration = openmpt_module_get_duration_seconds(mod);
  std::vector<int16_t> out(static_cast<size_t>(ticks) * kTickSamples);
  size_t got = 0;
  while (got < out.size()) {
    size_t n = openmpt_module_read_mono(mod, kRate, std::min<size_t>(4096, out.size() - got),
                                        out.data() + got);
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  openmpt_module_destroy(mod);
  return out;
}

struct Level {
  double rms = 0;
  int peak = 0;
  long clipped = 0;
};
Level Measure(const std::vector<int16_t>& s) {
  Level l;
  double sum = 0;
  for (int16_t v : s) {
    sum += static_cast<double>(v) * v;
    l.peak = std::max(l.peak, std::abs(static_cast<int>(v)));
    l.clipped += v >= 32767 || v <= -32767;
  }
  l.rms = s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
  return l;
}

// The longest period the search below looks at for a note of `expect` hertz.
int LagMax(double expect) { return static_cast<int>(kRate / (expect / 2.2)) + 1; }

// The fundamental of x[from..to), searched within a bit more than an octave either side of
// `expect` (so a wrong octave shows), by the cumulative mean normalised difference; 0 when
// nothing periodic is there. The span holds at least three of the longest periods.
double Pitch(const std::vector<int16_t>& x, size_t from, size_t to, double expect) {
  int lagMin = std::max(2, static_cast<int>(kRate / (expect * 2.2)));
  int lagMax = LagMax(expect);
  to = std::min(to, x.size());
  if (to < from + 3 * static_cast<size_t>(lagMax)) return 0;
  size_t w = std::min<size_t>(std::max<size_t>(2048, 2 * lagMax), to - from - lagMax);
  std::vector<double> d(lagMax + 1, 0.0);
  for (int lag = 1; lag <= lagMax; ++lag) {
    double sum = 0;
    for (size_t j = 0; j < w; ++j) {
      double diff = static_cast<double>(x[from + j]) - x[from + j + lag];
      sum += diff * diff;
    }
    d[lag] = sum;
  }
  std::vector<double> cmnd(lagMax + 1, 1.0);
  double running = 0;
  for (int lag = 1; lag <= lagMax; ++lag) {
    running += d[lag];
    cmnd[lag] = running > 0 ? d[lag] * lag / running : 1.0;
  }
  int best = -1;
  for (int lag = lagMin; lag < lagMax; ++lag)
    if (cmnd[lag] < 0.2) {
      while (lag + 1 < lagMax && cmnd[lag + 1] < cmnd[lag]) ++lag;
      best = lag;
      break;
    }
  if (best < 0) {
    best = lagMin;
    for (int lag = lagMin; lag < lagMax; ++lag)
      if (cmnd[lag] < cmnd[best]) best = lag;
    if (cmnd[best] > 0.5) return 0;
  }
  // Refine over as many periods as the span holds: the best lag near K periods, divided by
  // K, is free of the sample grid and of the waveform's small asymmetries.
  const double period = best;
  const int k = std::clamp(static_cast<int>((to - from) / (2.5 * period)), 1, 16);
  const int centre = static_cast<int>(std::lround(k * period));
  const size_t w2 = to - from - centre - k - 2;
  auto diff = [&](int lag) {
    double sum = 0;
    for (size_t j = 0; j < w2; ++j) {
      double e = static_cast<double>(x[from + j]) - x[from + j + lag];
      sum += e * e;
    }
    return sum;
  };
  int at = centre;
  double atValue = diff(centre);
  for (int lag = centre - k; lag <= centre + k; ++lag) {
    double v = diff(lag);
    if (v < atValue) {
      atValue = v;
      at = lag;
    }
  }
  double a = diff(at - 1), b = atValue, c = diff(at + 1);
  double shift = (a - 2 * b + c) > 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
  return kRate * k / (at + shift);
}

double NoteHz(int note) {
  int n = (note >> 4) * 12 + (note & 15);
  return 440.0 * std::pow(2.0, (n - 57) / 12.0);
}

// A channel worth following by pitch: its notes are sustained tones, not noise or drums.
bool TonalChannel(const std::vector<uint8_t>& m, const ModuleWalk& w, int channel) {
  std::set<int> instruments;
  for (const PlayedRow& r : w.rows)
    if (r.cells[channel].note < 254) instruments.insert(r.cells[channel].instrument);
  if (instruments.empty()) return false;
  const int insNum = U16(m, 0x22), ordNum = U16(m, 0x20);
  for (int i : instruments) {
    if (i < 1 || i > insNum) return false;
    size_t at = static_cast<size_t>(U16(m, 0x60 + ordNum + 2 * (i - 1))) * 16;
    bool sustained = m[at + 0x11] & 0x20;
    int feedback = (m[at + 0x1A] >> 1) & 7;
    if (!sustained || feedback == 7) return false;
  }
  return true;
}

// Cents by which each measured note lies off its scored pitch.
struct Track {
  std::vector<double> cents;  // one per measured note, NAN where nothing was found
};
Track Follow(const std::vector<int16_t>& audio, const ModuleWalk& w, int channel, int ticks) {
  Track t;
  for (size_t i = 0; i < w.rows.size(); ++i) {
    const PlayedRow& r = w.rows[i];
    const Cell& c = r.cells[channel];
    if (c.note >= 254 || r.tick >= ticks) continue;
    // The note lasts until the channel's next note, volume or slide.
    int end = r.tick + r.ticks;
    bool slides = c.command >= 5 && c.command <= 12 && c.command != 8;
    for (size_t j = i + 1; j < w.rows.size(); ++j) {
      const Cell& n = w.rows[j].cells[channel];
      if (n.note != 255 || n.volume != 255 || (n.command >= 5 && n.command <= 12)) break;
      end = w.rows[j].tick + w.rows[j].ticks;
    }
    if (c.volume == 0 || slides || end - r.tick < 8) continue;
    end = std::min(end, r.tick + 30);
    // Too short to hold three periods of a low note: nothing to measure.
    if (static_cast<size_t>(end - 4 - r.tick) * kTickSamples <
        3 * static_cast<size_t>(LagMax(NoteHz(c.note))))
      continue;
    double hz = Pitch(audio, static_cast<size_t>(r.tick + 3) * kTickSamples,
                      static_cast<size_t>(end - 1) * kTickSamples, NoteHz(c.note));
    t.cents.push_back(hz > 0 ? 1200.0 * std::log2(hz / NoteHz(c.note)) : NAN);
  }
  return t;
}

class Piece : public testing::TestWithParam<int> {
 protected:
  const MusicPlace& place() const { return MusicPlaces()[GetParam()]; }
};

std::string PieceName(const testing::TestParamInfo<int>& info) {
  const MusicPlace& p = MusicPlaces()[info.param];
  return "group" + std::to_string(p.group) + "_" + std::to_string(p.piece);
}

TEST_P(Piece, KeepsTheRulesOfAllThreePlayers) {
  std::vector<uint8_t> m = Module(place());
  ASSERT_GE(m.size(), 0x60u) << "the data file is missing or short";
  EXPECT_EQ(m[0x1C], 0x1A);
  EXPECT_EQ(m[0x1D], 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[0x2C]), 4), "SCRM");
  EXPECT_EQ(U16(m, 0x2A), 2) << "OpenMPT loads only ffi 1 or 2";
  EXPECT_EQ(m[0x32], 125) << "the game's timer plays 50 ticks a second whatever the tempo";
  EXPECT_GE(m[0x31], 1);
  EXPECT_LE(m[0x31], 31) << "a row's plan holds 32 ticks";
  // The title: what the settings page shows, letters, digits and blanks, ended by a zero.
  std::string title(reinterpret_cast<const char*>(m.data()),
                    strnlen(reinterpret_cast<const char*>(m.data()), 28));
  EXPECT_GE(title.size(), 1u);
  EXPECT_LE(title.size(), 18u);
  for (char c : title) EXPECT_TRUE(std::isdigit(c) || (c >= 'A' && c <= 'Z') || c == ' ') << title;

  const int ordNum = U16(m, 0x20), insNum = U16(m, 0x22), patNum = U16(m, 0x24);
  EXPECT_EQ(ordNum % 2, 0);
  EXPECT_LE(ordNum, 100);
  EXPECT_GE(insNum, 1);
  EXPECT_LE(insNum, 99);
  EXPECT_LE(patNum, 30) << "the game's player loads 30 patterns";
  int channels = 0;
  for (int c = 0; c < 32; ++c) {
    if (m[0x40 + c] == 0xFF) continue;
    EXPECT_EQ(m[0x40 + c], 16 + c) << "channel " << c << " is not AdLib melody voice " << c;
    ++channels;
  }
  EXPECT_GE(channels, 1);
  EXPECT_LE(channels, 9);
  std::vector<int> orders(m.begin() + 0x60, m.begin() + 0x60 + ordNum);
  EXPECT_NE(std::find(orders.begin(), orders.end(), 255), orders.end()) << "no end marker";
  for (int o : orders) EXPECT_TRUE(o < patNum || o == 255) << o;

  size_t end = 0x60 + ordNum + 2 * (insNum + patNum);
  for (int i = 0; i < insNum; ++i) {
    size_t at = static_cast<size_t>(U16(m, 0x60 + ordNum + 2 * i)) * 16;
    ASSERT_LE(at + 80, m.size());
    end = std::max(end, at + 80);
    SCOPED_TRACE("instrument " + std::to_string(i + 1));
    EXPECT_EQ(m[at], 2);
    EXPECT_LE(m[at + 0x18], 3);
    EXPECT_LE(m[at + 0x19], 3);
    EXPECT_LE(m[at + 0x1C], 63);
    EXPECT_EQ(U16(m, at + 0x20), 8363);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[at + 0x4C]), 4), "SCRI");
  }
  for (int p = 0; p < patNum; ++p) {
    SCOPED_TRACE("pattern " + std::to_string(p));
    size_t at = static_cast<size_t>(U16(m, 0x60 + ordNum + 2 * (insNum + p))) * 16;
    ASSERT_LT(at + 2, m.size());
    size_t length = U16(m, at);
    ASSERT_LE(at + length, m.size());
    size_t q = at + 2;
    for (int r = 0; r < 64; ++r) {
      for (int flag; (flag = m[q++]) != 0;) {
        EXPECT_LT(flag & 0x1F, channels);
        if (flag & 0x20) {
          int note = m[q++], ins = m[q++];
          EXPECT_TRUE(note < 0x80 && (note & 15) < 12) << "note " << note;
          EXPECT_TRUE(ins >= 1 && ins <= insNum);
        }
        if (flag & 0x40) {
          EXPECT_LE(m[q++], 63);
        }
        if (flag & 0x80) {
          int cmd = m[q++], info = m[q++];
          EXPECT_NE(std::string("ABCDEFGHKLS").find(static_cast<char>('A' + cmd - 1)),
                    std::string::npos)
              << "command " << cmd;
          if (cmd != 3) {
            EXPECT_NE(info, 0) << "the game's player reuses the last info for 00";
          }
          if (cmd == 19) {
            EXPECT_EQ(info >> 4, 0xD);
          }
        }
      }
    }
    EXPECT_EQ(q - at, length);
    end = std::max(end, q);
  }
  // Nothing of the module lies beyond its region; the rest of the region is zero.
  EXPECT_LE(end, place().size);
  EXPECT_EQ(std::count(m.begin() + static_cast<long>((end + 15) / 16 * 16), m.end(), 0),
            static_cast<long>(m.size() - (end + 15) / 16 * 16));
}

TEST_P(Piece, SoundsInAdplugAndOpenmptWithoutClipping) {
  std::vector<uint8_t> m = Module(place());
  ASSERT_FALSE(m.empty());
  ModuleWalk w = WalkModule(m);
  int ticks = std::min(w.totalTicks, kMaxTicks);
  ASSERT_GT(ticks, 0);
  std::string type;
  std::vector<int16_t> ad = RenderAdplug(m, ticks, &type);
  ASSERT_FALSE(ad.empty()) << "AdPlug does not take the module";
  EXPECT_NE(type.find("Scream Tracker 3"), std::string::npos) << type;
  double duration = 0;
  std::vector<int16_t> mpt = RenderOpenmpt(m, ticks, &duration);
  ASSERT_FALSE(mpt.empty()) << "libopenmpt does not take the module";
  // One pass of the orders lasts as long in both, and as the walk says.
  EXPECT_NEAR(duration, w.totalTicks / 50.0, 0.1);
  for (const auto& [name, audio] : {std::pair{"AdPlug", &ad}, std::pair{"OpenMPT", &mpt}}) {
    SCOPED_TRACE(name);
    // AdPlug ends the song as the jump back is read, without that last row.
    EXPECT_GE(audio->size(), static_cast<size_t>(ticks - 32) * kTickSamples);
    Level l = Measure(*audio);
    EXPECT_GT(l.rms, 700.0);  // about -33 dBFS or louder (the pieces leave room for effects)
    EXPECT_EQ(l.clipped, 0);
    EXPECT_LT(l.peak, 30000);
    // Loud all through: no second of the piece is silent.
    for (size_t s = 0; s + kRate <= audio->size(); s += kRate) {
      std::vector<int16_t> second(audio->begin() + s, audio->begin() + s + kRate);
      EXPECT_GT(Measure(second).rms, 100.0) << "second " << s / kRate;
    }
  }
}

TEST_P(Piece, PlaysTheSameNotesInAdplugAndOpenmpt) {
  std::vector<uint8_t> m = Module(place());
  ASSERT_FALSE(m.empty());
  ModuleWalk w = WalkModule(m);
  int ticks = std::min(w.totalTicks, kMaxTicks);
  int followed = 0;
  for (int ch = 0; ch < 9; ++ch) {
    if (m[0x40 + ch] == 0xFF || !TonalChannel(m, w, ch)) continue;
    SCOPED_TRACE("channel " + std::to_string(ch));
    ++followed;
    std::vector<uint8_t> solo = Solo(m, ch);
    Track ad = Follow(RenderAdplug(solo, ticks), w, ch, ticks);
    Track mpt = Follow(RenderOpenmpt(solo, ticks), w, ch, ticks);
    ASSERT_EQ(ad.cents.size(), mpt.cents.size());
    if (ad.cents.empty()) continue;
    // OpenMPT plays equal temperament; AdPlug's table lies 10 to 25 cents below it.
    int adOk = 0, mptOk = 0;
    std::vector<double> offsets;
    for (size_t i = 0; i < ad.cents.size(); ++i) {
      adOk += ad.cents[i] > -50 && ad.cents[i] < 25;
      mptOk += std::fabs(mpt.cents[i]) < 35;
      if (!std::isnan(ad.cents[i]) && !std::isnan(mpt.cents[i]))
        offsets.push_back(ad.cents[i] - mpt.cents[i]);
    }
    size_t n = ad.cents.size();
    EXPECT_GE(n, 4u) << "too few notes long enough to measure";
    EXPECT_GE(adOk, 0.9 * n) << adOk << " of " << n << " notes in tune in AdPlug";
    EXPECT_GE(mptOk, 0.9 * n) << mptOk << " of " << n << " notes in tune in OpenMPT";
    ASSERT_FALSE(offsets.empty());
    std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
    double median = offsets[offsets.size() / 2];
    EXPECT_GT(median, -30.0);
    EXPECT_LT(median, -5.0);
  }
  EXPECT_GE(followed, 1) << "no channel of sustained tones to follow";
}

// What a command prints, and its exit status.
int RunCommand(const std::string& command, std::string& out) {
  out.clear();
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game's own player, through its register log: every note of one pass is keyed on at the
// tick the walk gives it, on its channel, with the block and frequency number of its note.
TEST_P(Piece, TheGamesPlayerKeysEveryNoteOnItsTick) {
  const std::string exe = std::string(KORVANTA_BINARY_DIR) + "/korvanta";
  std::string out;
  RunCommand(exe + " --help", out);
  if (out.find("music-log") == std::string::npos) GTEST_SKIP() << "korvanta has no music-log";
  std::vector<uint8_t> m = Module(place());
  ASSERT_FALSE(m.empty());
  ModuleWalk w = WalkModule(m);
  // Planned at the end of the tick before, sent by the row's first MusicTick; a glide
  // (G, L) goes on without a new key-on.
  std::set<std::tuple<int, int, int, int>> expected;
  static const double kHz[12] = {32.703, 34.648, 36.708, 38.890, 41.203, 43.653,
                                 46.249, 48.999, 51.913, 55.000, 58.270, 61.735};
  for (const PlayedRow& r : w.rows)
    for (int c = 0; c < 9; ++c) {
      const Cell& cell = r.cells[c];
      if (cell.note >= 254 || cell.command == 7 || cell.command == 12) continue;
      int f = static_cast<int>(std::lround(kHz[cell.note & 15] * 524288.0 / 49716.0));
      expected.insert({r.tick + 1, c, cell.note >> 4, f});
    }
  TempFile file(m);
  ASSERT_EQ(
      RunCommand(exe + " music-log " + file.path + " --ticks " + std::to_string(w.totalTicks), out),
      0);
  std::set<std::tuple<int, int, int, int>> played;
  int low[9] = {}, offTick[9];
  std::fill(std::begin(offTick), std::end(offTick), -1);
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    int tick = 0;
    unsigned reg = 0, val = 0;
    if (std::sscanf(line.c_str(), "%d %x %x", &tick, &reg, &val) != 3) continue;
    if (reg >= 0xA0 && reg <= 0xA8) low[reg - 0xA0] = static_cast<int>(val);
    if (reg >= 0xB0 && reg <= 0xB8) {
      int c = static_cast<int>(reg - 0xB0);
      if (val == 0)
        offTick[c] = tick;
      else if (offTick[c] == tick && (val & 0x20))
        played.insert(
            {tick, c, static_cast<int>(val >> 2) & 7, static_cast<int>(((val & 3) << 8) | low[c])});
    }
  }
  std::vector<std::tuple<int, int, int, int>> missing, extra;
  std::set_difference(expected.begin(), expected.end(), played.begin(), played.end(),
                      std::back_inserter(missing));
  std::set_difference(played.begin(), played.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  EXPECT_GT(expected.size(), 100u);
  EXPECT_TRUE(missing.empty()) << missing.size() << " notes not keyed on, first at tick "
                               << std::get<0>(missing[0]) << " channel " << std::get<1>(missing[0]);
  EXPECT_TRUE(extra.empty()) << extra.size() << " key-ons the score has not, first at tick "
                             << std::get<0>(extra[0]) << " channel " << std::get<1>(extra[0]);
}

INSTANTIATE_TEST_SUITE_P(EveryModule, Piece, testing::Range(0, 13), PieceName);

// Every piece has its own voice: no two pieces share more than a third of their patches
// (the twelve chip bytes of an instrument), and no patch serves more than two pieces.
TEST(MusicVoices, EachPieceHasItsOwnPatches) {
  std::vector<std::set<std::vector<uint8_t>>> patches;
  std::map<std::vector<uint8_t>, int> uses;
  for (const MusicPlace& p : MusicPlaces()) {
    const std::vector<uint8_t> m = Module(p);
    ASSERT_FALSE(m.empty());
    const int ordNum = U16(m, 0x20), insNum = U16(m, 0x22);
    std::set<std::vector<uint8_t>> own;
    for (int i = 0; i < insNum; ++i) {
      const size_t at = static_cast<size_t>(U16(m, 0x60 + ordNum + 2 * i)) * 16;
      own.insert(std::vector<uint8_t>(m.begin() + at + 0x10, m.begin() + at + 0x1C));
    }
    for (const auto& patch : own) ++uses[patch];
    patches.push_back(own);
  }
  for (size_t a = 0; a < patches.size(); ++a)
    for (size_t b = a + 1; b < patches.size(); ++b) {
      std::vector<std::vector<uint8_t>> shared;
      std::set_intersection(patches[a].begin(), patches[a].end(), patches[b].begin(),
                            patches[b].end(), std::back_inserter(shared));
      EXPECT_LE(3 * shared.size(), std::min(patches[a].size(), patches[b].size()))
          << "pieces " << a << " and " << b << " share " << shared.size() << " patches";
    }
  for (const auto& [patch, count] : uses) EXPECT_LE(count, 2);
}

// The walk the tests and the listening notes stand on: markers, jumps and breaks.
TEST(ModuleWalk, FollowsMarkersJumpsBreaksAndSpeed) {
  // Orders 0, marker, 1, end. Pattern 0 turns to speed 8 at row 2 and breaks after row 5.
  std::vector<uint8_t> m(0x60, 0);
  m[0x20] = 6;
  m[0x24] = 2;
  m[0x31] = 4;
  for (int o : {0, 254, 1, 255, 255, 255}) m.push_back(static_cast<uint8_t>(o));
  m.resize(0x60 + 6 + 4, 0);
  while (m.size() % 16) m.push_back(0);
  int patterns = 0;
  auto pattern = [&](const std::vector<std::vector<uint8_t>>& rows) {
    m[0x60 + 6 + 2 * patterns++] = static_cast<uint8_t>(m.size() / 16);
    m.push_back(0);
    m.push_back(0);
    for (const std::vector<uint8_t>& r : rows) {
      m.insert(m.end(), r.begin(), r.end());
      m.push_back(0);
    }
    while (m.size() % 16) m.push_back(0);
  };
  std::vector<std::vector<uint8_t>> p0(64), p1(64);
  p0[2] = {0x81, 1, 8};  // A08 on channel 1: speed 8 from row 2
  p0[5] = {0x80, 3, 0};  // C00: next order after row 5
  p1[3] = {0x20, 0x41, 1};
  pattern(p0);
  pattern(p1);
  ModuleWalk w = WalkModule(m);
  ASSERT_EQ(w.rows.size(), 6u + 64u);
  EXPECT_EQ(w.rows[2].tick, 8);
  EXPECT_EQ(w.rows[2].ticks, 8);
  EXPECT_EQ(w.rows[6].order, 2);  // the marker is skipped
  EXPECT_EQ(w.rows[6].tick, 8 + 4 * 8);
  EXPECT_EQ(w.rows[9].cells[0].note, 0x41);
  EXPECT_EQ(w.loopTick, 0);  // the end marker: the pass ends, the game starts again at 0
  EXPECT_EQ(w.totalTicks, 8 + 4 * 8 + 64 * 8);
}

}  // namespace
