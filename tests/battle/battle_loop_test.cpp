// The duel on screen, on the virtual clock: turns of twenty ticks, the commands between turns
// and in step mode, keys the programs see, fast mode and the way back.
#include "battle/battle_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/display.h"
#include "sys/mouse.h"
#include "tests/battle/screen_fixture.h"

namespace {

using battle_screen::BattleScreenTest;
using battle_screen::kTickCycles;
using battle_screen::PictureColour;
using battle_screen::ScreenBattle;

constexpr uint8_t kEnterChar = 13, kEnterScan = 0x1C;
const std::vector<std::string> kWaitForever = {"L WAIT", "JMP L"};

// The test that runs the duel reads these from the hooks' context.
struct Watch {
  std::vector<uint64_t> frameTimes, turnEnds;
  std::vector<int> registerA;  // tank 1's A after each turn
  std::function<void(BattleState&, uint8_t before)> afterInput;
};

Watch& WatchOf(BattleState& s) { return *static_cast<Watch*>(s.hookContext); }

class BattleLoopTest : public BattleScreenTest {
 protected:
  // Tank 1 at (x1, y1) heading east runs program A, tank 2 at (7, 7) heading north runs B.
  void StartDuel(int x1 = 2, int y1 = 2) {
    UseNames("A", "B");
    battle_.hooks.turnEnded = [](BattleState& s) {
      WatchOf(s).turnEnds.push_back(pc::TheMachine().Now());
      WatchOf(s).registerA.push_back(s.tank1.A);
    };
    battle_.hooks.beginFrame = [](BattleState& s, int frame) {
      ScreenHooks().beginFrame(s, frame);
      WatchOf(s).frameTimes.push_back(pc::TheMachine().Now());
    };
    battle_.hooks.pollInput = [](BattleState& s) {
      const uint8_t before = s.displayMode;
      ScreenHooks().pollInput(s);
      if (WatchOf(s).afterInput) WatchOf(s).afterInput(s, before);
    };
    battle_.state->hookContext = &watch_;
    const int16_t args[7] = {5, int16_t(x1), int16_t(y1), 1, 7, 7, 0};
    battle_.Start(args);
  }
  void Run() {
    Capped([this] { RunDuel(*battle_.state); });
  }
  BattleState& S() { return *battle_.state; }

  ScreenBattle battle_;
  Watch watch_;
};

TEST_F(BattleLoopTest, EveryFrameIsOneTickAndATurnTwenty) {
  WriteProgram("A", {"L FORWD 1", "RIGHT 1", "JMP L"});
  WriteProgram("B", kWaitForever);
  StartDuel();
  KeyAt(8.0, kEnterChar, kEnterScan);
  Run();
  ASSERT_GE(watch_.turnEnds.size(), 15u);
  for (size_t i = 1; i < watch_.frameTimes.size(); ++i) {
    ASSERT_EQ(watch_.frameTimes[i] - watch_.frameTimes[i - 1], kTickCycles) << "frame " << i;
  }
  for (size_t i = 1; i < watch_.turnEnds.size(); ++i) {
    EXPECT_EQ(watch_.turnEnds[i] - watch_.turnEnds[i - 1], 20 * kTickCycles) << "turn " << i;
  }
  EXPECT_TRUE(S().abortDuel);
  EXPECT_EQ(S().duelsLeft, 0);
}

TEST_F(BattleLoopTest, KeyDuringATurnIsSeenInExactlyOneTurn) {
  WriteProgram("A", {"L ISKEY 65", "JNZ W", "INC A", "W WAIT", "JMP L"});
  WriteProgram("B", kWaitForever);
  StartDuel();
  constexpr double kPressed = 3.3;
  KeyAt(kPressed, 'a', 0x1E);
  KeyAt(6.0, kEnterChar, kEnterScan);
  Run();
  // The turn running when the key came, and the one after it.
  const auto during = std::find_if(watch_.turnEnds.begin(), watch_.turnEnds.end(),
                                   [](uint64_t t) { return t > battle_screen::Cycles(kPressed); });
  ASSERT_LT(during + 1, watch_.turnEnds.end());
  const size_t k = size_t(during - watch_.turnEnds.begin());
  EXPECT_EQ(watch_.registerA[k], 0);
  EXPECT_EQ(watch_.registerA[k + 1], 1);
  EXPECT_EQ(watch_.registerA.back(), 1);
  // The key that is no command was taken and left the duel going.
  EXPECT_GT(watch_.turnEnds.size(), k + 3);
}

TEST_F(BattleLoopTest, FastModeLeavesTheViewAndTheWayBackRedrawsIt) {
  WriteProgram("A", {"L INC A", "FORWD 1", "JMP L"});
  WriteProgram("B", kWaitForever);
  StartDuel(0, 2);
  std::vector<uint8_t> frozen;
  int fastTurns = 0, viewChanges = 0;
  bool redrawn = false;
  auto view = [this] {
    std::vector<uint8_t> v;
    for (int y = 0; y < kViewPixels; ++y)
      v.insert(v.end(), Vram() + 320 * y, Vram() + 320 * y + 200);
    return v;
  };
  watch_.afterInput = [&](BattleState& s, uint8_t before) {
    if (s.displayMode == kFastMode) {
      if (before != kFastMode) frozen = view();
      ++fastTurns;
      if (view() != frozen) ++viewChanges;
    } else if (before == kFastMode) {
      redrawn = true;
      // The tank stands on its cell, the rest of its row is bare grass again.
      const uint8_t grass = PictureColour(TerrainPicture(kCellGrass));
      const uint8_t turret = PictureColour(TurretPicture(1));
      for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(Vram()[(40 + 10) * 320 + 20 * x + 10], x == s.tank1.x ? turret : grass)
            << "cell " << x;
      }
      // The trace went on meanwhile: it shows the registers after the last action.
      auto shown = std::make_unique<TankState>(s.tank1);
      shown->A = int8_t(watch_.registerA.back());
      EXPECT_EQ(TextAt(222, 55, 14), "FORWD 1       ");
      EXPECT_EQ(TextAt(222, 75, 14), TraceRegisterLine(*shown, 1));
    }
  };
  KeyAt(2.0, 0, 61);  // F3
  KeyAt(4.0, 0, 60);  // F2
  KeyAt(5.0, kEnterChar, kEnterScan);
  Run();
  EXPECT_TRUE(redrawn);
  EXPECT_GT(fastTurns, 20);
  EXPECT_EQ(viewChanges, 0);
}

TEST_F(BattleLoopTest, StepModeTracesMovOfMinusFive) {
  WriteProgram("A", {"MOV A,-5", "L WAIT", "JMP L"});
  WriteProgram("B", {});
  StartDuel();
  S().displayMode = kStepMode;
  std::string before, beforeRegs, after, afterRegs;
  host_.At(3.0, [&](pc::Machine& m) {
    before = TextAt(222, 55, 14);
    beforeRegs = TextAt(222, 75, 14);
    m.PushKeystroke(' ', 0x39);  // one step
  });
  host_.At(4.0, [&](pc::Machine& m) {
    after = TextAt(222, 55, 14);
    afterRegs = TextAt(222, 75, 14);
    m.PushKeystroke(0, 60);  // F2: run on
  });
  KeyAt(5.0, kEnterChar, kEnterScan);
  Run();
  EXPECT_EQ(before, "MOV A =5      ");
  EXPECT_EQ(beforeRegs, "A:0     B:0   ");
  EXPECT_EQ(after, "WAIT          ");
  EXPECT_EQ(afterRegs, "A:=5    B:0   ");
  EXPECT_EQ(S().tank1.A, -5);
}

TEST(BattleCommand, KeysAndClicks) {
  struct KeyCase {
    uint8_t character, scan;
    BattleCommand command;
  };
  const KeyCase keys[] = {
      {0, 59, BattleCommand::kStepMode},     {0, 60, BattleCommand::kNormalMode},
      {0, 61, BattleCommand::kFastMode},     {13, 0x1C, BattleCommand::kEndDuel},
      {27, 0x01, BattleCommand::kEndSeries}, {'a', 0x1E, BattleCommand::kNone},
      {0, 62, BattleCommand::kNone},         {';', 59, BattleCommand::kNone},  // not F1
  };
  for (const KeyCase& k : keys) {
    EXPECT_EQ(KeyCommand(k.character, k.scan), k.command) << int(k.character) << "/" << int(k.scan);
  }
  struct ClickCase {
    uint16_t buttons;
    int x, y;
    BattleCommand command;
  };
  const ClickCase clicks[] = {
      {1, 215, 178, BattleCommand::kStepMode},   {1, 237, 187, BattleCommand::kStepMode},
      {1, 249, 180, BattleCommand::kNormalMode}, {1, 305, 187, BattleCommand::kFastMode},
      {1, 238, 180, BattleCommand::kEndDuel},    {1, 283, 188, BattleCommand::kEndDuel},
      {2, 220, 180, BattleCommand::kEndSeries},  {3, 220, 180, BattleCommand::kEndSeries},
      {0, 220, 180, BattleCommand::kNone},
  };
  for (const ClickCase& c : clicks) {
    EXPECT_EQ(MouseCommand(c.buttons, c.x, c.y), c.command) << c.x << "," << c.y;
  }
}

TEST_F(BattleLoopTest, ClicksOnTheModeButtonsAndElsewhere) {
  WriteProgram("A", kWaitForever);
  WriteProgram("B", kWaitForever);
  StartDuel();
  std::vector<int> modes;
  watch_.afterInput = [&](BattleState& s, uint8_t before) {
    if (s.displayMode != before) modes.push_back(s.displayMode);
  };
  ClickAt(2.0, 290, 182);  // fast
  ClickAt(3.0, 255, 182);  // normal
  ClickAt(4.0, 230, 175);  // in the strip, off the buttons: the duel ends
  Run();
  EXPECT_EQ(modes, (std::vector<int>{kFastMode, kNormalMode}));
  EXPECT_TRUE(S().abortDuel);
}

// ISKEY looks at every byte of the waiting keystrokes, character and scan code alike.
TEST(BiosKeyBufferHit, EveryWaitingByteCountsASmallLetterAsItsCapital) {
  pc::Machine m;
  pc::SetTheMachine(&m);
  auto s = std::make_unique<BattleState>();
  EXPECT_FALSE(BiosKeyBufferHit(*s, 0));  // nothing waits
  m.PushKeystroke('a', 0x1E);
  m.PushKeystroke(205, 0x2C);
  struct Case {
    int16_t value;
    bool hit;
  };
  const Case cases[] = {{'A', true},  {'a', false}, {0x1E, true}, {5, true},
                        {0x2C, true}, {205, false}, {6, false}};
  for (const Case& c : cases) EXPECT_EQ(BiosKeyBufferHit(*s, c.value), c.hit) << c.value;
  // A damaged head must not make it read outside the ring.
  m.Poke16(0x40, pc::kKbdHead, 0x100);
  EXPECT_FALSE(BiosKeyBufferHit(*s, 'A'));
  pc::SetTheMachine(nullptr);
}

}  // namespace
