// Whole battles on a headless machine: the series and its commands, the outcome banners, start
// cells pointed at by the user, and snapshots of the battle screen.
#include "battle/run_battle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "battle/display.h"
#include "battle/outcome.h"
#include "settings/config.h"
#include "sys/music.h"
#include "tests/battle/screen_fixture.h"

namespace {

using battle_screen::BattleScreenTest;
using battle_screen::PictureColour;
using battle_screen::ScreenBattle;

constexpr uint8_t kEnterChar = 13, kEnterScan = 0x1C;
constexpr uint8_t kEscChar = 27, kEscScan = 0x01;
const std::vector<std::string> kWaitForever = {"L WAIT", "JMP L"};
const int16_t kOpen[7] = {-1, -1, -1, -1, -1, -1, -1};

// The colour of banner kind k's picture in the coded data file (screen tests' slots).
uint8_t BannerColour(int kind) { return uint8_t(16 + 3 + kind); }

class RunBattleTest : public BattleScreenTest {
 protected:
  void Battle(const int16_t (&a)[7]) {
    Capped([&a] { RunBattle(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); });
  }
  // The banner's picture shows through the hole in the middle of its top-left frame glyph.
  uint8_t BannerPicture() { return Vram()[10 * 320 + 10]; }
};

TEST_F(RunBattleTest, EnterStartsTheNextDuelAndEscapeEndsTheSeries) {
  WriteProgram("TANKA", kWaitForever);
  WriteProgram("TANKB", kWaitForever);
  UseNames("TANKA", "TANKB");
  config.duelCount = 3;
  KeyAt(4.0, kEnterChar, kEnterScan);
  KeyAt(10.0, kEscChar, kEscScan);
  Battle(kOpen);
  // The screen turns white before the first duel and after each duel played: two duels.
  EXPECT_EQ(host_.whiteScreens, 3);
  EXPECT_TRUE(BannerLineIs(60, "TANKA"));
  EXPECT_TRUE(BannerLineIs(90, "0:0"));
  EXPECT_TRUE(BannerLineIs(120, "TANKB"));
  EXPECT_EQ(BannerPicture(), BannerColour(3));
}

// During a duel the pointer is held to the mode buttons; afterwards it stays where that range
// put it until the host pointer moves again.
TEST_F(RunBattleTest, PointerStaysWhereTheDuelHeldIt) {
  WriteProgram("TANKA", kWaitForever);
  WriteProgram("TANKB", kWaitForever);
  UseNames("TANKA", "TANKB");
  host_.At(0.1, [](pc::Machine& m) { m.SetPointer(40, 30); });
  KeyAt(4.0, kEnterChar, kEnterScan);
  Battle(kOpen);
  pc::Regs r;
  r.ax = 3;
  machine_->Interrupt(0x33, r);
  EXPECT_EQ(r.cx, 416);  // screen x 208, the left end of the buttons' range
  EXPECT_EQ(r.dx, 170);
  machine_->SetPointer(41, 30);
  r.ax = 3;
  machine_->Interrupt(0x33, r);
  EXPECT_EQ(r.cx, 82);
  EXPECT_EQ(r.dx, 30);
}

TEST_F(RunBattleTest, BattleMusicPlaysThroughTheSeriesAndStopsAfterItsLastDuel) {
  WriteProgram("TANKA", kWaitForever);
  WriteProgram("TANKB", kWaitForever);
  UseNames("TANKA", "TANKB");
  config.duelCount = 2;
  FillMusicTable();
  const MusicGroup& battle = musicState.musicTable[6];
  std::vector<uint32_t> playing;
  auto sample = [&](pc::Machine&) {
    playing.push_back(musicState.musicPlaying ? musicState.musicPosition : 0);
  };
  host_.At(3.0, sample);
  KeyAt(4.0, kEnterChar, kEnterScan);
  host_.At(7.0, sample);
  KeyAt(10.0, kEscChar, kEscScan);
  Battle(kOpen);
  // One piece of the battle group for the whole series, the next piece for the next battle.
  EXPECT_EQ(playing, (std::vector<uint32_t>{battle.pieces[0].position, battle.pieces[0].position}));
  EXPECT_FALSE(musicState.musicPlaying);
  EXPECT_FALSE(musicState.musicFading);
  EXPECT_EQ(battle.next, 2);
}

TEST_F(RunBattleTest, SingleDuelBannerByHowItEnded) {
  struct Case {
    const char* what;
    std::vector<std::string> program1, program2;
    int16_t x1, dir1, x2, dir2;
    bool enter;
    const char *line1, *line2, *line3;
    int kind;
  };
  const std::vector<std::string> fire = {"FILO 9", "L WAIT", "JMP L"};
  const Case cases[] = {
      {"broken off", kWaitForever, kWaitForever, 2, 1, 5, 0, true, "WALKA", "ZOSTAcA", "PRZERWANA",
       4},
      // A shell at a tank next to the shooter takes both.
      {"draw", fire, kWaitForever, 4, 1, 5, 0, false, "ONE", "ZREMISOWAc Z", "TWO", 3},
      {"tank 1 won", fire, kWaitForever, 2, 1, 5, 0, false, "ONE", "POKONAc", "TWO", 2},
      {"tank 2 won", kWaitForever, fire, 2, 1, 5, 3, false, "ONE", "PRZEGRAc Z", "TWO", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    WriteProgram("ONE", c.program1);
    WriteProgram("TWO", c.program2);
    UseNames("ONE", "TWO");
    if (c.enter) KeyAt(3.0, kEnterChar, kEnterScan);
    const int16_t args[7] = {5, c.x1, 5, c.dir1, c.x2, 5, c.dir2};
    host_.capSeconds = 60;
    Battle(args);
    EXPECT_TRUE(BannerLineIs(60, c.line1));
    EXPECT_TRUE(BannerLineIs(90, c.line2));
    EXPECT_TRUE(BannerLineIs(120, c.line3));
    EXPECT_EQ(BannerPicture(), BannerColour(c.kind));
  }
}

TEST(OutcomeBanner, SeriesScoreLeavesOutDrawsAndBrokenOffDuels) {
  config = DefaultConfig();
  config.tankProgramA = {2, {'A', '1'}};
  config.tankProgramB = {2, {'B', '2'}};
  BattleState s;
  s.wins1 = 1;
  s.wins2 = 1;
  const OutcomeBanner b = SeriesScoreBanner(s);
  EXPECT_EQ(b.line1, "A1");
  EXPECT_EQ(b.line2, "1:1");
  EXPECT_EQ(b.line3, "B2");
  EXPECT_EQ(b.kind, 3);
  s.wins1 = 12;
  s.wins2 = 0;
  EXPECT_EQ(SeriesScoreBanner(s).line2, "12:0");
}

TEST_F(RunBattleTest, StartCellsPointedAtByTheUser) {
  WriteProgram("A", kWaitForever);
  WriteProgram("B", kWaitForever);
  UseNames("A", "B");
  config.askStartPositions = 1;
  ScreenBattle battle;
  const uint8_t grass = PictureColour(TerrainPicture(kCellGrass));
  const uint8_t cursor = PictureColour(kStartCursorPicture);
  std::string prompt2, prompt1, promptAgain;
  uint8_t movedCursor = 0, leftCell = 0;
  // Pixels of tank 2's cell (6, 5) that are not grass: while tank 1 is placed, and once both
  // tanks are placed.
  int tankWhilePlacing = -1, tankAfterwards = -1;
  auto notGrass = [this, &grass] {
    int n = 0;
    for (int y = 100; y < 120; ++y) {
      for (int x = 120; x < 140; ++x) n += Vram()[y * 320 + x] != grass;
    }
    return n;
  };
  // Tank 2 first: any key takes the prompt away, the arrows move the cursor, Enter takes it.
  host_.At(2.0, [&](pc::Machine& m) {
    prompt2 = TextAt(57, 95, 7);
    m.PushKeystroke('x', 0x2D);
  });
  KeyAt(2.5, 0, 77);
  host_.At(2.6, [&](pc::Machine&) {
    movedCursor = Vram()[90 * 320 + 110];
    leftCell = Vram()[90 * 320 + 90];
  });
  KeyAt(2.7, 0, 77);
  KeyAt(2.9, 0, 80);
  KeyAt(3.1, kEnterChar, kEnterScan);
  // Tank 1: a click on tank 2's cell is refused and the prompt comes again.
  host_.At(4.0, [&](pc::Machine& m) {
    prompt1 = TextAt(57, 95, 7);
    m.PushKeystroke(' ', 0x39);
  });
  host_.At(4.4, [&](pc::Machine&) { tankWhilePlacing = notGrass(); });
  ClickAt(4.5, 125, 105);
  host_.At(5.5, [&](pc::Machine& m) {
    promptAgain = TextAt(57, 95, 7);
    m.PushKeystroke(' ', 0x39);
  });
  ClickAt(6.0, 45, 65);
  Capped([&] { battle.Start(kOpen); });
  tankAfterwards = notGrass();
  EXPECT_EQ(prompt2, "USTAW B");
  EXPECT_EQ(movedCursor, cursor);
  EXPECT_EQ(leftCell, grass);
  EXPECT_EQ(prompt1, "USTAW A");
  EXPECT_EQ(tankWhilePlacing, 0);  // the field view alone, without tank 2
  EXPECT_GT(tankAfterwards, 0);
  EXPECT_EQ(promptAgain, "USTAW A");
  const BattleState& s = *battle.state;
  EXPECT_EQ(s.tank2.x, 6);
  EXPECT_EQ(s.tank2.y, 5);
  EXPECT_EQ(s.tank1.x, 2);
  EXPECT_EQ(s.tank1.y, 3);
}

TEST_F(RunBattleTest, SnapshotsOfTheBattleScreen) {
  if (!UseRealData()) GTEST_SKIP() << "korvanta.dat has not been built";
  WriteProgram("HUNTER",
               {"L RADAR", "JNZ S", "FORWD 2", "RIGHT 1", "FILO 5", "JMP L", "S FIRE 3", "JMP L"});
  WriteProgram("RUNNER", {"L FORWD 3", "LEFT 1", "MINE", "FORWD 2", "TRGT 1", "FILO 9", "JMP L"});
  WriteField("ARENA", {"......T...", ".R....T...", "...~~.....", "...~~..O..", ".T.......s",
                       "......gg.s", "..b...gg..", ".......R..", "ss...T....", "ss........"});
  UseNames("HUNTER", "RUNNER", "ARENA");
  const int16_t args[7] = {3, 1, 5, 1, 7, 2, 2};
  host_.At(4.1, [this](pc::Machine&) { Snapshot("battle-normal.png"); });
  KeyAt(5.0, 0, 59);  // F1: step mode
  host_.At(6.5, [this](pc::Machine&) { Snapshot("battle-step.png"); });
  KeyAt(7.0, 0, 60);
  KeyAt(8.0, kEnterChar, kEnterScan);
  host_.At(12.0, [this](pc::Machine&) { Snapshot("battle-outcome.png"); });
  host_.capSeconds = 60;
  Battle(args);
  for (const char* name : {"battle-normal.png", "battle-step.png", "battle-outcome.png"}) {
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(KORVANTA_BINARY_DIR) / "snapshots" / name))
        << name;
  }
}

}  // namespace
