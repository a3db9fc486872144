// The score compiler: what a score turns into, byte for byte where the players depend on it,
// and the scores it refuses, each with its line.
#include "tools/mkdata/score.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/mkdata/datafile.h"
#include "tools/mkdata/music.h"

using namespace mkdata;

namespace {

// Reads a little-endian word, low byte first, as the module stores its counts and pointers. There
// is no bounds check, so `at + 1` must lie inside `m`.
int U16(const std::vector<uint8_t>& m, size_t at) { return m[at] | (m[at + 1] << 8); }

// Nine lines shared by most of the tests. The order of the statements fixes the numbers checked
// below: bass is instrument 1 and lead is 2, while the voices bass, lead and drum become channels
// 0, 1 and 2. Drum plays the lead instrument, and the indented line continues the bass instrument.
const char* const kHead = R"(title  TEST PIECE 1
group  3 2
speed  5
instrument bass  mod mult 2 tl 20 ksl 1 ar 15 dr 4 sl 6 rr 8 sus vib  car mult 1 ar 14 dr 3
                 sl 4 rr 7 sus am ksr wave 2  fb 5 vol 50
instrument lead  mod mult 1 ar 12 car mult 1 ar 13 wave 3 add vol 40
voice bass bass
voice lead lead
voice drum lead
)";

Score Compile(const std::string& body) { return CompileScore(std::string(kHead) + body, "t"); }

// Indexes without checks and returns a reference into `s`, so the score must outlive the result.
const Cell& At(const Score& s, int pattern, int row, int channel) {
  return s.patterns[pattern].cells[row][channel];
}

TEST(ScoreCompiler, WritesTheHeaderAndInstrumentsBothTrackersAndTheGameRead) {
  Score s = Compile("pattern a\n  bass C2/64\norder a a a\n");
  std::vector<uint8_t> m = WriteS3m(s);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data())), "TEST PIECE 1");
  EXPECT_EQ(m[0x1C], 0x1A);
  EXPECT_EQ(m[0x1D], 16);
  EXPECT_EQ(U16(m, 0x20), 4);  // three orders and the end marker
  EXPECT_EQ(U16(m, 0x22), 2);
  // Pattern a is ordered three times but stored once.
  EXPECT_EQ(U16(m, 0x24), 1);
  EXPECT_EQ(U16(m, 0x28), 0x1320);
  EXPECT_EQ(U16(m, 0x2A), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[0x2C]), 4), "SCRM");
  EXPECT_EQ(m[0x30], 52);  // a little under full, under the battle's effects
  EXPECT_EQ(m[0x31], 5);
  EXPECT_EQ(m[0x32], 125);
  // One melody channel for each of the three voices, numbered from 16; 0xFF marks a channel as
  // unused.
  const uint8_t channels[6] = {16, 17, 18, 0xFF, 0xFF, 0xFF};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(m[0x40 + c], channels[c]) << c;
  EXPECT_EQ(m[0x60 + 3], 255);
  // Instrument 1, from its fields.
  size_t at = static_cast<size_t>(U16(m, 0x60 + 4)) * 16;
  EXPECT_EQ(at % 16, 0u);
  EXPECT_EQ(m[at], 2);
  // Modulator and carrier bytes alternate. For the modulator, sus 0x20, vib 0x40 and mult 2 give
  // 0x62, and ksl 1 in the top two bits with tl 20 (0x14) gives 0x54. Attack and decay share a
  // byte, 15 and 4 making 0xF4, as do sustain level and release, 6 and 8 making 0x68. The last
  // byte holds the feedback shifted up by one, so fb 5 becomes 0x0A with the low bit clear because
  // "add" is not given.
  const uint8_t regs[11] = {0x62, 0xB1, 0x54, 0x00, 0xF4, 0xE3, 0x68, 0x47, 0x00, 0x02, 0x0A};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(m[at + 0x10 + i], regs[i]) << "byte " << 0x10 + i;
  EXPECT_EQ(m[at + 0x1C], 50);
  EXPECT_EQ(U16(m, at + 0x20), 8363);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[at + 0x30])), "bass");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[at + 0x4C]), 4), "SCRI");
  // Instrument pointers are words after the four order bytes, counted in units of 16 bytes, so the
  // second one is at 0x60 + 6.
  size_t lead = static_cast<size_t>(U16(m, 0x60 + 6)) * 16;
  EXPECT_EQ(m[lead + 0x19], 3);
  EXPECT_EQ(m[lead + 0x1A], 1);  // two sounding operators
}

// Phrase two takes 13 rows: three for up, three for up+12, one each for the silence and the bare
// volume, two for A#3/2, two empty, and one for Bb3. Four copies make 52 rows and `.*12` fills the
// pattern to 64, so row 13 is the start of the second copy.
TEST(ScoreCompiler, NotesCarryInstrumentAndVolumeAndPackAsTheFormatSays) {
  Score s = Compile(R"(phrase up  C4 E4:30 G4!H23
phrase two up up+12 ^ :20 @bass A#3/2 .*2 Bb3
pattern a
  lead two*2
       two two .*12
  bass Db2/64
pattern b
  lead C4/64
order a b
)");
  const Cell& c0 = At(s, 0, 0, 1);
  // A note byte has the octave in its high four bits and the semitone in the low four: C4 is 0x40,
  // G4 is 0x47.
  EXPECT_EQ(c0.note, 0x40);
  EXPECT_EQ(c0.instrument, 2);
  EXPECT_EQ(c0.volume, 40) << "the instrument's volume goes with the note";
  EXPECT_EQ(At(s, 0, 1, 1).volume, 30);
  EXPECT_EQ(At(s, 0, 2, 1).note, 0x47);
  // Commands are numbered from A = 1, so H is 8, and the two digits after the letter are read as
  // hexadecimal.
  EXPECT_EQ(At(s, 0, 2, 1).command, 8);
  EXPECT_EQ(At(s, 0, 2, 1).info, 0x23);
  EXPECT_EQ(At(s, 0, 3, 1).note, 0x50);  // shifted up an octave
  EXPECT_EQ(At(s, 0, 5, 1).note, 0x57);
  // A silence is volume 0 and no note (the game's player ignores the note-off).
  EXPECT_EQ(At(s, 0, 6, 1).note, 255);
  EXPECT_EQ(At(s, 0, 6, 1).volume, 0);
  // A volume on its own changes the level and leaves the note field empty (255).
  EXPECT_EQ(At(s, 0, 7, 1).volume, 20);
  EXPECT_EQ(At(s, 0, 7, 1).note, 255);
  // @bass switches the instrument for what follows; a length and a repeat leave empty rows.
  EXPECT_EQ(At(s, 0, 8, 1).note, 0x3A);
  EXPECT_EQ(At(s, 0, 8, 1).instrument, 1);
  EXPECT_EQ(At(s, 0, 8, 1).volume, 50);
  EXPECT_EQ(At(s, 0, 9, 1).note, 255);
  // Bb3 and A#3 are the same key, so both spellings must give 0x3A.
  EXPECT_EQ(At(s, 0, 12, 1).note, 0x3A);
  EXPECT_EQ(At(s, 0, 13, 1).note, 0x40);
  EXPECT_EQ(At(s, 0, 13, 1).instrument, 1) << "a switch holds to the end of the pattern";
  EXPECT_EQ(At(s, 1, 0, 1).instrument, 2) << "each pattern starts on the voice's instrument";
  EXPECT_EQ(At(s, 0, 0, 0).note, 0x21);

  // Packed: row 0 holds channel 0 (note, instrument, volume) and channel 1 alike.
  std::vector<uint8_t> m = WriteS3m(s);
  // Pattern pointers come after the order list and the instrument pointers, so both counts are
  // read from the header to find the first one.
  size_t at = static_cast<size_t>(U16(m, 0x60 + U16(m, 0x20) + 2 * U16(m, 0x22))) * 16;
  // The flag byte is the channel plus 0x20 for note and instrument and 0x40 for volume: 0x60 is
  // channel 0 with both, 0x61 channel 1. The final 0 ends the row.
  const uint8_t row0[] = {0x60, 0x21, 1, 50, 0x61, 0x40, 2, 40, 0};
  for (size_t i = 0; i < sizeof row0; ++i) EXPECT_EQ(m[at + 2 + i], row0[i]) << i;
  // 0x80 adds a command and its info, making 0xE1 on channel 1. The offset skips the 2 length
  // bytes, the 9 bytes of row 0 and the 5 of row 1, where only the lead plays.
  const uint8_t row2[] = {0xE1, 0x47, 2, 40, 8, 0x23, 0};
  for (size_t i = 0; i < sizeof row2; ++i) EXPECT_EQ(m[at + 2 + 9 + 5 + i], row2[i]) << i;
  // 64 rows, each ended by a zero, and a length word that counts itself.
  size_t q = at + 2;
  for (int r = 0; r < 64; ++r)
    for (int flag; (flag = m[q++]) != 0;)
      q += (flag & 0x20 ? 2 : 0) + (flag & 0x40 ? 1 : 0) + (flag & 0x80 ? 2 : 0);
  EXPECT_EQ(static_cast<size_t>(U16(m, at)), q - at);
}

TEST(ScoreCompiler, ShortPatternsBreakAndTheLoopJumpsBackFromACopy) {
  Score s = Compile(R"(pattern intro rows 32
  bass C2/32
  lead C4/32
  drum C5/31 C5!D04
pattern a
  bass C2/64
pattern b
  bass D2/64
order intro | a b a
)");
  // The short pattern breaks after its last row, on the highest channel without a command.
  EXPECT_EQ(At(s, 0, 31, 1).command, 3);
  // The drum's own D04 holds channel 2 on this row, which is why the break had to move down to
  // channel 1.
  EXPECT_EQ(At(s, 0, 31, 2).command, 4);
  // The piece goes on at the mark: the last pattern, played twice, gets a copy with the jump.
  ASSERT_EQ(s.patterns.size(), 4u);
  // Intro, a and b are patterns 0, 1 and 2; the second a is played from its copy, pattern 3.
  EXPECT_EQ(s.orders, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(s.loopOrder, 1);
  EXPECT_EQ(At(s, 3, 63, 2).command, 2);
  // The jump's info is the order to go to, here the one just after the mark.
  EXPECT_EQ(At(s, 3, 63, 2).info, 1);
  // The original must stay free of the jump, or its first playing would jump back before b is
  // heard.
  EXPECT_EQ(At(s, 1, 63, 2).command, 0);
  EXPECT_EQ(At(s, 3, 0, 0).note, At(s, 1, 0, 0).note);
  ModuleWalk w = WalkModule(WriteS3m(s));
  EXPECT_EQ(w.loopTick, 32 * 5);
  // The intro's 32 rows and three full patterns make 224 rows of 5 ticks, 1120 in all; the loop
  // starts after the intro's 160.
  EXPECT_EQ(w.totalTicks, (32 + 3 * 64) * 5);

  // Without a mark the end marker brings the game's player back to the start: no jump.
  Score plain = Compile("pattern a\n  bass C2/64\norder a a\n");
  EXPECT_EQ(plain.patterns.size(), 1u);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(At(plain, 0, 63, c).command, 0);
}

TEST(ScoreCompiler, SwingSetsEveryRowsSpeedOnTheLowestFreeChannel) {
  std::string text = std::string(kHead);
  // Eight is the length of "speed  5", so exactly that statement is replaced and the rest of the
  // head stays.
  text.replace(text.find("speed  5"), 8, "swing  7 5");
  Score s = CompileScore(text + "pattern a\n  bass C2!D01 .*63\norder a\n", "t");
  EXPECT_EQ(s.speed, 7);
  EXPECT_EQ(At(s, 0, 0, 1).command, 1);  // channel 0 has its own command on row 0
  EXPECT_EQ(At(s, 0, 0, 1).info, 7);
  EXPECT_EQ(At(s, 0, 1, 0).command, 1);
  EXPECT_EQ(At(s, 0, 1, 0).info, 5);
  EXPECT_EQ(At(s, 0, 2, 0).info, 7);
  // Even rows last 7 ticks and odd rows 5, so the 64 rows form 32 pairs of 12 ticks.
  EXPECT_EQ(WalkModule(WriteS3m(s)).totalTicks, 32 * 12);
}

TEST(ScoreCompiler, RefusesWhatThePlayersCannotPlayAndNamesTheLine) {
  struct Case {
    const char* body;
    const char* message;
  };
  // Each message is a fragment of the expected error. Some cases sit just past a limit: volume 64,
  // length 65, or C7 raised by 12 into octave 8. Phrases p and q call each other, so only the
  // limit on nesting ends them. In the last case the one-row pattern needs a break, but all three
  // channels already carry a command on that row.
  const Case cases[] = {
      {"pattern a\n  bass C2!R12 .*63\norder a\n", "command R"},
      {"pattern a\n  bass C2!D00 .*63\norder a\n", "info 00"},
      {"pattern a\n  bass C2!S31 .*63\norder a\n", "only SDx"},
      {"pattern a\n  bass C2!A20 .*63\norder a\n", "speed above 31"},
      {"pattern a\n  bass C2:64 .*63\norder a\n", "volume"},
      {"pattern a\n  bass C2/65\norder a\n", "1..64"},
      {"pattern a\n  bass C2/63\norder a\n", "fills 63"},
      {"pattern a\n  bass C2*65\norder a\n", "repeat"},
      {"phrase p C7\npattern a\n  bass p+12 .*63\norder a\n", "octaves 0..7"},
      {"phrase p q\nphrase q p\npattern a\n  bass p\norder a\n", "nested too deep"},
      {"pattern a\n  bass nothing\norder a\n", "no phrase 'nothing'"},
      {"pattern a\n  tuba C2/64\norder a\n", "no voice 'tuba'"},
      {"pattern a\n  bass H2/64\norder a\n", "cannot read"},
      {"pattern a\n  bass C/64\norder a\n", "octave"},
      {"pattern a\n  bass @flute C2/64\norder a\n", "no instrument 'flute'"},
      {"pattern a\n  bass C2/64\npattern b\n  bass C2/64\norder a\n", "never played"},
      {"pattern a\n  bass C2/64\norder a |\n", "loop mark"},
      {"pattern a\n  bass C2/64\n", "no order"},
      {"pattern a\n  bass C2/64\norder b\n", "no pattern 'b'"},
      {"instrument x mod wave 4\npattern a\n  bass C2/64\norder a\n", "wave must be"},
      {"instrument x tl 3\npattern a\n  bass C2/64\norder a\n", "before mod or car"},
      {"instrument bass\npattern a\n  bass C2/64\norder a\n", "given twice"},
      {"tempo 150\n", "unknown statement"},
      {"pattern a rows 1\n  bass C2!D01\n  lead C2!D01\n  drum C2!D01\norder a\n",
       "no channel free"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    try {
      Compile(c.body);
      // Records the failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << "compiled";
    } catch (const ScoreError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      // A match at position 0 means that the message begins with the score's name.
      EXPECT_EQ(what.rfind("t:", 0), 0u) << what;
    }
  }
  // The head's own rules, where the line number is the point.
  const std::pair<const char*, const char*> heads[] = {
      {"title  lower case\n", "t:1: a title holds only capitals"},
      {"title  A TITLE LONGER THAN IT\n", "t:1: a title has 1..18"},
      {"title  T\ngroup  9 1\n", "t:2: the group must be 1..8"},
      {"title  T\ngroup  1 1\nspeed  32\n", "t:3: speed must be 1..31"},
  };
  for (auto [text, message] : heads) {
    SCOPED_TRACE(text);
    try {
      // Compiled without the shared head, so that the line numbers in the messages count from the
      // start of `text`.
      CompileScore(text, "t");
      ADD_FAILURE() << "compiled";
    } catch (const ScoreError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(ScoreCompiler, TheMusicDirectoryNeedsOnePieceForEveryPlace) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "korvanta-scores-test";
  // Clears what an interrupted run may have left, since `copy_file` throws when its target already
  // exists. The test works on a copy because it adds and deletes pieces.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const fs::directory_entry& e :
       fs::directory_iterator(std::string(KORVANTA_SOURCE_DIR) + "/data/music"))
    fs::copy_file(e.path(), dir / e.path().filename());
  EXPECT_EQ(LoadScores(dir.string()).size(), 13u);
  // Two pieces for one place.
  fs::copy_file(dir / "menu3.txt", dir / "menu3copy.txt");
  EXPECT_THROW(LoadScores(dir.string()), ScoreError);
  // Back to the full set, so that the next refusal can come only from the missing piece.
  fs::remove(dir / "menu3copy.txt");
  // A place without a piece.
  fs::remove(dir / "menu3.txt");
  try {
    LoadScores(dir.string());
    ADD_FAILURE() << "loaded";
  } catch (const ScoreError& e) {
    EXPECT_NE(std::string(e.what()).find("group 3 piece 3"), std::string::npos) << e.what();
  }
  fs::remove_all(dir);
}

TEST(ScoreCompiler, ModulesLandInTheirRegionsAndNeverBeyond) {
  // Blank images and a zeroed font stand in for all the other assets, because only the placing of
  // the modules is checked.
  Assets a;
  a.battleSprites = Image(320, 200);
  a.title = a.tankData = a.editor = a.editorList = a.menu = a.menuMap = a.credits = a.battleSprites;
  for (Image& b : a.banners) b = a.battleSprites;
  for (Image& p : a.pages) p = a.battleSprites;
  a.bigFont = a.pageFont = Image(320, 80);
  a.battleCells = Image(320, 30);
  a.interfaceSheet = Image(320, 90);
  a.menuFont = Image(320, 14);
  a.cursor = Image(9, 14);
  a.creditsFont.assign(32768, 0);
  // Each module fills its region exactly with a byte made from the region's position. The `| 1`
  // keeps that byte from being zero, so zero filling cannot pass for module data.
  for (const Region& r : MusicRegions())
    a.modules.push_back(std::vector<uint8_t>(r.size, static_cast<uint8_t>((r.pos & 0x7F) | 1)));
  std::vector<uint8_t> f = AssembleDataFile(a);
  for (const Region& r : MusicRegions()) {
    SCOPED_TRACE(r.name);
    uint8_t mark = static_cast<uint8_t>((r.pos & 0x7F) | 1);
    // The count equals the region's size only if every byte arrived and nothing written later
    // covered it.
    EXPECT_EQ(std::count(f.begin() + r.pos, f.begin() + r.pos + r.size, mark),
              static_cast<long>(r.size));
  }
  // This module already fills its region, so a single extra byte is too much.
  a.modules[3].push_back(0);
  EXPECT_THROW(AssembleDataFile(a), std::runtime_error);
  a.modules.pop_back();
  EXPECT_THROW(AssembleDataFile(a), std::runtime_error);
}

}  // namespace
