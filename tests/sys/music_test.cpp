// The FM music player: order list and jumps, info memory, note-off and delay, volumes, the
// slides, the fade-out, group rotation, loading from the data file, and modules beyond the
// player's limits.
#include "sys/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "pc/machine.h"
#include "sys/sound.h"
#include "sys/timer.h"
#include "tests/common/halt_code.h"
#include "tests/common/s3m_builder.h"
#include "tests/common/scratch_machine.h"

namespace {

using testing_common::kNone;
using testing_common::Note;
using testing_common::S3mCell;
using testing_common::S3mInstrument;
using testing_common::S3mModule;

// F-numbers of C..B at the player's pitch table.
constexpr int kF[12] = {345, 365, 387, 410, 435, 460, 488, 517, 547, 580, 614, 651};

enum Cmd { A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, G = 7, H = 8, K = 11, L = 12, R = 18, S = 19 };

struct Write {
  uint32_t tick;
  uint8_t reg, value;
};
std::vector<Write> writes;
uint32_t currentTick = 0;
void Record(uint8_t reg, uint8_t value) { writes.push_back({currentTick, reg, value}); }

class MusicTest : public testing::Test {
 protected:
  void SetUp() override {
    pc::SetTheMachine(&machine_);
    InitMusicPlayer();
    writes.clear();
    currentTick = 0;
    musicState.musicWriteTap = Record;
  }
  void TearDown() override {
    musicState.musicWriteTap = nullptr;
    musicState.musicPlaying = false;
    pc::SetTheMachine(nullptr);
  }

  void Start(const S3mModule& module) {
    const std::vector<uint8_t> bytes = module.Build();
    StartMusicFromMemory(bytes.data(), bytes.size());
  }
  // Runs the timer's music work for ticks 1..n after the last one run.
  void Run(int n) {
    for (int k = 0; k < n; ++k) {
      ++currentTick;
      MusicTimerWork();
    }
  }

  // The value written to `reg` at `tick` (the last such write), or -1.
  static int At(uint32_t tick, int reg) {
    int value = -1;
    for (const Write& w : writes) {
      if (w.tick == tick && w.reg == reg) value = w.value;
    }
    return value;
  }
  // The voice's F-number as written at `tick`, or -1 when its pitch was not sent then.
  static int FNumber(uint32_t tick, int channel) {
    const int lo = At(tick, 0xA0 + channel), hi = At(tick, 0xB0 + channel);
    return lo < 0 || hi < 0 ? -1 : (hi & 3) << 8 | lo;
  }
  static bool Retriggered(uint32_t tick, int channel) {
    for (const Write& w : writes) {
      if (w.tick == tick && w.reg == 0xB0 + channel && !(w.value & 0x20)) return true;
    }
    return false;
  }
  // Carrier total level of the channel written at `tick`, or -1.
  static int CarrierLevel(uint32_t tick, int channel) {
    static constexpr int kCarrier[9] = {3, 4, 5, 0xB, 0xC, 0xD, 0x13, 0x14, 0x15};
    return At(tick, 0x40 + kCarrier[channel]);
  }
  static bool AnyWrite(uint32_t tick, int channel) {
    for (const Write& w : writes) {
      if (w.tick == tick && (w.reg == 0xA0 + channel || w.reg == 0xB0 + channel)) return true;
    }
    return false;
  }

  pc::Machine machine_;
};

S3mCell NoteCell(int row, int channel, int note, int volume = kNone, int command = kNone,
                 int info = 0) {
  return {row, channel, note, 1, volume, command, info};
}
S3mCell CommandCell(int row, int channel, int command, int info) {
  return {row, channel, kNone, 0, kNone, command, info};
}

// --- order list and jumps ---

TEST_F(MusicTest, OrderListSkipsMarkersAndWrapsAtItsEnd) {
  S3mModule m;
  m.speed = 1;
  m.orders = {0, 254, 1, 255};
  m.patterns = {{NoteCell(0, 0, Note(4, 0))}, {NoteCell(0, 0, Note(4, 4))}};
  Start(m);
  EXPECT_EQ(musicState.lastOrder, 0);
  Run(64 * 3);
  // One tick a row: rows 0 of the three passes are ticks 1, 65 and 129.
  EXPECT_EQ(FNumber(1, 0), kF[0]);
  EXPECT_EQ(FNumber(65, 0), kF[4]);
  EXPECT_EQ(FNumber(129, 0), kF[0]);
  EXPECT_EQ(musicState.orderPos, 2);  // and past the marker once more
}

TEST_F(MusicTest, LastOrderIsTheEntryBeforeTheFirstMarkerOrEnd) {
  struct Case {
    std::vector<uint8_t> orders;
    int lastOrder;
  };
  const Case cases[] = {{{0, 254, 1, 255}, 0}, {{0, 1, 2, 255}, 2}, {{255, 0}, -1}, {{0, 0, 0}, 2}};
  for (const Case& c : cases) {
    S3mModule m;
    m.orders = c.orders;
    Start(m);
    EXPECT_EQ(musicState.lastOrder, c.lastOrder) << int(c.orders.size()) << " orders";
  }
}

TEST_F(MusicTest, PatternBreakAndOrderJumpMoveAfterTheirRowHasPlayed) {
  struct Case {
    const char* name;
    S3mCell jump;
    uint32_t jumpTick;    // the tick that plays the jump's row
    int expectedPattern;  // its row 0 plays on the next tick
  };
  const Case cases[] = {
      {"C in row 10", CommandCell(10, 1, C, 0x20), 11, 1},
      {"B to order 3", CommandCell(0, 1, B, 3), 1, 3},
      {"B past the list's end wraps to order 0", CommandCell(5, 1, B, 9), 6, 0},
  };
  for (const Case& c : cases) {
    writes.clear();
    currentTick = 0;
    S3mModule m;
    m.speed = 1;
    m.orders = {0, 1, 2, 3, 255};
    m.patterns.assign(4, {});
    for (int p = 0; p < 4; ++p) m.patterns[p].push_back(NoteCell(0, 0, Note(4, p)));
    // A note after the jump that must never sound.
    m.patterns[0].push_back(NoteCell(c.jump.row + 1, 0, Note(4, 11)));
    m.patterns[0].push_back(c.jump);
    Start(m);
    Run(int(c.jumpTick) + 1);
    EXPECT_EQ(FNumber(c.jumpTick + 1, 0), kF[c.expectedPattern]) << c.name;
    for (uint32_t t = 1; t <= c.jumpTick + 1; ++t) EXPECT_NE(FNumber(t, 0), kF[11]) << c.name;
    EXPECT_EQ(musicState.rowPos, 1) << c.name;
  }
}

// --- row planning ---

TEST_F(MusicTest, ZeroInfoRepeatsTheChannelsLastInfoWithoutChangingThePattern) {
  // Pattern 0 row 0 slides with info 0: first after pattern 1 set 04, then after pattern 2
  // set 08. Had the first visit written 04 into the cell, the second would slide by 4 too.
  S3mModule m;
  m.speed = 3;
  m.orders = {1, 0, 2, 0, 255};
  m.patterns = {{CommandCell(0, 0, D, 0), CommandCell(0, 1, C, 0)},
                {NoteCell(0, 0, Note(4, 0), 60, D, 0x04), CommandCell(0, 1, C, 0)},
                {NoteCell(0, 0, Note(4, 0), 60, D, 0x08), CommandCell(0, 1, C, 0)}};
  m.instruments[0].opl[3] = 0;  // carrier level 0: the level written is 63 - volume * 63 / 64
  Start(m);
  Run(12);
  auto volumeAt = [this](uint32_t t) { return CarrierLevel(t, 0); };
  // Each row: tick 1 the start volume, ticks 2 and 3 slid.
  const int slideBy4[] = {63 - 48 * 63 / 64, 63 - 44 * 63 / 64};
  const int slideBy8[] = {63 - 36 * 63 / 64, 63 - 28 * 63 / 64};
  EXPECT_EQ(volumeAt(5), slideBy4[0]);
  EXPECT_EQ(volumeAt(6), slideBy4[1]);
  EXPECT_EQ(volumeAt(11), slideBy8[0]);
  EXPECT_EQ(volumeAt(12), slideBy8[1]);
}

TEST_F(MusicTest, NoteOffLeavesTheVoiceSoundingUntilTheNextNote) {
  S3mModule m;
  m.speed = 2;
  m.patterns = {{NoteCell(0, 0, Note(4, 0)), NoteCell(1, 0, 254), NoteCell(3, 0, Note(4, 2))}};
  Start(m);
  Run(8);
  EXPECT_TRUE(Retriggered(1, 0));
  for (uint32_t t = 2; t <= 6; ++t) EXPECT_FALSE(AnyWrite(t, 0)) << "tick " << t;
  EXPECT_TRUE(Retriggered(7, 0));
  EXPECT_EQ(FNumber(7, 0), kF[2]);
}

TEST_F(MusicTest, NoteDelayHoldsTheNoteForItsTicks) {
  S3mModule m;
  m.speed = 6;
  m.patterns = {{NoteCell(0, 0, Note(4, 5), kNone, S, 0xD3)}};
  Start(m);
  Run(6);
  for (uint32_t t = 1; t <= 6; ++t) EXPECT_EQ(AnyWrite(t, 0), t == 4) << "tick " << t;
  EXPECT_EQ(FNumber(4, 0), kF[5]);
}

TEST_F(MusicTest, SpeedChangeActsOnTheChannelsAfterItAndOnTheRowLength) {
  // Channel 0 is planned at speed 3, channel 2 after the A of channel 1 at speed 5.
  S3mModule m;
  m.speed = 3;
  m.patterns = {{NoteCell(0, 0, Note(4, 0), 40, D, 0x01), CommandCell(0, 1, A, 5),
                 NoteCell(0, 2, Note(4, 0), 40, D, 0x01), NoteCell(1, 3, Note(4, 7))}};
  Start(m);
  Run(6);
  EXPECT_EQ(musicState.speed, 5);
  for (uint32_t t = 2; t <= 5; ++t) {
    EXPECT_EQ(CarrierLevel(t, 0) >= 0, t <= 3) << "tick " << t;
    EXPECT_GE(CarrierLevel(t, 2), 0) << "tick " << t;
  }
  EXPECT_EQ(FNumber(6, 3), kF[7]);  // the next row starts after five ticks
}

TEST_F(MusicTest, VolumesScaleEachOperatorsOwnTotalLevel) {
  struct Case {
    int volume, workVolume;
    uint8_t connection;
    int modulator, carrier;  // registers 40h+mod, 40h+car
  };
  // Modulator KSL 1 and level 10, carrier KSL 2 and level 12.
  const Case cases[] = {
      {64, 100, 1, 0x4A, 0x8C},  // full: each operator's own level
      {0, 100, 1, 0x7F, 0xBF},   // silent: level 63, key scaling kept
      {64, 100, 0, 0x4A, 0x8C},
      {0, 100, 0, 0x4A, 0xBF},  // frequency modulation: the modulator is left alone
      {64, 50, 1, 0x40 | (63 - 32 * 53 / 64), 0x80 | (63 - 32 * 51 / 64)},
      {32, 100, 1, 0x40 | (63 - 32 * 53 / 64), 0x80 | (63 - 32 * 51 / 64)},
  };
  for (const Case& c : cases) {
    writes.clear();
    currentTick = 0;
    S3mModule m;
    m.instruments[0].opl[2] = 0x4A;
    m.instruments[0].opl[3] = 0x8C;
    m.instruments[0].opl[10] = c.connection;
    m.patterns = {{NoteCell(0, 0, Note(4, 0), c.volume)}};
    musicState.musicWorkVolume = uint8_t(c.workVolume);
    Start(m);
    Run(1);
    EXPECT_EQ(At(1, 0x40), c.modulator) << "volume " << c.volume << " work " << c.workVolume;
    EXPECT_EQ(At(1, 0x43), c.carrier) << "volume " << c.volume << " work " << c.workVolume;
  }
}

TEST_F(MusicTest, ANewNoteSendsTheWholeInstrumentInTheChipsOrder) {
  S3mModule m;
  m.instruments[0].opl = {0x21, 0x22, 0x4A, 0x8C, 0xF1, 0xF2, 0x53, 0x54, 2, 3, 0x0F};
  m.instruments[0].c4Speed = 16726;  // an octave up
  m.patterns = {{NoteCell(0, 4, Note(3, 9))}};
  Start(m);
  Run(1);
  const std::vector<std::pair<int, int>> expected = {
      {0x01, 0x20}, {0xBD, 0x00}, {0xB4, 0x00},         {0x29, 0x21},
      {0x49, 0x4A}, {0x69, 0xF1}, {0x89, 0x53},         {0xE9, 0x02},
      {0xC4, 0x0F}, {0x2C, 0x22}, {0x4C, 0x8C},         {0x6C, 0xF2},
      {0x8C, 0x54}, {0xEC, 0x03}, {0xA4, kF[9] & 0xFF}, {0xB4, 0x20 | (3 + 1) << 2 | kF[9] >> 8}};
  std::vector<std::pair<int, int>> got;
  for (const Write& w : writes) got.emplace_back(w.reg, w.value);
  EXPECT_EQ(got, expected);
}

// F-numbers a channel sends over the ticks of one row.
std::vector<int> Pitches(const std::vector<Write>& log, int channel, uint32_t from, uint32_t to) {
  std::vector<int> out;
  for (uint32_t t = from; t <= to; ++t) {
    int lo = -1, hi = -1;
    for (const Write& w : log) {
      if (w.tick != t) continue;
      if (w.reg == 0xA0 + channel) lo = w.value;
      if (w.reg == 0xB0 + channel) hi = w.value;
    }
    out.push_back(lo < 0 ? -1 : (hi & 3) << 8 | lo);
  }
  return out;
}

TEST_F(MusicTest, PortamentoGlidesToItsNoteWithoutPassingItAndHoldsThere) {
  S3mModule m;
  m.speed = 8;
  m.patterns = {{NoteCell(0, 0, Note(4, 0)), NoteCell(1, 0, Note(4, 4), kNone, G, 0x0C),
                 CommandCell(2, 0, G, 0)}};
  Start(m);
  Run(24);
  EXPECT_FALSE(Retriggered(9, 0));  // the glide does not strike the note again
  const std::vector<int> glide = Pitches(writes, 0, 9, 24);
  for (size_t k = 1; k < glide.size(); ++k) {
    EXPECT_GE(glide[k], glide[k - 1]) << k;
    EXPECT_LE(glide[k], kF[4]) << k;
  }
  EXPECT_GT(glide.front(), kF[0]);
  EXPECT_EQ(glide.back(), kF[4]);
}

TEST_F(MusicTest, PitchSlidesStepEveryTickAndStopAtTheFloor) {
  S3mModule m;
  m.speed = 6;
  m.patterns = {{NoteCell(0, 0, Note(4, 0), kNone, E, 0x30),
                 NoteCell(0, 1, Note(4, 0), kNone, F, 0x30), CommandCell(1, 0, E, 0xE0)}};
  m.patterns[0].push_back(CommandCell(1, 1, F, 0xF2));
  Start(m);
  Run(12);
  const std::vector<int> down = Pitches(writes, 0, 1, 6), up = Pitches(writes, 1, 1, 6);
  for (size_t k = 1; k < down.size(); ++k) {
    EXPECT_LT(down[k], down[k - 1]) << k;
    EXPECT_GT(up[k], up[k - 1]) << k;
  }
  EXPECT_LT(down.front(), kF[0]);  // the slide starts on the note's own tick
  // E with x 14 does nothing; F with x 15 is one step on the row's first tick only.
  for (uint32_t t = 7; t <= 12; ++t) EXPECT_FALSE(AnyWrite(t, 0)) << t;
  EXPECT_GT(FNumber(7, 1), up.back());
  for (uint32_t t = 8; t <= 12; ++t) EXPECT_FALSE(AnyWrite(t, 1)) << t;
  // A long slide down stops at frequency 1.0: F-number 11.
  writes.clear();
  S3mModule fall;
  fall.speed = 32;
  fall.patterns = {{NoteCell(0, 0, Note(1, 0), kNone, E, 0x7F)}};
  for (int row = 1; row < 64; ++row) fall.patterns[0].push_back(CommandCell(row, 0, E, 0x7F));
  Start(fall);
  Run(32 * 20);
  EXPECT_EQ(FNumber(currentTick, 0), 11);
}

TEST_F(MusicTest, VibratoSwingsAroundTheNoteAndReturnsToItAfterwards) {
  S3mModule m;
  m.speed = 16;
  m.patterns = {{NoteCell(0, 0, Note(4, 9), kNone, H, 0x88), CommandCell(1, 0, H, 0),
                 CommandCell(2, 0, D, 0x00)}};
  Start(m);
  Run(33);
  const std::vector<int> swing = Pitches(writes, 0, 1, 32);
  EXPECT_GT(*std::max_element(swing.begin(), swing.end()), kF[9]);
  EXPECT_LT(*std::min_element(swing.begin(), swing.end()), kF[9]);
  // The row after the vibrato goes back to the note's own pitch.
  EXPECT_EQ(FNumber(33, 0), kF[9]);
}

TEST_F(MusicTest, TremoloSwingsTheVolumeAudibly) {
  S3mModule m;
  m.speed = 16;
  m.instruments[0].opl[3] = 0;
  m.patterns = {{NoteCell(0, 0, Note(4, 0), 40, R, 0x24)}};
  for (int row = 1; row < 4; ++row) m.patterns[0].push_back(CommandCell(row, 0, R, 0));
  Start(m);
  Run(64);
  std::vector<int> levels;
  for (uint32_t t = 1; t <= 64; ++t) {
    if (CarrierLevel(t, 0) >= 0) levels.push_back(CarrierLevel(t, 0));
  }
  EXPECT_GE(levels.size(), 60u);  // the first tick of a row holds the swing's last volume
  // Volume 40 +- 16: levels between those of 56 and 24.
  EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), 63 - 56 * 63 / 64);
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 63 - 24 * 63 / 64);
}

// --- fade-out and stop ---

TEST_F(MusicTest, FadeOutSilencesEveryVoiceWithin64Ticks) {
  S3mModule m;
  m.speed = 5;
  m.instruments[0].opl[3] = 0x80;  // KSL 2, level 0
  m.instruments[0].opl[10] = 0x01;
  m.patterns = {{}};
  for (int c = 0; c < 9; ++c) {
    m.patterns[0].push_back(NoteCell(0, c, Note(3, c), 64));
    m.patterns[0].push_back(NoteCell(8, c, Note(4, c)));  // new notes during the fade
  }
  m.patterns[0].push_back(CommandCell(12, 0, C, 0));  // the fade plays on past jumps
  Start(m);
  Run(10);
  musicState.musicFading = true;
  std::map<int, int> level;  // last carrier level per channel
  for (int k = 1; k <= 64; ++k) {
    Run(1);
    EXPECT_EQ(musicState.masterVolume, 64 - k);
    for (int c = 0; c < 9; ++c) {
      const int now = CarrierLevel(currentTick, c);
      if (now < 0) continue;
      EXPECT_GE(now, level[c]) << "channel " << c << " got louder at fade tick " << k;
      level[c] = now;
    }
  }
  for (int c = 0; c < 9; ++c) EXPECT_EQ(level[c], 0xBF) << "channel " << c;
  Run(20);
  for (int c = 0; c < 9; ++c) {
    const int now = CarrierLevel(currentTick, c);
    if (now >= 0) {
      EXPECT_EQ(now, 0xBF);
    }
  }
}

TEST_F(MusicTest, StopMusicCancelsTheFadeAndKeysEveryVoiceOff) {
  S3mModule m;
  m.patterns = {{NoteCell(0, 0, Note(4, 0))}};
  Start(m);
  Run(3);
  musicState.musicFading = true;
  writes.clear();
  currentTick = 0;
  StopMusic();
  EXPECT_FALSE(musicState.musicPlaying);
  EXPECT_FALSE(musicState.musicFading);
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(CarrierLevel(0, c) & 0x3F, 0x3F) << c;
    EXPECT_EQ(At(0, 0xB0 + c), 0) << c;
  }
  const size_t count = writes.size();
  Run(5);  // the timer's work leaves a stopped player alone
  EXPECT_EQ(writes.size(), count);
}

// --- music table and loading ---

// A data file holding a module at every piece's position, each with its own note.
std::vector<uint8_t> DataFileWithModules() {
  FillMusicTable();
  uint32_t end = 0;
  for (const MusicGroup& g : musicState.musicTable) {
    for (int k = 0; k < g.count; ++k) end = std::max(end, g.pieces[k].position + 4096);
  }
  std::vector<uint8_t> data(end, 0);
  int n = 0;
  for (const MusicGroup& g : musicState.musicTable) {
    for (int k = 0; k < g.count; ++k, ++n) {
      S3mModule m;
      m.patterns = {{NoteCell(0, 0, Note(4, n % 12))}};
      const std::vector<uint8_t> bytes = m.Build();
      std::copy(bytes.begin(), bytes.end(), data.begin() + g.pieces[k].position);
    }
  }
  return data;
}

TEST_F(MusicTest, GroupsStartTheirPiecesInTurnOnlyWhenMusicIsEnabled) {
  testing_common::ScratchMachine scratch("music");
  scratch.Put("KORVANTA.DAT", DataFileWithModules());
  musicState.musicWriteTap = nullptr;
  uint8_t enabled = 1;
  musicState.musicEnabledSwitch = &enabled;
  FillMusicTable();
  std::vector<uint32_t> started;
  for (int k = 0; k < 4; ++k) {
    PlayMusicGroup(3);
    started.push_back(musicState.musicPosition);
    EXPECT_TRUE(musicState.musicPlaying);
  }
  const MusicGroup& menu = musicState.musicTable[2];
  EXPECT_EQ(started, (std::vector<uint32_t>{menu.pieces[0].position, menu.pieces[1].position,
                                            menu.pieces[2].position, menu.pieces[0].position}));

  StopMusic();
  PlayMusicGroup(4);  // no pieces
  EXPECT_FALSE(musicState.musicPlaying);
  enabled = 0;
  for (uint8_t g = 1; g <= 8; ++g) PlayMusicGroup(g);
  EXPECT_FALSE(musicState.musicPlaying);
  EXPECT_EQ(musicState.musicTable[2].next, 2);  // a group that did not start keeps its turn
  musicState.musicEnabledSwitch = nullptr;
}

TEST_F(MusicTest, TheTableHoldsTheFixedGroupsEachFromItsFirstPiece) {
  musicState.musicTable = {};
  FillMusicTable();
  const int counts[8] = {1, 1, 3, 0, 1, 1, 5, 1};
  for (int g = 0; g < 8; ++g) {
    EXPECT_EQ(musicState.musicTable[g].count, counts[g]) << "group " << g + 1;
    EXPECT_EQ(musicState.musicTable[g].next, 1);
  }
  EXPECT_EQ(musicState.musicTable[2].pieces[1].position, 0x166CACu);
  EXPECT_EQ(musicState.musicTable[6].pieces[4].position, 0x16D060u);
}

TEST_F(MusicTest, AModuleReadsShortAtTheFilesEndAndAMissingFileEndsTheProgram) {
  testing_common::ScratchMachine scratch("music");
  S3mModule m;
  m.patterns = {{NoteCell(0, 0, Note(4, 7))}};
  std::vector<uint8_t> file(100, 0);
  const std::vector<uint8_t> bytes = m.Build();
  file.insert(file.end(), bytes.begin(), bytes.end());
  scratch.Put("KORVANTA.DAT", file);
  StartMusic("korvanta.dat", 100);
  EXPECT_TRUE(musicState.musicPlaying);
  Run(1);
  EXPECT_EQ(FNumber(1, 0), kF[7]);
  // Past the end of the file there is nothing to read: an empty module, no error.
  StartMusic("korvanta.dat", 1 << 20);
  EXPECT_TRUE(musicState.musicPlaying);

  testing_common::ScratchMachine empty("music-none");
  EXPECT_EQ(testing_common::HaltCode([] { StartMusic("korvanta.dat", 0); }), 7);
}

// --- modules beyond the player's limits ---

TEST_F(MusicTest, ModulesBeyondTheLimitsAreCutAndNeverReadOutOfBounds) {
  auto put16 = [](std::vector<uint8_t>& v, size_t at, unsigned value) {
    v[at] = uint8_t(value);
    v[at + 1] = uint8_t(value >> 8);
  };
  S3mModule big;
  big.speed = 40;  // longer than the plan
  big.orders.assign(150, 0);
  big.instruments.assign(120, S3mInstrument{});
  big.patterns.assign(40, {});
  for (int c = 0; c < 32; ++c) big.patterns[0].push_back(NoteCell(0, c, Note(4, c % 12)));
  big.patterns[0].push_back({1, 0, Note(4, 1), 110});      // an instrument past 99
  big.patterns[0].push_back({2, 0, Note(4, 15), 1});       // a semitone past B
  big.patterns[0].push_back(CommandCell(3, 1, B, 200));    // past the order list
  big.patterns[35].push_back(NoteCell(0, 0, Note(4, 0)));  // a pattern past 30
  std::vector<uint8_t> bigBytes = big.Build();

  std::vector<uint8_t> pointers = S3mModule{}.Build();
  put16(pointers, 0x22, 3);
  put16(pointers, 0x24, 3);
  pointers.resize(0x60 + 2 + 12, 0);
  for (int k = 0; k < 6; ++k) put16(pointers, 0x62 + 2 * k, 0xFFFF);  // far past the buffer

  std::vector<uint8_t> huge(0x60, 0);
  put16(huge, 0x20, 0xFFFF);
  put16(huge, 0x22, 0xFFFF);
  put16(huge, 0x24, 0xFFFF);
  huge[0x31] = 3;

  std::mt19937 random(14);
  std::vector<std::vector<uint8_t>> modules = {bigBytes, pointers, huge, {}, {0x01, 0x02}};
  for (int k = 0; k < 12; ++k) {
    std::vector<uint8_t> noise = S3mModule{}.Build();
    noise.resize(2000);
    for (size_t i = 0x20; i < noise.size(); ++i) {
      if (random() % 3 == 0) noise[i] = uint8_t(random());
    }
    modules.push_back(noise);
  }
  for (size_t k = 0; k < modules.size(); ++k) {
    writes.clear();
    StartMusicFromMemory(modules[k].data(), modules[k].size());
    Run(600);
    EXPECT_LE(musicState.rowPos, 63) << "module " << k;
    for (const Write& w : writes) {
      const int r = w.reg;
      const bool channel =
          (r >= 0xA0 && r <= 0xA8) || (r >= 0xB0 && r <= 0xB8) || (r >= 0xC0 && r <= 0xC8);
      const bool op = (r >= 0x20 && r <= 0x95) || (r >= 0xE0 && r <= 0xF5);
      ASSERT_TRUE(channel || op || r == 0x01 || r == 0xBD) << "module " << k << " reg " << r;
    }
  }
}

TEST_F(MusicTest, RowsLongerThanThePlanKeepTheirLengthAndHoldAfterIt) {
  S3mModule m;
  m.speed = 40;
  m.patterns = {{NoteCell(0, 0, Note(4, 0), 64, D, 0x01), NoteCell(1, 1, Note(4, 2))}};
  Start(m);
  Run(41);
  for (uint32_t t = 2; t <= 40; ++t) EXPECT_EQ(CarrierLevel(t, 0) >= 0, t <= 32) << "tick " << t;
  EXPECT_EQ(FNumber(41, 1), kF[2]);  // row 1 after forty ticks
}

}  // namespace

namespace {

// --- the timer's 50 Hz work ---

TEST(MusicTimer, EachFiftyHertzTickPlaysOneMusicTickAndRampsTheFade) {
  testing_common::ScratchMachine scratch("music-timer");
  // Room for the cursor image the timer unit reads at its start.
  scratch.Put("KORVANTA.DAT", std::vector<uint8_t>(0x11CA00 + 252, 0));
  pc::Machine& m = scratch.Machine();
  InitTimerUnit();
  ResetSoundUnit();
  S3mModule module;
  module.speed = 3;
  const std::vector<uint8_t> bytes = module.Build();
  StartMusicFromMemory(bytes.data(), bytes.size());

  // Runs until `ticks` more 50 Hz ticks have come; returns the music ticks played meanwhile
  // (rows of three ticks from row 0, tick 1).
  auto musicTicksIn = [&m](int ticks) {
    const int before = musicState.rowPos * 3 + musicState.tickInRow;
    for (int k = 0; k < ticks; ++k) {
      const int8_t t = timerState.tickCount;
      while (timerState.tickCount == t) m.AdvanceTo(m.NextEventTime());
    }
    return musicState.rowPos * 3 + musicState.tickInRow - before;
  };
  EXPECT_EQ(musicTicksIn(10), 10);
  EXPECT_EQ(musicState.orderSnapshot, 0);
  EXPECT_EQ(musicState.rowSnapshot,
            3);  // the position before the tenth tick: row 3, its first tick
  EnterSampleMode(false);
  EXPECT_EQ(musicTicksIn(10), 10);
  LeaveSampleMode();

  musicState.musicFading = true;
  EXPECT_EQ(musicState.masterVolume, 64);
  musicTicksIn(5);
  EXPECT_EQ(musicState.masterVolume, 59);
  musicTicksIn(80);
  EXPECT_EQ(musicState.masterVolume, 0);
  StopMusic();
  const uint8_t row = musicState.rowPos;
  musicTicksIn(5);
  EXPECT_EQ(musicState.rowPos, row);  // stopped: the timer leaves the player alone
  musicState.musicFading = false;
}

}  // namespace
