/*
 * Plays short duels through the Duel fixture and checks what single actions do to the tanks, the
 * field, the shells and the recorded effects: driving, bumping, laying, turning, firing and radar.
 * Whole turns go through Turn or Turns, which clear the recorded effects and explosions first, so
 * an assertion on those lists speaks of the last turn alone. Where the state between two steps
 * matters, a test calls RunProgram and then PerformAction itself, in that order, because the
 * program picks the action to perform. Directions run clockwise from 0 for north, and y grows
 * southward.
 */
#include "rules/actions.h"

#include <gtest/gtest.h>

#include "rules/interpreter.h"
#include "rules/results.h"
#include "tests/rules/duel_fixture.h"

namespace {

const std::vector<std::string> kIdle = {"L WAIT", "JMP L"};

// Appends the idle loop, so that once a test's own instructions are used up the tank waits turn
// after turn instead of running off the end of its program.
std::vector<std::string> Then(std::vector<std::string> lines) {
  lines.insert(lines.end(), kIdle.begin(), kIdle.end());
  return lines;
}

std::vector<std::string> Grass() { return std::vector<std::string>(10, ".........."); }

TEST(Movement, ForwardFiveMovesOneCellAPerTurnForFiveTurns) {
  Duel d(Then({"FORWD 5"}), {2, 5, 1}, kIdle, {8, 8, 0});
  for (int turn = 1; turn <= 5; ++turn) {
    d.Turn();
    EXPECT_EQ(d.t1().x, 2 + turn);
    EXPECT_TRUE(d.t1().moved);
    EXPECT_TRUE(HasEffect(d.effects, 2, 0)) << "setting off on grass";
  }
  // The sixth turn finds the five moves used up, so the tank idles on column 2 + 5 = 7.
  d.Turn();
  EXPECT_EQ(d.t1().x, 7);
  EXPECT_FALSE(d.t1().moved);
}

// The sign of the register gives the way and its size the number of moves. With -2 and the hull
// facing north the tank backs south from y 5 to 6 to 7, then stands still, and the hull direction
// never changes.
TEST(Movement, ForwardWithANegativeRegisterGoesBack) {
  Duel d(Then({"MOV C,-2", "FORWD C"}), {5, 5, 0}, kIdle, {8, 1, 0});
  d.Turn();
  EXPECT_EQ(d.t1().y, 6);
  d.Turn();
  EXPECT_EQ(d.t1().y, 7);
  d.Turn();
  EXPECT_EQ(d.t1().y, 7);
  EXPECT_EQ(d.t1().hullDir, 0);
}

TEST(Movement, WrapsAroundTheField) {
  // On a 6 x 6 field, going north from row 0 wraps to row 5, and the second move ends on row 4.
  Duel d(Then({"FORWD 2"}), {5, 0, 0}, kIdle, {1, 1, 0}, std::vector<std::string>(6, "......"));
  d.Turns(2);
  EXPECT_EQ(d.t1().y, 4);
}

TEST(Movement, SenseZeroIsOnlyStandingStill) {
  // FORWD 0 on the tank's own mine: no move, so the mine does not go off.
  Duel d(Then({"MINE", "FORWD 0"}), {3, 3, 1}, kIdle, {8, 8, 0});
  d.Turns(2);
  EXPECT_FALSE(d.t1().moved);
  EXPECT_TRUE(d.t1().alive);
  EXPECT_EQ(d.cell(3, 3), kCellMineOnGrass);
}

struct BumpCase {
  const char* name;
  char obstacle;
  int effect;
};

class BumpTest : public testing::TestWithParam<BumpCase> {};

TEST_P(BumpTest, SoundsPushesAndStays) {
  const BumpCase& c = GetParam();
  std::vector<std::string> rows = Grass();
  // Rows are indexed by y first, so this is the cell x 3, y 5, directly east of the tank.
  rows[5][3] = c.obstacle;
  // Grass as the obstacle stands for the enemy case: the field stays open and tank 2 itself is
  // parked on the cell ahead.
  const bool enemy = c.obstacle == '.';
  Duel d(Then({"FORWD 1"}), {2, 5, 1}, kIdle, enemy ? Start{3, 5, 0} : Start{8, 8, 0}, rows);
  // Running just these two steps leaves out the rest of the turn, so the effects and frames
  // compared below come from tank 1's action alone.
  RunProgram(d.state(), d.t1(), d.t2(), 1);
  PerformAction(d.state(), d.t1(), d.t2(), 1);
  EXPECT_EQ(d.effects, (Effects{{2, 0}, {c.effect, 800}}));
  EXPECT_EQ(d.t1().x, 2);
  EXPECT_TRUE(d.t1().moved);
  EXPECT_EQ(d.t1().prevX, 3) << "the bumped cell is the tank's second cell this turn";
  // The tank's picture is pushed up to 4 pixels toward the obstacle and is back at rest by frame
  // 9. A cell is 20 pixels, so column 2 rests at pixel 40 and row 5 at pixel 100.
  const int pushes[20] = {0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(d.t1().frames[i].pixelX, 40 + pushes[i]) << i;
    EXPECT_EQ(d.t1().frames[i].pixelY, 100);
  }
}

// The last argument takes each case's name as the test name; GoogleTest needs these unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Obstacles, BumpTest,
                         testing::Values(BumpCase{"Rock", 'R', 7}, BumpCase{"Barrel", 'O', 8},
                                         BumpCase{"Block", 'K', 9}, BumpCase{"Enemy", '.', 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tank 1 is judged first, against the cell tank 2 still stands on. Tank 2 is judged second, and
// both the cell tank 1 has entered and the one it is leaving count as taken. Swapping the order
// would change the result of each of the three duels.
TEST(Movement, TankTwoIsJudgedAfterTankOnesMove) {
  // Head on across one free cell: tank 1 takes it, tank 2 bumps into tank 1.
  Duel meet(Then({"FORWD 1"}), {2, 5, 1}, Then({"FORWD 1"}), {4, 5, 3});
  meet.Turn();
  EXPECT_EQ(meet.t1().x, 3);
  EXPECT_EQ(meet.t2().x, 4);
  EXPECT_TRUE(HasEffect(meet.effects, 10, 800));
  // Following: tank 2 may not enter the cell tank 1 is leaving.
  Duel follow(Then({"FORWD 1"}), {3, 5, 1}, Then({"FORWD 1"}), {2, 5, 1});
  follow.Turn();
  EXPECT_EQ(follow.t1().x, 4);
  EXPECT_EQ(follow.t2().x, 2);
  // Tank 2 ahead is not blocked by tank 1 behind it.
  Duel lead(Then({"FORWD 1"}), {2, 5, 1}, Then({"FORWD 1"}), {3, 5, 1});
  lead.Turn();
  EXPECT_EQ(lead.t1().x, 2) << "tank 1 bumps into tank 2, which has not moved yet";
  EXPECT_EQ(lead.t2().x, 4);
}

// The effects take two turns. Driving in fells the tree into a branch, code 14, without hiding the
// tank. The next action still sets off with the branch sound, and after that turn the tank is
// camouflaged and the cell is plain grass.
TEST(World, TreeFallsUnderATankAndItsBranchIsPickedUp) {
  std::vector<std::string> rows = Grass();
  rows[5][3] = 'T';
  Duel d(Then({"FORWD 1", "RIGHT 1"}), {2, 5, 1}, kIdle, {8, 8, 0}, rows);
  d.Turn();
  EXPECT_EQ(d.t1().x, 3);
  EXPECT_TRUE(HasEffect(d.effects, 11, 0));
  EXPECT_EQ(d.cell(3, 5), 14) << "the tree fell into a branch";
  EXPECT_FALSE(d.t1().camouflaged);
  d.Turn();
  EXPECT_TRUE(HasEffect(d.effects, 3, 0)) << "the turn sets off from a branch";
  EXPECT_TRUE(d.t1().camouflaged);
  EXPECT_EQ(d.cell(3, 5), kCellGrass);
}

// A tank that lays a mine stands on it unharmed. Driving off leaves the mine quiet, but a bump
// counts as a move that ends on the same cell, so the rock ahead makes the tank set off its own
// mine and lose.
TEST(World, OwnMineGoesOffOnlyUnderABumpingTank) {
  Duel away(Then({"MINE", "FORWD 1"}), {2, 5, 1}, kIdle, {8, 8, 0});
  away.Turn();
  EXPECT_EQ(away.cell(2, 5), kCellMineOnGrass);
  EXPECT_TRUE(HasEffect(away.effects, 16, 0));
  away.Turn();
  EXPECT_TRUE(away.explosions.empty());
  EXPECT_TRUE(away.t1().alive);

  std::vector<std::string> rows = Grass();
  rows[5][3] = 'R';
  Duel bump(Then({"MINE", "FORWD 1"}), {2, 5, 1}, kIdle, {8, 8, 0}, rows);
  bump.Turns(2);
  EXPECT_EQ(bump.explosions, (std::vector<std::pair<int, int>>{{2, 5}}));
  EXPECT_EQ(bump.state().explosionGrid[2][5], 0) << "set off after the frames";
  EXPECT_FALSE(bump.t1().alive);
  EXPECT_EQ(bump.cell(2, 5), kCellGrass);
  EXPECT_EQ(DuelOutcome(bump.state()), DuelEnd::kTank2Won);
}

TEST(World, DrivingOntoAMineSetsItOff) {
  std::vector<std::string> rows = Grass();
  rows[5][3] = 'M';
  Duel d(Then({"FORWD 1"}), {2, 5, 1}, kIdle, {8, 8, 0}, rows);
  d.Turn();
  EXPECT_EQ(d.explosions, (std::vector<std::pair<int, int>>{{3, 5}}));
  EXPECT_FALSE(d.t1().alive);
}

struct LayCase {
  const char* name;
  char ground;
  bool mine;
  CellCode result;
  int effect;  // 0: silent
};

class LayTest : public testing::TestWithParam<LayCase> {};

TEST_P(LayTest, CellAndSound) {
  const LayCase& c = GetParam();
  std::vector<std::string> rows = Grass();
  rows[4][4] = c.ground;
  Duel d(Then({c.mine ? "MINE" : "BLOCK"}), {4, 4, 0}, kIdle, {8, 8, 0}, rows);
  d.Turn();
  EXPECT_EQ(d.cell(4, 4), c.result);
  const Effects expected = c.effect ? Effects{{c.effect, 0}} : Effects{};
  EXPECT_EQ(d.effects, expected);
  EXPECT_EQ(d.t1().hullDir, 0) << "the spin leaves the direction";
}

// The results are cell codes: 27 and 29 are a mine on grass and on sand, 30 and 31 a block on
// grass and on gravel. The branch case gives 30, as grass would, so the branch is gone. In water
// the object sinks with its own sound and the cell stays water.
INSTANTIATE_TEST_SUITE_P(Grounds, LayTest,
                         testing::Values(LayCase{"MineOnGrass", '.', true, 27, 16},
                                         LayCase{"BlockOnGravel", 'g', false, 31, 17},
                                         LayCase{"MineOnSand", 's', true, 29, 16},
                                         LayCase{"BlockOnABranchRemovesIt", 'b', false, 30, 17},
                                         LayCase{"SinksInWater", '~', true, kCellWater, 18}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(World, LayingOnAMineOrBlockChangesNothing) {
  Duel d(Then({"MINE", "BLOCK"}), {4, 4, 0}, kIdle, {8, 8, 0});
  // The effects hold just the second turn, so the empty list proves that the refused BLOCK is
  // silent; the sound of laying the mine was cleared before.
  d.Turns(2);
  EXPECT_EQ(d.cell(4, 4), kCellMineOnGrass);
  EXPECT_TRUE(d.effects.empty());
}

TEST(Turning, HullAndTurretTurnTogetherTurretAlone) {
  // Hull and turret start at 0, 0. TRGT 1 gives 0, 1; RIGHT 1 turns both to 1, 2; LEFT 2 takes two
  // turns and wraps the hull below 0 to 3 with the turret at 0; TLFT 1 then wraps the turret to 3.
  Duel d(Then({"TRGT 1", "RIGHT 1", "LEFT 2", "TLFT 1"}), {4, 4, 0}, kIdle, {8, 8, 0});
  d.Turn();
  EXPECT_EQ(d.effects, (Effects{{13, 0}}));
  EXPECT_EQ(d.t1().hullDir, 0);
  EXPECT_EQ(d.t1().turretDir, 1);
  d.Turn();
  EXPECT_EQ(d.effects, (Effects{{2, 0}}));
  EXPECT_EQ(d.t1().hullDir, 1);
  EXPECT_EQ(d.t1().turretDir, 2);
  // A right turn into east shows east's rotation steps 3, 2, 1, 0 after four still frames.
  EXPECT_EQ(d.t1().frames[3].hullPicture, (SheetCell{2, 7}));
  EXPECT_EQ(d.t1().frames[4].hullPicture, (SheetCell{1, 0}));
  EXPECT_EQ(d.t1().frames[19].hullPicture, (SheetCell{1, 3}));
  EXPECT_EQ(d.t1().frames[19].turretPicture, (SheetCell{5, 7}));
  d.Turns(2);
  EXPECT_EQ(d.t1().hullDir, 3);
  EXPECT_EQ(d.t1().turretDir, 0);
  d.Turn();
  EXPECT_EQ(d.t1().turretDir, 3);
}

// With 0 atoms FIRE just clicks, effect 21, and the enemy gets no shot event. FILO spends no
// atoms, so the same distance fires.
TEST(Shots, FireNeedsAtomsFiloDoesNot) {
  Duel d(Then({"FIRE 3", "FILO 3"}), {4, 4, 0}, kIdle, {8, 8, 0}, {}, 0);
  d.Turn();
  EXPECT_EQ(d.effects, (Effects{{21, 0}}));
  EXPECT_FALSE(d.state().shells[0].active);
  EXPECT_FALSE(d.t2().shotPending) << "nothing was fired";
  d.Turn();
  EXPECT_TRUE(HasEffect(d.effects, 14, 0));
  EXPECT_TRUE(d.state().shells[0].active);
  EXPECT_TRUE(d.t2().shotPending);
}

TEST(Shots, SeventhShellClicks) {
  Duel d(Then({"FILO 9"}), {4, 4, 0}, kIdle, {8, 8, 0});
  // Marks all six shell slots as taken, so the shot finds none free and clicks.
  for (int i = 0; i < 6; ++i) {
    ShellSlot& sl = d.state().shells[i];
    sl.active = true;
    sl.turnNo = 1;
    sl.curX = sl.farX = 0;
    sl.curY = 9;
    sl.farY = 0;  // never freed this turn
    sl.lastTurn = 1;
    sl.endFrame = 6;
  }
  d.Turn();
  EXPECT_TRUE(HasEffect(d.effects, 21, 0));
  EXPECT_FALSE(HasEffect(d.effects, 14, 0));
  EXPECT_FALSE(d.t2().shotPending);
}

// Slot 0 is taken by hand, so the shot must land in slot 1 and the atoms drop from 3 to 2. The far
// end lies nine cells out whatever distance was asked: (4 + 9) mod 10 = 3.
TEST(Shots, FireTakesTheLowestFreeSlotAndAnAtom) {
  Duel d(Then({"FIRE 5"}), {4, 4, 1}, kIdle, {8, 8, 0}, {}, 3);
  d.state().shells[0].active = true;
  d.state().shells[0].turnNo = 1;
  RunProgram(d.state(), d.t1(), d.t2(), 1);
  PerformAction(d.state(), d.t1(), d.t2(), 1);
  const ShellSlot& sl = d.state().shells[1];
  ASSERT_TRUE(sl.active);
  EXPECT_EQ(d.t1().atoms, 2);
  EXPECT_EQ(sl.kind, kShellFire);
  EXPECT_EQ(sl.dir, 1);
  EXPECT_EQ(sl.farX, 3) << "nine cells east of column 4, wrapped";
  EXPECT_EQ(sl.farY, 4);
  EXPECT_EQ(sl.lastTurn, 2);
  EXPECT_EQ(sl.endFrame, 13);
}

// A shell covers three cells a turn. Distance 3 ends on turn 1 at frame 19, and 100 is cut to 9,
// turn 3 at frame 19. The literals 0 and -5 are raised to 1, turn 1 at frame 6. The register
// holding -4 is expected to fly 4 cells: turn 2, frame 6.
TEST(Shots, DistanceIsClampedAndNumbersAreSigned) {
  struct Case {
    std::string operand;
    int lastTurn, endFrame;
  };
  for (const Case& c :
       {Case{"-5", 1, 6}, Case{"0", 1, 6}, Case{"100", 3, 19}, Case{"3", 1, 19}, Case{"C", 2, 6}}) {
    Duel d(Then({"MOV C,-4", "FILO " + c.operand}), {4, 4, 0}, kIdle, {8, 8, 0});
    RunProgram(d.state(), d.t1(), d.t2(), 1);
    PerformAction(d.state(), d.t1(), d.t2(), 1);
    EXPECT_EQ(d.state().shells[0].lastTurn, c.lastTurn) << c.operand;
    EXPECT_EQ(d.state().shells[0].endFrame, c.endFrame) << c.operand;
  }
}

// X counts cells to the right and Y cells ahead, so an enemy to the left and behind gives -3, -3.
// The tank that is found gets the radar event.
TEST(Radar, FindsTheEnemyWithinThreeCells) {
  // Facing north: three to the left and three behind is found, four is not.
  Duel found(Then({"RADAR"}), {5, 5, 0}, kIdle, {2, 8, 0});
  found.Turn();
  EXPECT_TRUE(found.t1().zero);
  EXPECT_EQ(found.t1().X, -3);
  EXPECT_EQ(found.t1().Y, -3);
  EXPECT_TRUE(found.t2().radarPending);
  EXPECT_EQ(found.effects, (Effects{{19, 0}}));
  EXPECT_EQ(found.t1().frames[5].overlayPicture, (SheetCell{15, 0}));
  EXPECT_EQ(found.t1().frames[15].overlayPicture, (SheetCell{6, 9}));

  // X is preset to 7 to show that a miss clears the zero flag but leaves the register alone.
  Duel missed(Then({"MOV X,7", "RADAR"}), {5, 5, 0}, kIdle, {1, 9, 0});
  missed.Turn();
  EXPECT_FALSE(missed.t1().zero);
  EXPECT_EQ(missed.t1().X, 7);
  EXPECT_FALSE(missed.t2().radarPending);
}

// The event needs the enemy on the cell the hull faces, and camouflage suppresses it.
TEST(World, SeeEventForAnEnemyRightAhead) {
  Duel d(kIdle, {4, 4, 1}, kIdle, {5, 4, 2});
  d.Turn();
  EXPECT_TRUE(d.t1().seePending);
  EXPECT_FALSE(d.t2().seePending) << "tank 2 faces south";
  Duel hidden(kIdle, {4, 4, 1}, kIdle, {5, 4, 2});
  hidden.t2().camouflaged = true;
  hidden.Turn();
  EXPECT_FALSE(hidden.t1().seePending);
}

}  // namespace
