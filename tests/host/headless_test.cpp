// The headless host: script timing on the virtual clock, input, snapshots, limits, closing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/common/session.h"
#include "host/headless/headless_host.h"
#include "test_util.h"

namespace host {
namespace {

// The tests call this inside the game callback, while the machine made by RunScript is alive.
pc::Machine& M() { return pc::TheMachine(); }

// The virtual clock counts timer cycles, so kPitHz of them make one emulated second.
constexpr uint64_t kSecond = pc::kPitHz;

// The status and out come from the session; err holds what the host reports.
struct Result {
  int status = 0;
  std::string out, err;
};

// Each call gets a fresh machine, so script times count from its start. The streams are declared
// before the machine and host and therefore outlive them, which matters because both are handed
// references. A parse error is recorded by EXPECT_TRUE but does not stop the run.
Result RunScript(const std::string& script, const std::function<void()>& game,
                 HeadlessOptions options = {}) {
  std::vector<ScriptCommand> commands;
  ScriptError error;
  EXPECT_TRUE(ParseScript(script, commands, error)) << error.line << ": " << error.message;
  std::ostringstream out, err;
  pc::Machine machine;
  HeadlessHost host(std::move(commands), options, err);
  Result r;
  r.status = RunSession(machine, host, game, out);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// The ring lives in the BIOS data area at segment 40h. Equal head and tail offsets mean empty.
bool RingEmpty() { return M().Peek16(0x40, pc::kKbdHead) == M().Peek16(0x40, pc::kKbdTail); }

// Waits for a keystroke as the game does, and takes it out of the ring.
struct Keystroke {
  uint8_t character, scan;
  uint64_t at;
};
Keystroke NextKey() {
  while (RingEmpty()) M().Idle();
  uint16_t head = M().Peek16(0x40, pc::kKbdHead);
  // Each entry is two bytes, character then scan code. It is read before the head moves on, since
  // moving the head gives the slot back. The time is that of the Idle call which ended the wait.
  Keystroke k{M().Peek8(0x40, head), M().Peek8(0x40, head + 1), M().Now()};
  head += 2;
  // Past the last entry the head wraps to the start of the ring.
  if (head >= pc::kKbdRingEnd) head = pc::kKbdRingStart;
  M().Poke16(0x40, pc::kKbdHead, head);
  return k;
}

// Only Idle lets the emulated time pass here. A cycle already reached returns at once.
void IdleUntil(uint64_t cycle) {
  while (M().Now() < cycle) M().Idle();
}

TEST(HeadlessTiming, KeyArrivesExactlyAfterTheWait) {
  Keystroke k{};
  Result r = RunScript("wait 1.5\nkey A\n", [&] { k = NextKey(); });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(k.at, SecondsToCycles(1.5));
  EXPECT_EQ(k.character, 'a');
  EXPECT_EQ(k.scan, 0x1E);
}

TEST(HeadlessTiming, NinetySecondsTakeNoRealTime) {
  uint64_t end = 0;
  auto start = std::chrono::steady_clock::now();
  // The script is empty, so the 90 seconds are pure idling. The real clock is read outside the run
  // to show that no sleeping takes place.
  RunScript("", [&] {
    IdleUntil(90 * kSecond);
    end = M().Now();
  });
  EXPECT_EQ(end, 90 * kSecond);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(HeadlessInput, TypedTextIsDistinctShiftedKeystrokes) {
  std::vector<Keystroke> keys;
  // Starts with the Shift bits set, so the last check fails if the game never gets to read the
  // flags.
  uint8_t flagsAfter = 0xFF;
  Result r = RunScript("wait 1\ntype Hi!\n", [&] {
    for (int i = 0; i < 3; ++i) keys.push_back(NextKey());
    // The third key arrives before its own release, so the flags are read well after the last
    // Shift is up.
    IdleUntil(3 * kSecond);
    flagsAfter = M().Peek8(0x40, pc::kKbdFlags);
  });
  ASSERT_EQ(keys.size(), 3u);
  const uint8_t chars[] = {'H', 'i', '!'}, scans[] = {0x23, 0x17, 0x02};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(keys[i].character, chars[i]) << i;
    EXPECT_EQ(keys[i].scan, scans[i]) << i;
    // Typed characters are spaced by one hold plus one gap, the first coming at the end of the
    // wait.
    EXPECT_EQ(keys[i].at, kSecond + i * (kKeyHoldCycles + kKeyGapCycles)) << i;
  }
  EXPECT_EQ(flagsAfter & 0x03, 0) << "Shift must be let go again";
}

TEST(HeadlessInput, ChordsAndRawKeystrokes) {
  struct Case {
    const char* line;
    uint8_t character, scan;
  };
  // Ctrl with a letter gives its place in the alphabet, W being 23 or 17h. Alt chords and function
  // keys give character 0 and are told apart by scan code alone. The keycode lines put both bytes
  // in as written.
  const Case cases[] = {
      {"key Ctrl+W", 0x17, 0x11},        {"key Alt+X", 0x00, 0x2D},
      {"key Shift+A", 'A', 0x1E},        {"key F6", 0x00, 0x40},
      {"key Enter", 0x0D, 0x1C},         {"key Esc", 0x1B, 0x01},
      {"keycode 0x17 0x11", 0x17, 0x11}, {"keycode 0 72", 0, 72},
  };
  std::string script;
  for (const Case& c : cases) script += std::string(c.line) + "\n";
  std::vector<Keystroke> keys;
  RunScript(script, [&] {
    for (size_t i = 0; i < std::size(cases); ++i) keys.push_back(NextKey());
  });
  ASSERT_EQ(keys.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(keys[i].character, cases[i].character) << cases[i].line;
    EXPECT_EQ(keys[i].scan, cases[i].scan) << cases[i].line;
  }
  // Grey cursor keys come with E0h or 0 as their character, never a letter.
  Keystroke up{};
  RunScript("key Up\n", [&] { up = NextKey(); });
  EXPECT_TRUE(up.character == 0 || up.character == 0xE0);
  EXPECT_EQ(up.scan, 0x48);
}

TEST(HeadlessInput, FlagsByteIsWritten) {
  uint8_t flags = 0;
  RunScript("wait 0.5\nflags 0x02\n", [&] {
    IdleUntil(kSecond);
    flags = M().Peek8(0x40, pc::kKbdFlags);
  });
  EXPECT_EQ(flags, 0x02);
}

TEST(HeadlessInput, MouseReachesTheDriverClampedToTheGamesRange) {
  pc::Regs state, clamped;
  // Every input line takes 0.1 s: the mouse moves at 0, the button goes down at 0.1, the wait runs
  // from 0.2 to 1.2, the second move follows and the click comes at 1.3.
  RunScript("mouse 100 50\npress left\nwait 1\nmouse 319 199\nclick right\n", [&] {
    pc::Regs r;
    // Driver functions 7 and 8 set the x and y ranges, with x in doubled units. Screen x 319
    // becomes 638 and is held at 622; y 199 is held at 190.
    r.ax = 7, r.cx = 0, r.dx = 622;
    M().Interrupt(0x33, r);
    r.ax = 8, r.cx = 0, r.dx = 190;
    M().Interrupt(0x33, r);
    // Half a second falls inside the wait, when only the first position and the left button have
    // arrived.
    IdleUntil(kSecond / 2);
    state.ax = 3;
    M().Interrupt(0x33, state);
    // The click's press lasts 0.1 s from its line at 1.3 s.
    IdleUntil(SecondsToCycles(1.35));
    clamped.ax = 3;
    M().Interrupt(0x33, clamped);
  });
  EXPECT_EQ(state.cx, 200);  // driver x is screen x doubled
  EXPECT_EQ(state.dx, 50);
  EXPECT_EQ(state.bx, 1);
  EXPECT_EQ(clamped.cx, 622);
  EXPECT_EQ(clamped.dx, 190);
  EXPECT_EQ(clamped.bx, 3);  // left still pressed, right clicked
}

TEST(HeadlessSettle, NextLineComesWhenTheGameTookTheKey) {
  Keystroke first{}, second{};
  RunScript("keycode 65 30\nsettle\nkeycode 66 48\n", [&] {
    // The game leaves the first key in the ring for a second, within settle's limit. Once it is
    // taken the script goes on at the same emulated instant, so both keystrokes carry the same
    // time.
    IdleUntil(kSecond);
    first = NextKey();
    second = NextKey();
  });
  EXPECT_EQ(first.character, 'A');
  EXPECT_EQ(second.character, 'B');
  EXPECT_EQ(second.at, first.at);
}

TEST(HeadlessSettle, GivesUpAfterFiveSeconds) {
  uint64_t secondArrived = 0;
  RunScript("keycode 65 30\nsettle\nkeycode 66 48\n", [&] {
    // The tail moves when a keystroke is stored. Watching it, and never moving the head, shows
    // arrivals while the ring stays unread.
    uint16_t tail = M().Peek16(0x40, pc::kKbdTail);
    while (M().Peek16(0x40, pc::kKbdTail) == tail) M().Idle();
    tail = M().Peek16(0x40, pc::kKbdTail);
    while (M().Peek16(0x40, pc::kKbdTail) == tail) M().Idle();
    secondArrived = M().Now();
  });
  // The first keystroke takes its 0.1 s, then settle waits its 5 s for a game that never reads.
  EXPECT_EQ(secondArrived, kInputGapCycles + kSettleLimitCycles);
}

TEST(HeadlessLimit, MaxSecondsEndsTheRunWithStatusNine) {
  HeadlessOptions options;
  options.maxSeconds = 2;
  uint64_t last = 0;
  Result r = RunScript(
      "",
      [&] {
        // The loop has no exit of its own; the host ends the run from within Idle, so last never
        // gets past the limit.
        for (;;) {
          M().Idle();
          last = M().Now();
        }
      },
      options);
  EXPECT_EQ(r.status, kTimeLimitStatus);
  EXPECT_NE(r.err.find("2 s of emulated time"), std::string::npos) << r.err;
  EXPECT_LE(last, 2 * kSecond);
}

TEST(HeadlessClose, QuitIsTheCloseRequestAndASecondEndsAtOnce) {
  uint64_t seen = 0;
  Keystroke esc{};
  Result r = RunScript("wait 0.5\nquit\n", [&] {
    while (!M().CloseRequested()) M().Idle();
    seen = M().Now();
    // The close request also puts an Esc in the ring, so a game waiting for a key wakes up.
    esc = NextKey();
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(seen, kSecond / 2);
  EXPECT_EQ(esc.character, 0x1B);

  bool saved = false;
  r = RunScript("quit\nquit\n", [&] {
    // The second quit runs this handler before the session ends, which gives the game its chance
    // to save.
    M().SetForcedExitHandler([&] { saved = true; });
    for (;;) M().Idle();  // a screen that never looks at the request
  });
  EXPECT_TRUE(saved);
  EXPECT_EQ(r.status, 0);
}

void ShowPattern() {
  pc::Regs r;
  r.ax = 0x13;
  M().Interrupt(0x10, r);
  // Mode 13h has 320 x 200 pixels of one byte each. Pixel i gets colour i % 3.
  for (int i = 0; i < 64000; ++i) M().Vram()[i] = static_cast<uint8_t>(i % 3);
  // Port 3C8h selects the first palette entry, and 3C9h takes red, green and blue, moving on after
  // each triple. Colour 1 becomes 63, 0, 0 and colour 2 becomes 0, 21, 63.
  M().Out(0x3C8, 1);
  for (uint8_t v : {63, 0, 0, 0, 21, 63}) M().Out(0x3C9, v);
}

TEST(HeadlessSnapshots, SnapAndDumpWriteIntoTheSnapFolder) {
  // The snap folder is made on the first snapshot.
  auto dir = testing::ScratchDir("snap") / "made";
  HeadlessOptions options;
  options.snapDir = dir.string();
  Result r = RunScript(
      "wait 0.1\nsnap a.png\ndump a.vga\n",
      [&] {
        // The picture must be up before the first Idle, and the game must outlast the snap and
        // dump at about 0.1 s.
        ShowPattern();
        IdleUntil(kSecond);
      },
      options);
  ASSERT_EQ(r.status, 0) << r.err;
  testing::Picture p;
  ASSERT_TRUE(testing::ReadPng(dir / "a.png", p));
  ASSERT_EQ(p.width, 320);
  EXPECT_EQ(p.At(1, 0)[0], 255);  // colour 1 is red
  EXPECT_EQ(p.At(2, 0)[1], 85);   // colour 2: 21 -> 85 green
  EXPECT_EQ(p.At(2, 0)[2], 255);
  std::vector<uint8_t> dump = testing::ReadBytes(dir / "a.vga");
  // The dump is the 64000 pixels followed by 256 palette triples. Its palette keeps the 6-bit
  // values, so blue of colour 2, at 2 * 3 + 2 = 8, is 63 here but 255 in the PNG.
  ASSERT_EQ(dump.size(), 64000u + 768u);
  EXPECT_EQ(dump[4], 1);
  EXPECT_EQ(dump[64000 + 3], 63);
  EXPECT_EQ(dump[64000 + 8], 63);
}

TEST(HeadlessSnapshots, UnwritableSnapStopsTheRunNamingTheLine) {
  HeadlessOptions options;
  // A folder that cannot be made: its parent is a file.
  auto dir = testing::ScratchDir("snap");
  std::ofstream(dir / "file") << "x";
  options.snapDir = (dir / "file" / "sub").string();
  Result r = RunScript(
      "wait 0.1\n\nsnap a.png\n", [&] { IdleUntil(kSecond); }, options);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("script line 3"), std::string::npos) << r.err;
}

TEST(HeadlessEnd, GameRunsOnAfterTheScriptAndItsHaltCodeIsTheStatus) {
  uint64_t end = 0;
  Result r = RunScript("wait 0.2\n", [&] {
    // The script is over at 0.2 s, yet the game keeps its clock and ends by its own halt.
    IdleUntil(3 * kSecond);
    end = M().Now();
    M().Terminate(6);
  });
  EXPECT_EQ(end, 3 * kSecond);
  EXPECT_EQ(r.status, 6);
}

TEST(HeadlessEnd, TextScreenIsPrintedOnlyInTextMode) {
  Result r = RunScript("", [] {
    pc::Regs regs;
    regs.ax = 0x03;
    M().Interrupt(0x10, regs);
    const char* row0 = "Hello";
    // A text cell is a character byte and an attribute byte, so column 1 of row 0 is at offset 2.
    for (int i = 0; row0[i]; ++i) M().Poke8(0xB800, 2 * (1 + i), row0[i]);
    M().Poke8(0xB800, 2 * (2 * 80 + 1), '\xC4');
  });
  // Trailing blanks and the empty rows below the last used one are dropped, but leading blanks and
  // the empty row between stay. Code C4h comes out as the Unicode line character.
  EXPECT_EQ(r.out, " Hello\n\n \u2500\n");
  r = RunScript("", [] { ShowPattern(); });
  EXPECT_EQ(r.out, "");
}

TEST(HeadlessRun, ScriptFilesAndTheRecording) {
  auto dir = testing::ScratchDir("run");
  { std::ofstream(dir / "bad.txt") << "wait 1\nkey Nope\n"; }
  HeadlessRun run;
  run.scriptPath = (dir / "bad.txt").string();
  std::ostringstream out, err;
  EXPECT_EQ(RunHeadless(
                run, [] {}, out, err),
            2);
  EXPECT_EQ(err.str(), run.scriptPath + ":2: unknown key name 'Nope'\n");

  run.scriptPath = (dir / "absent.txt").string();
  err.str("");
  EXPECT_EQ(RunHeadless(
                run, [] {}, out, err),
            2);
  EXPECT_NE(err.str().find("cannot read script"), std::string::npos);

  // With no script path the game simply runs without input.
  run.scriptPath.clear();
  run.wavPath = (dir / "tone.wav").string();
  err.str("");
  ASSERT_EQ(RunHeadless(
                run,
                [] {
                  testing::PlayTone();
                  IdleUntil(kSecond);
                },
                out, err),
            0)
      << err.str();
  std::vector<uint8_t> wav = testing::ReadBytes(dir / "tone.wav");
  ASSERT_GT(wav.size(), 44u);
  uint32_t data = testing::Le32(&wav[40]);
  EXPECT_EQ(data + 44, wav.size());
  // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
  // data. A frame is 4 bytes, two 16-bit channels, which is why the data size is divided by 4
  // below.
  EXPECT_EQ(testing::Le32(&wav[4]), data + 36);
  // One second of emulated time is one second of audio, give or take a frame.
  EXPECT_NEAR(double(data / 4), double(pc::kAudioRate), 2.0);
  int peak = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    peak = std::max(peak, std::abs(int(int16_t(testing::Le16(&wav[i])))));
  }
  EXPECT_GT(peak, 1000) << "the tone should be heard";
}

}  // namespace
}  // namespace host
