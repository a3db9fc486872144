// The battle screen's drawing: the trace lines, the panel, and the view's sprites wrapping at
// its edges like the field.
#include "battle/display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/run_battle.h"
#include "rules/actions.h"
#include "rules/setup.h"
#include "settings/config.h"
#include "tests/battle/screen_fixture.h"
#include "tests/rules/duel_fixture.h"

namespace {

using battle_screen::BattleScreenTest;
using battle_screen::PictureColour;

std::string Padded(std::string s) {
  s.resize(14, ' ');
  return s;
}

TEST(TraceLine, InstructionWithItsOperands) {
  struct Case {
    CodeRecord record;
    const char* shown;
  };
  const Case cases[] = {
      {{kOpMov, 112, 251}, "MOV A =5"},     // MOV A,-5
      {{kOpCmp, 112, 66}, "CMP A B"},       // a byte is named by its value, whatever its kind:
      {{kOpMov, 113, 70}, "MOV B F"},       // 66 and 113 give B, 70 F
      {{kOpFire, 0, 70}, "FIRE F"},         //
      {{kOpFilo, 0, 66}, "FILO B"},         //
      {{kOpMov, 111, 76}, "MOV Y L"},       //
      {{kOpMov, 110, 82}, "MOV X R"},       //
      {{kOpMov, 110, 109}, "MOV X 109"},    // next to the register codes
      {{kOpMov, 110, 118}, "MOV X 118"},    //
      {{kOpSeek, 200, 0}, "SEEK =56 1"},    // a direction that is no letter is a signed number
      {{kOpAdd, 114, 115}, "ADD C D"},      // a register as the value
      {{kOpMov, 117, 2}, "MOV Z 2"},        // the count register of FORWD 2
      {{kOpLoop, 2, 117}, "LOOP 2 Z"},      //
      {{kOpJmp, 200, 0}, "JMP 200"},        // a label is an unsigned instruction number,
      {{kOpCall, 113, 0}, "CALL 113"},      // never a letter
      {{kOpLoop, 66, 113}, "LOOP 66 B"},    //
      {{kOpIfsht, 0, 0}, "IFSHT 0"},        // IFSHT OFF
      {{kOpSeek, 'F', 1}, "SEEK F 2"},      // object constants are counted from one
      {{kOpTouch, 'L', 12}, "TOUCH L 13"},  //
      {{kOpLook, 'B', 116}, "LOOK B E"},    //
      {{kOpFire, 0, 253}, "FIRE =3"},       // unused first operand left out
      {{kOpSgn, 110, 156}, "SGN X =100"},   //
      {{kOpRadar, 9, 9}, "RADAR"},          //
      {{0, 1, 2}, "WAIT"},                  // a damaged opcode acts, and shows, as WAIT
      {{99, 1, 2}, "WAIT"},                 //
  };
  for (const Case& c : cases) {
    TankState t;
    t.code[0] = c.record;
    t.codeCount = 1;
    EXPECT_EQ(TraceInstructionLine(t), Padded(c.shown)) << c.shown;
  }
  TankState ended;
  ended.codeCount = 1;
  ended.ip = 2;
  EXPECT_EQ(TraceInstructionLine(ended), Padded(""));
}

TEST(TraceLine, RegisterPairs) {
  TankState t;
  t.X = -100;
  t.Y = 100;
  t.A = -5;
  t.C = 7;
  t.D = -1;
  t.E = 127;
  t.Z = -128;
  EXPECT_EQ(TraceRegisterLine(t, 0), "X:=100  Y:100 ");
  EXPECT_EQ(TraceRegisterLine(t, 1), "A:=5    B:0   ");
  EXPECT_EQ(TraceRegisterLine(t, 2), "C:7     D:=1  ");
  EXPECT_EQ(TraceRegisterLine(t, 3), "E:127   Z:=128");
}

TEST(PanelNameLine, NameAsItIsAndWinsInThreeCharacters) {
  EXPECT_EQ(PanelNameLine(1, "DEMO", 0), "1:DEMO  0");
  EXPECT_EQ(PanelNameLine(2, "ABCDEFGH", 12), "2:ABCDEFGH 12");
  EXPECT_EQ(PanelNameLine(1, "", 255), "1:255");
}

class DisplayTest : public BattleScreenTest {
 protected:
  void SetUp() override {
    BattleScreenTest::SetUp();
    Palette palette;
    LoadBattlePictures(*sheet_, palette);
    offscreen_->fill(0);
    s_.sheet = sheet_->data();
    s_.offscreen = offscreen_->data();
  }

  // A tank placed at (x, y) heading dir that has just begun the action `line`.
  void Act(int side, int x, int y, int dir, const std::string& line) {
    UseBattleField(s_, FieldGrid{}, side);
    BeginDuel(s_);
    const int16_t args[7] = {
        5, int16_t(x), int16_t(y), int16_t(dir), int16_t(x == 0 ? 1 : 0), int16_t(side - 1), 0};
    BeginSeries(s_, BattleSettings{}, args, 1);
    InitTank(s_.tank2, {});
    PlaceTank(s_, s_.tank2, 2);
    const std::vector<CodeRecord> code = Compile({line});
    InitTank(s_.tank1, code);
    PlaceTank(s_, s_.tank1, 1);
    PerformAction(s_, s_.tank1, s_.tank2, 1);
    PerformAction(s_, s_.tank2, s_.tank1, 2);
  }

  uint8_t At(int x, int y) { return Vram()[y * 320 + x]; }

  BattleState s_;
  std::unique_ptr<ScreenImage> sheet_ = std::make_unique<ScreenImage>();
  std::unique_ptr<ScreenImage> offscreen_ = std::make_unique<ScreenImage>();
};

TEST_F(DisplayTest, TankAcrossTheEdgeShowsOnBothSides) {
  struct Case {
    int side, x, y, dir;
    // Pixels that show the turret, the terrain through its transparent top, and one left as
    // it was because no region covers it.
    int turretX1, turretY1, turretX2, turretY2, topX, topY, untouchedX, untouchedY;
  };
  const Case cases[] = {
      // East from column 9, half way: x 190..199 and 0..9.
      {10, 9, 5, 1, 199, 110, 0, 110, 195, 101, 10, 110},
      // North from row 0: rows 190..199 and 0..9.
      {10, 3, 0, 0, 70, 199, 70, 5, 70, 191, 70, 10},
      // A field of seven columns wraps at pixel 140.
      {7, 6, 2, 1, 139, 50, 0, 50, 135, 41, 10, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " from " << c.x << "," << c.y);
    std::fill_n(Vram(), 64000, 0);
    Act(c.side, c.x, c.y, c.dir, "FORWD 1");
    ComposeTurnFrame(s_, 10);
    const uint8_t turret = PictureColour(TurretPicture(c.dir));
    EXPECT_EQ(At(c.turretX1, c.turretY1), turret);
    EXPECT_EQ(At(c.turretX2, c.turretY2), turret);
    EXPECT_EQ(At(c.topX, c.topY), PictureColour(TerrainPicture(kCellGrass)));
    EXPECT_EQ(At(c.untouchedX, c.untouchedY), 0);
  }
}

TEST_F(DisplayTest, FastModeDrawsNothingInTheView) {
  Act(10, 4, 4, 1, "FORWD 1");
  s_.displayMode = kFastMode;
  std::fill_n(Vram(), 64000, 0);
  DrawField(s_);
  ComposeTurnFrame(s_, 5);
  ShowExplosionCell(s_, 2, 2, 3);
  EXPECT_TRUE(std::all_of(Vram(), Vram() + 64000, [](uint8_t v) { return v == 0; }));
  // The panel is drawn in every mode.
  s_.tank1.ip = 1;
  ShowTrace(s_.tank1, 1);
  EXPECT_EQ(TextAt(222, 55, 14), Padded("FORWD 1"));
}

TEST_F(DisplayTest, ExplosionOverItsCellsTerrain) {
  UseBattleField(s_, FieldFromRows({"..........", "..........", "..~......."}), 10);
  ShowExplosionCell(s_, 2, 2, 4);
  ShowExplosionCell(s_, 5, 2, 10);
  EXPECT_EQ(At(45, 50), PictureColour(ExplosionPicture(4)));
  EXPECT_EQ(At(45, 41), PictureColour(TerrainPicture(kCellWater)));  // transparent rows
  EXPECT_EQ(At(105, 50), PictureColour({6, 9}));  // the last picture has a cell of its own
}

TEST_F(DisplayTest, PanelFrameAndNames) {
  UseNames("TANKA", "B2", "");
  s_.wins1 = 3;
  DrawPanel(s_);
  const std::string rows[] = {" !!!!!!!!!!%", "&@ABCDEFGHI+", "89999999999="};
  const int rowNumbers[] = {0, 17, 19};
  for (int i = 0; i < 3; ++i) {
    std::string shown;
    for (int c = 0; c < 12; ++c) shown += char(CellCodeAt(20 + c, rowNumbers[i]));
    EXPECT_EQ(shown, rows[i]);
  }
  EXPECT_EQ(TextAt(221, 15, 10), "1:TANKA  3");
  EXPECT_EQ(TextAt(221, 25, 7), "2:B2  0");
}

}  // namespace
