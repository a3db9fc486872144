/*
 * Plays short scripted duels and checks what shells and explosions do to the field, the tanks and
 * the recorded sounds. Each duel is built from two programs, two starts (x, y, direction) and a
 * map. Every turn played replaces the fixture's lists of effects, explosions and explosion frames,
 * so expectations refer to the latest turn. The timing is common to both kinds of shot: a turn has
 * 20 frames and takes a shell three cells, which it reaches at frames 6, 13 and 19. The later
 * tests call Explode directly on a bare state, or replay a duel without hooks and compare the two
 * states.
 */
#include "rules/shells.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rules/results.h"
#include "rules/turn.h"
#include "tests/rules/duel_fixture.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Waits and jumps back to its own label, so a tank running it neither moves nor shoots, however
// many turns a test plays.
const std::vector<std::string> kIdle = {"L WAIT", "JMP L"};

// Appends the idle loop so that the tank stays quiet once its commands are used up. The lines
// passed in leave the label L to that loop.
std::vector<std::string> Then(std::vector<std::string> lines) {
  lines.insert(lines.end(), kIdle.begin(), kIdle.end());
  return lines;
}

// Ten rows of ten cells. Tests edit it as rows[y][x], while d.cell takes x first: rows[5][6] is
// read back as cell(6, 5).
std::vector<std::string> Grass() { return std::vector<std::string>(10, ".........."); }

TEST(Fire, FourCellsExplodesInTheSecondTurnAndHoldsTheSlotForAThird) {
  Duel d(Then({"FIRE 4"}), {2, 5, 1}, kIdle, {8, 1, 0});
  d.Turn();
  // A reference into the duel's own state, so the checks after later turns see the slot as it is
  // then.
  const ShellSlot& sl = d.state().shells[0];
  ASSERT_TRUE(sl.active);
  // The shell stays hidden for its first three frames. The fourth cell is one beyond the three of
  // a turn, so it lands at frame 6 of the second turn and is hidden from that frame on.
  for (int f = 0; f < 20; ++f) EXPECT_EQ(sl.frames[f].visible, f >= 3) << f;
  EXPECT_TRUE(d.explosions.empty());
  EXPECT_EQ(d.effects, (Effects{{15, 0}}));
  d.Turn();
  EXPECT_EQ(d.explosions, (Cells{{6, 5}}));
  EXPECT_EQ(d.explosionFrames, (std::vector<int>{6}));
  for (int f = 0; f < 20; ++f) EXPECT_EQ(sl.frames[f].visible, f < 6) << f;
  d.Turn();
  EXPECT_TRUE(d.explosions.empty());
  EXPECT_FALSE(sl.active) << "freed after its third turn";
  EXPECT_TRUE(d.t1().alive);
  EXPECT_TRUE(d.t2().alive);
}

// A blast covers the target and its eight neighbours. The target (3, 5) touches the shooter at (2,
// 5), so the shooter dies by its own shot.
TEST(Fire, OneCellDestroysTheShooter) {
  Duel d(Then({"FIRE 1"}), {2, 5, 1}, kIdle, {8, 1, 0});
  d.Turn();
  EXPECT_EQ(d.explosions, (Cells{{3, 5}}));
  EXPECT_EQ(d.explosionFrames, (std::vector<int>{6}));
  EXPECT_FALSE(d.t1().alive);
  EXPECT_EQ(DuelOutcome(d.state()), DuelEnd::kTank2Won);
}

TEST(Fire, RisesAndFallsInAShortFlight) {
  Duel d(Then({"FIRE 2"}), {2, 5, 1}, kIdle, {8, 1, 0});
  d.Turn();
  const ShellSlot& sl = d.state().shells[0];
  // The index is the frame. The first three entries are placeholders for hidden frames and are not
  // compared; the height peaks at frame 7 and is back to 1 at frame 12, the last visible one.
  const int heights[13] = {-1, -1, -1, 1, 2, 3, 4, 6, 5, 4, 3, 2, 1};
  for (int f = 3; f < 13; ++f)
    EXPECT_EQ(sl.frames[f].picture, (SheetCell{13, uint8_t(heights[f])})) << f;
  EXPECT_FALSE(sl.frames[13].visible);
  // Positions advance 3 pixels a frame, 43 + 19 * 3 = 100, and are filled in for the frames after
  // the landing too.
  EXPECT_EQ(sl.frames[0].pixelX, 43);
  EXPECT_EQ(sl.frames[19].pixelX, 100);
  EXPECT_EQ(d.explosions, (Cells{{4, 5}})) << "the cell it leaves at frame 13";
}

TEST(Fire, LandingOnABlockClearsItButNotTheRockBeside) {
  std::vector<std::string> rows = Grass();
  rows[5][5] = 'K';
  rows[5][6] = 'R';
  rows[4][5] = 'T';
  Duel d(Then({"FIRE 3"}), {2, 5, 1}, kIdle, {8, 1, 0}, rows);
  d.Turn();
  EXPECT_EQ(d.explosions, (Cells{{5, 5}}));
  EXPECT_EQ(d.cell(5, 5), kCellGrass);
  EXPECT_EQ(d.cell(6, 5), 11);
  EXPECT_EQ(d.cell(5, 4), kCellGrass) << "trees in the blast go";
}

// Tank 2 at (5, 6) touches the barrel at (4, 5) diagonally, which is enough for the blast. Tank 1
// at (2, 5) is one column outside it.
TEST(Filo, BarrelTwoAheadExplodesAtFrameThirteen) {
  std::vector<std::string> rows = Grass();
  rows[5][4] = 'O';
  Duel d(Then({"FILO 9"}), {2, 5, 1}, kIdle, {5, 6, 0}, rows);
  d.Turn();
  EXPECT_EQ(d.explosions, (Cells{{4, 5}}));
  EXPECT_EQ(d.explosionFrames, (std::vector<int>{13}));
  EXPECT_FALSE(d.t2().alive) << "next to the barrel";
  EXPECT_TRUE(d.t1().alive) << "two cells away";
  EXPECT_EQ(d.cell(4, 5), kCellGrass);
  EXPECT_EQ(DuelOutcome(d.state()), DuelEnd::kTank1Won);
}

TEST(Filo, AdjacentTankTakesTheShooterAlong) {
  Duel d(Then({"FILO 5"}), {2, 5, 1}, kIdle, {3, 5, 0});
  d.Turn();
  EXPECT_EQ(d.explosions, (Cells{{3, 5}}));
  EXPECT_EQ(d.explosionFrames, (std::vector<int>{6}));
  EXPECT_EQ(DuelOutcome(d.state()), DuelEnd::kDraw);
}

TEST(Filo, RockThreeAheadStopsTheShellSilently) {
  std::vector<std::string> rows = Grass();
  rows[5][5] = 'R';
  Duel d(Then({"FILO 9"}), {2, 5, 1}, kIdle, {8, 1, 0}, rows);
  d.Turn();
  const ShellSlot& sl = d.state().shells[0];
  // The rock is the third cell ahead, reached at frame 19, so the stop falls on the last frame of
  // the turn. It gives a sound of its own but no explosion, and the rock stays.
  EXPECT_EQ(d.effects, (Effects{{14, 0}, {20, 2966}}));
  EXPECT_TRUE(sl.hit);
  EXPECT_TRUE(sl.frames[18].visible);
  EXPECT_FALSE(sl.frames[19].visible);
  EXPECT_TRUE(d.explosions.empty());
  EXPECT_EQ(d.cell(5, 5), 11);
  d.Turns(2);
  EXPECT_TRUE(d.explosions.empty());
  EXPECT_FALSE(sl.active);
}

// The trees fill columns 2 to 7: the first turn fells 2, 3 and 4, the second 5, 6 and 7. Three
// trees fall in a turn, yet effect 11 is listed once. A standing tree is cell 13, a felled one 14.
TEST(Filo, FellsEveryTreeAndSoundsOncePerTurn) {
  std::vector<std::string> rows = Grass();
  rows[5] = "..TTTTTT..";
  Duel d(Then({"FILO 9"}), {1, 5, 1}, kIdle, {8, 1, 0}, rows);
  d.Turn();
  EXPECT_EQ(d.effects, (Effects{{14, 0}, {11, 0}}));
  d.Turn();
  EXPECT_EQ(d.effects, (Effects{{11, 0}}));
  for (int x = 2; x <= 7; ++x) EXPECT_EQ(d.cell(x, 5), 14) << x;
  EXPECT_TRUE(d.explosions.empty());
}

// The tree stands three cells ahead, so its sound carries an offset. In the test above the first
// tree is directly ahead and the offset is 0.
TEST(Filo, TreeSoundIsPlacedByTheCellItFalls) {
  std::vector<std::string> rows = Grass();
  rows[5] = "....T.....";
  Duel d(Then({"FILO 9"}), {1, 5, 1}, kIdle, {8, 1, 0}, rows);
  d.Turn();
  EXPECT_EQ(d.effects, (Effects{{14, 0}, {11, 2666}}));
}

TEST(Filo, MineOnTheWayGoesOffAndTheShellFliesOn) {
  std::vector<std::string> rows = Grass();
  rows[5][4] = 'M';
  rows[5][6] = 'O';
  // The mine is two cells ahead (frame 13) and the barrel four, which is the first cell of the
  // second turn (frame 6).
  Duel d(Then({"FILO 9"}), {2, 5, 1}, kIdle, {8, 1, 0}, rows);
  d.Turn();
  EXPECT_EQ(d.explosions, (Cells{{4, 5}}));
  EXPECT_EQ(d.explosionFrames, (std::vector<int>{13}));
  d.Turn();
  EXPECT_EQ(d.explosions, (Cells{{6, 5}})) << "the barrel further on is still hit";
  EXPECT_EQ(d.explosionFrames, (std::vector<int>{6}));
}

TEST(Filo, MeetingNothingVanishes) {
  Duel d(Then({"FILO 5"}), {2, 5, 1}, kIdle, {8, 1, 0});
  for (int turn = 0; turn < 3; ++turn) {
    d.Turn();
    EXPECT_TRUE(d.explosions.empty());
  }
  EXPECT_FALSE(d.state().shells[0].active);
}

TEST(Explosions, BarrelsCarryTheBlastAlongTheirRow) {
  std::vector<std::string> rows = Grass();
  rows[5] = ".....OOO..";
  rows[4] = "..T.....TT";
  Duel d(Then({"FIRE 2"}), {2, 5, 1}, kIdle, {8, 1, 0}, rows);
  d.Turn();
  // Only the landing is reported as an explosion; the barrels it sets off add none to the list.
  ASSERT_EQ(d.explosions, (Cells{{4, 5}}));
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) {
      // The landing at column 4 covers columns 3 to 5, and the barrels at 5, 6 and 7 extend that
      // to 8. The rows stay 4 to 6, as all the centres lie in row 5. Cells outside the blast hold
      // -1.
      const bool blasted = x >= 3 && x <= 8 && y >= 4 && y <= 6;
      EXPECT_EQ(d.state().explosionGrid[x][y] >= 0, blasted) << x << "," << y;
    }
  }
  EXPECT_EQ(d.cell(7, 5), kCellGrass);
  EXPECT_EQ(d.cell(8, 4), kCellGrass);
  EXPECT_EQ(d.cell(9, 4), 13) << "outside the chain";
  EXPECT_EQ(d.cell(2, 4), 13);
  EXPECT_TRUE(d.t1().alive);
}

TEST(Explosions, FrameOrderThenSlotOrder) {
  // Tank 1's shell takes slot 1 and lands at frame 19; tank 2's takes slot 2 and lands at
  // frame 6.
  Duel d(Then({"FIRE 3"}), {2, 2, 1}, Then({"FIRE 1"}), {7, 7, 2});
  d.Turn();
  // Slot order alone would put (5, 2) first. Tank 1's shell still lands at frame 19 although tank
  // 2 was destroyed at frame 6.
  EXPECT_EQ(d.explosions, (Cells{{7, 8}, {5, 2}}));
  EXPECT_EQ(d.explosionFrames, (std::vector<int>{6, 19}));
  EXPECT_EQ(DuelOutcome(d.state()), DuelEnd::kTank1Won);
}

TEST(Explosions, AnimationRunsElevenPictures) {
  BattleState s;
  Explode(s, 5, 5);
  EXPECT_EQ(s.runningExplosions, 9);
  // Explode sets the nine cells to picture 0 and each pass adds one, so pictures 0 to 10 are
  // shown. The eleventh pass puts the cell back to -1 and takes it off the running count.
  for (int pass = 1; pass <= 11; ++pass) {
    AdvanceExplosions(s);
    EXPECT_EQ(s.explosionGrid[4][6], pass == 11 ? -1 : pass);
  }
  EXPECT_EQ(s.runningExplosions, 0);
}

TEST(Explosions, BlastWrapsAtTheFieldSide) {
  BattleState s;
  s.side = 4;
  s.tank1.x = 3;
  s.tank1.y = 3;
  s.tank2.x = 2;
  s.tank2.y = 2;
  s.grid.cell[1][3] = 12;  // a barrel, reached through the wrap, carries it on
  // With side 4, the neighbours of 0 are 3 and 1, so the blast covers rows and columns 3, 0 and 1.
  // Tank 2 at (2, 2) is outside it and can be reached only by a chain.
  Explode(s, 0, 0);
  EXPECT_FALSE(s.tank1.alive);
  EXPECT_FALSE(s.tank2.alive) << "the destroyed tank 1 carries the blast to tank 2";
  EXPECT_EQ(s.grid.cell[1][3], kCellGrass);
  EXPECT_EQ(s.explosionGrid[3][3], 0);
  EXPECT_EQ(s.explosionGrid[4][4], -1) << "nothing beyond the field";
}

TEST(Explosions, SmallestFieldsStayInside) {
  for (int side : {1, 2, 3}) {
    BattleState s;
    s.side = side;
    s.tank1.x = s.tank1.y = 0;
    s.tank2.x = s.tank2.y = static_cast<int16_t>(side - 1);
    Explode(s, side - 1, 0);
    EXPECT_FALSE(s.tank1.alive);
    EXPECT_FALSE(s.tank2.alive);
    // On these fields several of the nine neighbours can wrap onto one cell, which must be counted
    // once: 1, 4 and 9 cells for sides 1, 2 and 3.
    EXPECT_EQ(s.runningExplosions, side * side);
  }
}

}  // namespace

namespace {

TEST(Explosions, UnwatchedTurnsLeaveTheSameAnimations) {
  std::vector<std::string> rows = Grass();
  rows[5] = ".....OOO..";
  rows[2] = "..O..M..O.";
  Duel watched(Then({"FIRE 2", "FILO 9", "RIGHT 1", "FIRE 4", "FIRE 7"}), {2, 5, 1},
               Then({"FIRE 5", "FILO 3"}), {8, 0, 2}, rows, 9);
  // The copy is taken before the first turn, so both battles start from the same state and differ
  // only in their hooks.
  BattleState unwatched = watched.state();
  unwatched.hooks = &BattleState::kNoHooks;
  int carriedOver = 0;  // turns that end with animations still running
  for (int turn = 0; turn < 8 && watched.t1().alive && watched.t2().alive; ++turn) {
    watched.Turn();
    PlayDuelTurn(unwatched);
    ASSERT_EQ(std::memcmp(watched.state().explosionGrid, unwatched.explosionGrid,
                          sizeof unwatched.explosionGrid),
              0)
        << "turn " << turn;
    ASSERT_EQ(watched.state().runningExplosions, unwatched.runningExplosions);
    carriedOver += unwatched.runningExplosions > 0;
    ASSERT_EQ(std::memcmp(&watched.state().grid, &unwatched.grid, sizeof unwatched.grid), 0);
  }
  // Guards against an empty comparison: at least one turn has to end in the middle of an
  // animation.
  EXPECT_GT(carriedOver, 0);
}

}  // namespace
