/*
 * Tests of the instruction interpreter: arithmetic and flags, stacks, event handlers, sensing and
 * the decoded form of a program. Small cases load compiled lines or raw records into a tank, call
 * RunProgram and look at the registers, while cases that need shots or whole turns go through the
 * fixture's Duel. RunProgram stops at an action and leaves the tank's position on it; a whole Turn
 * also moves past it, so the expected positions of the two differ by one. The random tests execute
 * the same input in two ways and demand the same outcome.
 */
#include "rules/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "rules/setup.h"
#include "tests/rules/duel_fixture.h"

namespace {

// A lone machine that runs `lines` once, with the enemy far away.
struct Machine {
  BattleState s;
  TankState t;
  TankState enemy;
  explicit Machine(const std::vector<std::string>& lines) : Machine(Compile(lines)) {
    t.x = 1;
    t.y = 1;
  }
  explicit Machine(const std::vector<CodeRecord>& code) {
    InitTank(t, code);
    enemy.x = 6;
    enemy.y = 6;
  }
  void Run() { RunProgram(s, t, enemy, 1); }
};

struct ArithmeticCase {
  const char* name;
  int a;
  std::string instruction;
  int result;
  bool carry;
  bool zero;
};

class ArithmeticTest : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(ArithmeticTest, ResultAndFlags) {
  const ArithmeticCase& c = GetParam();
  Machine m({"MOV A," + std::to_string(c.a), c.instruction, "WAIT"});
  m.Run();
  EXPECT_EQ(m.t.A, c.result);
  EXPECT_EQ(m.t.carry, c.carry);
  EXPECT_EQ(m.t.zero, c.zero);
  EXPECT_EQ(m.t.ip, 3) << "both instructions are instant";
}

// Arithmetic wraps within -100 to 100, a cycle of 201 numbers: 60 + 60 = 120 becomes 120 - 201 =
// -81, and -100 - 100 = -200 becomes 1. Carry is set on such a wrap, and in the ADD and SUB cases
// also when the sign changes, where 0 counts as a sign of its own: 5 + -5 and 0 + 5 both carry.
// INC from -1 to 0 does not carry, and neither does CMP of equal values.
INSTANTIATE_TEST_SUITE_P(
    Wraps, ArithmeticTest,
    testing::Values(ArithmeticCase{"IncWraps", 100, "INC A", -100, true, false},
                    ArithmeticCase{"DecWraps", -100, "DEC A", 100, true, false},
                    ArithmeticCase{"IncToZero", -1, "INC A", 0, false, true},
                    ArithmeticCase{"AddOverflows", 60, "ADD A,60", -81, true, false},
                    ArithmeticCase{"AddUnderflows", -60, "ADD A,-60", 81, true, false},
                    ArithmeticCase{"AddToZero", 5, "ADD A,-5", 0, true, true},
                    ArithmeticCase{"AddChangesSign", 5, "ADD A,-7", -2, true, false},
                    ArithmeticCase{"AddFromZero", 0, "ADD A,5", 5, true, false},
                    ArithmeticCase{"AddPlain", 3, "ADD A,4", 7, false, false},
                    ArithmeticCase{"SubBelow", 3, "SUB A,5", -2, true, false},
                    ArithmeticCase{"SubUnderflows", -100, "SUB A,100", 1, true, false},
                    ArithmeticCase{"SubOverflows", 100, "SUB A,-100", -1, true, false},
                    ArithmeticCase{"SubPlain", 5, "SUB A,3", 2, false, false},
                    ArithmeticCase{"CmpEqualKeepsRegister", 7, "CMP A,7", 7, false, true},
                    ArithmeticCase{"CmpBelow", 3, "CMP A,5", 3, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// LOOP moves a negative counter up towards 0 and jumps back until it gets there. B goes -3, -2,
// -1, 0 with one INC C before each step, so C ends at 3.
TEST(Interpreter, LoopOnMinusThreeRunsItsBodyThreeTimes) {
  Machine m({"MOV B,-3", "L INC C", "LOOP L,B", "WAIT"});
  m.Run();
  EXPECT_EQ(m.t.C, 3);
  EXPECT_EQ(m.t.B, 0);
  EXPECT_EQ(m.t.ip, 4);
}

// The limit of 50 is what stops a program that has no action in its path: INC and JMP make 25
// rounds and end on position 1 again. The next run goes on from there with the registers kept.
TEST(Interpreter, FiftyInstantInstructionsPerTurnThenResumes) {
  Machine m({"L INC A", "JMP L", "WAIT"});
  m.Run();
  EXPECT_EQ(m.t.A, 25);
  EXPECT_EQ(m.t.ip, 1);
  m.Run();
  EXPECT_EQ(m.t.A, 50);
}

TEST(Interpreter, FreshStacksReturnToOneAndPopZero) {
  Machine m({"MOV A,5", "POP A", "INC B", "RET"});
  m.Run();
  EXPECT_EQ(m.t.A, 0) << "a fresh data stack holds 0";
  // RET pops the 1 of the fresh call stack: the four lines repeat, 50 instructions a turn.
  EXPECT_EQ(m.t.B, 12);
  // Twelve rounds of four use 48 instructions. The last two are MOV and POP, so the run stops
  // before the INC at position 3.
  EXPECT_EQ(m.t.ip, 3);
}

TEST(Interpreter, StacksAreRingsOfAHundred) {
  TankState t;
  InitTank(t, {});
  // 101 pushes into 100 places bring the top round to 1. The pops from 101 down to 2 go once round
  // the ring, and one more reads the first place again, which now holds 101.
  for (int i = 1; i <= 101; ++i) PushCall(t, static_cast<uint16_t>(i));
  EXPECT_EQ(t.callTop, 1);
  for (int i = 101; i >= 2; --i) ASSERT_EQ(PopCall(t), i);
  EXPECT_EQ(PopCall(t), 101) << "the 101st push overwrote the first";
  // In 16 bits -300 is 0xFED4. Its low byte 0xD4, read as a signed byte, is -44, and that is what
  // the register must hold.
  PushData(t, -300);
  TankState copy = t;
  WriteRegister(copy, kRegA, PopData(copy));
  EXPECT_EQ(copy.A, static_cast<int8_t>(-300 & 0xFF)) << "a pop into a register keeps the low byte";
}

TEST(Interpreter, CallAndReturn) {
  Machine m({"CALL S", "WAIT", "S MOV A,9", "RET"});
  m.Run();
  EXPECT_EQ(m.t.A, 9);
  EXPECT_EQ(m.t.ip, 2);
  EXPECT_EQ(m.t.callTop, 0);
}

// An operand byte is a number when it reads as -100 to 100 in a signed byte, so 156 means 156 -
// 256 = -100. The bytes 105 and 150 are neither such numbers nor registers and must read as 0.
// Writes to 50 and 118 must not reach a register.
TEST(Interpreter, OperandsOutsideTheirRangesReadZeroAndWriteNothing) {
  TankState t;
  t.A = 7;
  EXPECT_EQ(ReadValue(t, 100), 100);
  EXPECT_EQ(ReadValue(t, 156), -100);
  EXPECT_EQ(ReadValue(t, kRegA), 7);
  EXPECT_EQ(ReadValue(t, 105), 0);
  EXPECT_EQ(ReadValue(t, 150), 0);
  WriteRegister(t, 50, 3);
  WriteRegister(t, 118, 3);
  EXPECT_EQ(t.A, 7);
  EXPECT_EQ(t.X, 0);
}

// Positions count from 1, so 0 lies before the first record and 9 lies past the second. The target
// stays in place as the mark of an ended program, and a second run must not change it.
TEST(Interpreter, JumpToZeroOrPastTheEndEndsTheProgram) {
  for (uint8_t target : {uint8_t{0}, uint8_t{9}}) {
    Machine m(std::vector<CodeRecord>{{kOpJmp, target, 0}, {kOpWait, 0, 0}});
    m.Run();
    EXPECT_TRUE(ProgramEnded(m.t)) << int(target);
    m.Run();  // nothing more runs and nothing is read past the code
    EXPECT_EQ(m.t.ip, target);
  }
}

// Each of the two unknown opcodes uses up a turn, so two turns lead to position 3 with the INC not
// yet run. The third turn runs it and stops at the WAIT.
TEST(Interpreter, UnknownOpcodeActsAsWait) {
  Duel d({}, {1, 1, 0}, {}, {5, 5, 0});
  InitTank(d.t1(),
           std::vector<CodeRecord>{{0, 0, 0}, {99, 0, 0}, {kOpInc, kRegA, 0}, {kOpWait, 0, 0}});
  d.t1().x = 1;
  d.t1().y = 1;
  d.Turns(2);
  EXPECT_EQ(d.t1().ip, 3);
  EXPECT_EQ(d.t1().A, 0);
  d.Turn();
  EXPECT_EQ(d.t1().A, 1);
}

TEST(Interpreter, TurretDirectionRelativeToHull) {
  // Indexed by the quarter turns to the right that lead from hull to turret. Three to the right
  // are reported as one to the left, which gives -1 instead of 3.
  const int expected[4] = {0, 1, 2, -1};
  for (int hull = 0; hull < 4; ++hull) {
    for (int rel = 0; rel < 4; ++rel) {
      // The vector type is spelled out because two bare string literals in braces could also be
      // taken for a pair of iterators, which would fit the record constructor as well.
      Machine m(std::vector<std::string>{"TRDIR D", "WAIT"});
      m.t.hullDir = static_cast<uint8_t>(hull);
      m.t.turretDir = static_cast<uint8_t>((hull + rel) % 4);
      m.Run();
      EXPECT_EQ(m.t.D, expected[rel]) << hull << " " << rel;
    }
  }
}

// --- event handlers ---

TEST(Handlers, ShotHandlerStartsWithTheEnemysOffsets) {
  // Tank 1 faces east; tank 2 stands two cells ahead of it and one to its right.
  Duel d({"IFSHT H", "L WAIT", "JMP L", "H WAIT"}, {2, 5, 1}, {"FILO 1", "L WAIT", "JMP L"},
         {4, 6, 0});
  // In this turn the vector is set and tank 2 fires. The event is left waiting, because a handler
  // starts only at the beginning of a later run.
  d.Turn();
  EXPECT_TRUE(d.t1().shotPending);
  EXPECT_FALSE(d.t1().inHandler);
  d.t1().A = 42;
  RunProgram(d.state(), d.t1(), d.t2(), 1);
  EXPECT_TRUE(d.t1().inHandler);
  EXPECT_FALSE(d.t1().shotPending);
  EXPECT_EQ(d.t1().ip, 4);
  // From 2,5 the enemy at 4,6 is two columns east and one row down, which for a tank facing east
  // is 2 ahead and 1 to the right. Eight registers are saved, hence dataTop 8.
  EXPECT_EQ(d.t1().X, 1);
  EXPECT_EQ(d.t1().Y, 2);
  EXPECT_EQ(d.t1().dataTop, 8);
  EXPECT_EQ(d.t1().dataStack[2], 42) << "X, Y, A, ... are saved in order";
}

TEST(Handlers, EnemyOffsetFollowsTheHull) {
  // The enemy two rows up and one column right of the tank, seen from each heading.
  const int expected[4][2] = {{1, 2}, {-2, 1}, {-1, -2}, {2, -1}};
  // The enemy is one column right and two rows up on the field. For a tank facing east the column
  // becomes the distance ahead, 1, and the two rows lie to its left, -2.
  for (int h = 0; h < 4; ++h) {
    BattleState s;
    TankState t, e;
    t.x = 5;
    t.y = 5;
    t.hullDir = static_cast<uint8_t>(h);
    e.x = 6;
    e.y = 3;
    EnemyOffset(s, t, e, 10);
    EXPECT_TRUE(t.zero);
    EXPECT_EQ(t.X, expected[h][0]) << h;
    EXPECT_EQ(t.Y, expected[h][1]) << h;
  }
}

// On fields smaller than the window the window wraps and meets the enemy more than once: the
// first cell of the row-by-row scan (rows from the top, columns from the left) is the one found.
TEST(Handlers, EnemyOffsetTakesTheFirstCellOfTheWrappedWindow) {
  // On side 3 with size 7, an enemy on the tank's own cell is found at -3, 3 and not at 0, 0:
  // three rows up and three columns left wrap to that same cell, and this corner is scanned first.
  for (int size : {10, 7}) {
    const int top = size == 10 ? 5 : 3, bottom = size == 10 ? -4 : -3;
    const int left = size == 10 ? -4 : -3, right = size == 10 ? 5 : 3;
    for (int side : {1, 2, 3, 4, 6, 7, 9, 10, 11, 50}) {
      BattleState s;
      s.side = side;
      for (int tx = 0; tx < std::min(side, 4); ++tx) {
        for (int ty = 0; ty < side; ++ty) {
          for (int ex = 0; ex < side; ++ex) {
            for (int ey = 0; ey < side; ++ey) {
              bool found = false;
              int wantX = 0, wantY = 0;
              for (int n = top; n >= bottom && !found; --n) {
                for (int e = left; e <= right && !found; ++e) {
                  if (WrapCell(tx + e, side) == ex && WrapCell(ty - n, side) == ey) {
                    found = true;
                    wantX = e;
                    wantY = n;
                  }
                }
              }
              TankState t, enemy;
              t.x = static_cast<int16_t>(tx);
              t.y = static_cast<int16_t>(ty);
              // 99 lies outside both windows, so the checks can tell that a search without a find
              // left the registers alone.
              t.X = t.Y = 99;
              enemy.x = static_cast<int16_t>(ex);
              enemy.y = static_cast<int16_t>(ey);
              EnemyOffset(s, t, enemy, size);
              const std::string at = std::to_string(size) + " on " + std::to_string(side) + ": " +
                                     std::to_string(tx) + "," + std::to_string(ty) + " sees " +
                                     std::to_string(ex) + "," + std::to_string(ey);
              ASSERT_EQ(t.zero, found) << at;
              ASSERT_EQ(t.X, found ? wantX : 99) << at;
              ASSERT_EQ(t.Y, found ? wantY : 99) << at;
            }
          }
        }
      }
    }
  }
}

// Waiting events are looked at before the program's own instructions. In turn 2 the vector is
// still unset at that moment and IFSHT sets it just after, so the handler has to wait for turn 3.
TEST(Handlers, PendingEventWaitsForItsVector) {
  Duel d({"WAIT", "IFSHT H", "L WAIT", "JMP L", "H WAIT"}, {2, 2, 0}, {"FILO 1", "L WAIT", "JMP L"},
         {6, 6, 0});
  d.Turn();
  ASSERT_TRUE(d.t1().shotPending);
  d.Turn();  // the vector is set only now; the event is still pending
  EXPECT_FALSE(d.t1().inHandler);
  EXPECT_TRUE(d.t1().shotPending);
  d.Turn();
  EXPECT_TRUE(d.t1().inHandler);
  EXPECT_EQ(d.t1().ip, 6) << "the handler ran to its WAIT";
}

TEST(Handlers, HandlerStartsAfterTheEndAndIretPopsAgain) {
  Duel d({"JMP S", "H IRET", "S IFSHT H", "WAIT"}, {2, 2, 0}, {"FILO 1", "L WAIT", "JMP L"},
         {6, 6, 0});
  d.Turn();
  ASSERT_TRUE(ProgramEnded(d.t1()));
  ASSERT_TRUE(d.t1().shotPending);
  d.Turn();
  // The handler saved position 5 (past the end): the IRET stays and pops the fresh ring's
  // 1, so the program starts over and reaches its WAIT.
  EXPECT_FALSE(d.t1().inHandler);
  // One handler start is answered by two IRETs. The call ring goes from 1 over 0 to 99, and the
  // data ring, eight registers at a time, from 8 over 0 to 92.
  EXPECT_EQ(d.t1().callTop, 99);
  EXPECT_EQ(d.t1().dataTop, 92);
  EXPECT_EQ(d.t1().ip, 5);
}

TEST(Handlers, OneHandlerPerTurnRadarFirst) {
  BattleState s;
  TankState t, e;
  InitTank(t, Compile({"WAIT", "R WAIT", "S WAIT"}));
  t.radarVector = 2;
  t.shotVector = 3;
  t.radarPending = t.shotPending = true;
  e.x = 5;
  StartPendingHandler(s, t, e);
  EXPECT_EQ(t.ip, 2);
  EXPECT_TRUE(t.shotPending);
  StartPendingHandler(s, t, e);
  EXPECT_EQ(t.ip, 2) << "a running handler keeps the others waiting";
}

// --- sensing ---

TEST(Sensing, SeekAroundTheTorus) {
  // The view runs round the field and ends before the tank's own cell, so with nothing found the
  // distance is side - 1: 9, then 6. MOV A,X keeps that first distance because the second SEEK
  // writes X again.
  for (int side : {10, 7}) {
    Duel d({"SEEK F,TANK", "MOV A,X", "SEEK F,BRANCH", "WAIT"}, {0, 3, 1}, {}, {4, 3, 0},
           std::vector<std::string>(side, std::string(side, '.')));
    d.t2().camouflaged = true;
    RunProgram(d.state(), d.t1(), d.t2(), 1);
    EXPECT_EQ(d.t1().A, side - 1) << "a camouflaged enemy is no TANK: the whole line is free";
    EXPECT_TRUE(d.t1().zero);
    EXPECT_EQ(d.t1().X, 4) << "but it shows as a BRANCH";
  }
}

struct SeekCase {
  const char* name;
  std::string row;  // the tank at column 0 facing east
  std::string kind;
  bool zero;
  int distance;
};

class SeekTest : public testing::TestWithParam<SeekCase> {};

TEST_P(SeekTest, DistanceAndFlag) {
  const SeekCase& c = GetParam();
  std::vector<std::string> rows(10, "..........");
  rows[0] = c.row;
  Duel d({"SEEK F," + c.kind, "WAIT"}, {0, 0, 1}, {}, {5, 5, 0}, rows);
  RunProgram(d.state(), d.t1(), d.t2(), 1);
  EXPECT_EQ(d.t1().zero, c.zero);
  EXPECT_EQ(d.t1().X, c.distance);
}

// The distance is where the view ended, whether or not the kind was found. In RockStopsTheView it
// is 3, the rock, although the barrel lies at 6. Mines, blocks and water do not stop the view when
// another kind is sought.
INSTANTIATE_TEST_SUITE_P(
    Lines, SeekTest,
    testing::Values(SeekCase{"EmptyGrassAhead", "..........", "EMPTY", true, 1},
                    SeekCase{"RockStopsTheView", "...R..O...", "BARREL", false, 3},
                    SeekCase{"TreeFound", "..~..T....", "TREE", true, 5},
                    SeekCase{"MinePassedOver", ".M.K..O...", "BARREL", true, 6},
                    SeekCase{"WaterPolishName", "....~.....", "WODA", true, 4},
                    SeekCase{"NothingOnTheLine", "..........", "ROCK", false, 9}),
    [](const auto& info) { return std::string(info.param.name); });

// A battle nobody watches reads SEEK's view from the field's bit lines; a watcher's SEEK looks
// cell by cell. Both must see the same on any field, from any cell, for any kind.
TEST(Sensing, SeekFromTheLinesSeesWhatTheCellByCellViewSees) {
  static int cellsSensed;
  BattleHooks watching;
  watching.senseCell = [](const BattleState&, const TankState&, int, int) { ++cellsSensed; };
  // Every code a field can hold, and a few it cannot.
  std::vector<CellCode> codes;
  for (int c = 0; c <= 32; ++c) codes.push_back(static_cast<CellCode>(c));
  codes.push_back(static_cast<CellCode>(200));
  const uint8_t directions[] = {kDirForward, kDirRight, kDirBack, kDirLeft, 0};
  uint32_t random = 22;
  auto next = [&random](int n) {
    // The fixed start value makes each run draw the same cases. The low bits of such a generator
    // repeat quickly, so the result is taken from bit 8 upwards.
    random = random * 1103515245u + 12345u;
    return static_cast<int>((random >> 8) % static_cast<uint32_t>(n));
  };
  int found = 0, stopped = 0;
  for (int side : {1, 2, 3, 5, 10, 31, 32, 33, 50}) {
    for (int round = 0; round < 120; ++round) {
      FieldGrid grid = {};
      // Sparse fields let views run long; dense ones stop them early.
      const int obstacles = 1 + next(4);
      for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
          grid.cell[x][y] = next(4) < obstacles ? codes[size_t(next(int(codes.size())))]
                                                : static_cast<CellCode>(next(8) == 0 ? 5 : 0);
        }
      }
      auto s = std::make_unique<BattleState>();
      UseBattleField(*s, grid, side);
      TankState t, enemy;
      t.x = static_cast<int16_t>(next(side));
      t.y = static_cast<int16_t>(next(side));
      t.hullDir = static_cast<uint8_t>(next(4));
      // The enemy often on the tank's row or column, now and then on its very cell.
      const int where = next(4);
      enemy.x = static_cast<int16_t>(where == 1 || where == 3 ? t.x : next(side));
      enemy.y = static_cast<int16_t>(where == 2 || where == 3 ? t.y : next(side));
      enemy.camouflaged = next(2) == 0;
      const uint8_t kind = static_cast<uint8_t>(next(15));  // 13 and 14 name no kind
      const uint8_t dir = directions[next(5)];
      const std::vector<CodeRecord> code = {{kOpSeek, dir, kind}, {kOpWait, 0, 0}};
      TankState seen[2];
      // Both passes share the field and the enemy and differ in the hooks alone. The watched pass
      // comes last, so after the loop cellsSensed holds its count.
      for (int watched = 0; watched < 2; ++watched) {
        s->hooks = watched ? &watching : &BattleState::kNoHooks;
        InitTank(seen[watched], code);
        seen[watched].x = t.x;
        seen[watched].y = t.y;
        seen[watched].hullDir = t.hullDir;
        cellsSensed = 0;
        RunProgram(*s, seen[watched], enemy, 1);
      }
      const std::string where_ = "side " + std::to_string(side) + " at " + std::to_string(t.x) +
                                 "," + std::to_string(t.y) + " kind " + std::to_string(kind);
      ASSERT_EQ(seen[0].X, seen[1].X) << where_;
      ASSERT_EQ(seen[0].zero, seen[1].zero) << where_;
      ASSERT_EQ(cellsSensed, seen[1].X) << "the watcher sees every cell up to the stop";
      found += seen[0].zero;
      stopped += !seen[0].zero && seen[0].X < std::max(side - 1, 1);
    }
  }
  EXPECT_GT(found, 100);
  EXPECT_GT(stopped, 100) << "views ended by an obstacle";
}

TEST(Sensing, LookGivesKindPlusOneAndElevenForTheEnemy) {
  std::vector<std::string> rows(10, "..........");
  rows[8] = "..~.......";
  for (bool camouflaged : {false, true}) {
    // The tank at 2,2 faces up, so R,3 is cell 5,2, where the enemy stands. A negative distance
    // looks the opposite way, from row 2 down to row 8.
    Duel d({"LOOK R,3", "MOV A,X", "LOOK F,-6", "MOV B,X", "LOOK L,1", "WAIT"}, {2, 2, 0}, {},
           {5, 2, 0}, rows);
    d.t2().camouflaged = camouflaged;
    d.t1().X = 77;
    RunProgram(d.state(), d.t1(), d.t2(), 1);
    EXPECT_EQ(d.t1().A, 11);
    EXPECT_EQ(d.t1().B, 6) << "six cells back from row 2 is row 8, wrapped: water";
    EXPECT_EQ(d.t1().X, 1) << "grass";
  }
}

TEST(Sensing, TouchTestsTheNeighbour) {
  std::vector<std::string> rows(10, "..........");
  rows[4] = "...R......";
  // A ends as 1 only when the JNZ after the first TOUCH falls through, which needs the zero flag;
  // B tests the second TOUCH the same way. The 33 put into X shows that TOUCH, unlike SEEK and
  // LOOK, writes nothing there.
  Duel d({"TOUCH L,USED", "MOV A,0", "JNZ N", "MOV A,1", "N TOUCH R,TANK", "MOV B,0", "JNZ M",
          "MOV B,1", "M WAIT"},
         {4, 4, 0}, {}, {5, 4, 0}, rows);
  d.t1().X = 33;
  RunProgram(d.state(), d.t1(), d.t2(), 1);
  EXPECT_EQ(d.t1().A, 1) << "the rock to the left is USED";
  EXPECT_EQ(d.t1().B, 1) << "the enemy to the right is a TANK";
  EXPECT_EQ(d.t1().X, 33);
}

TEST(Sensing, IsKeyAsksTheKeyHook) {
  static int asked;
  BattleHooks hooks;
  hooks.keyHit = [](BattleState&, int16_t v) {
    asked = v;
    return v == 72;
  };
  Machine m({"ISKEY 72", "MOV A,0", "JNZ N", "MOV A,1", "N WAIT"});
  m.s.hooks = &hooks;
  m.Run();
  EXPECT_EQ(asked, 72);
  EXPECT_EQ(m.t.A, 1);
  Machine none(std::vector<std::string>{"ISKEY 72", "WAIT"});
  // Set beforehand, so that the check proves ISKEY clears the flag.
  none.t.zero = true;
  none.Run();
  EXPECT_FALSE(none.t.zero) << "without a keyboard no key is waiting";
}

// An unwatched run executes the program in its decoded form; a watched one reads the records
// as they stand. On any record, sensible or not (every opcode byte, operands that name no
// register, label, direction or kind), both must leave the same machine.
TEST(Decoded, RunsEveryProgramAsTheRecordsDo) {
  uint32_t random = 32;
  auto next = [&random](int n) {
    random = random * 1103515245u + 12345u;
    return static_cast<int>((random >> 8) % static_cast<uint32_t>(n));
  };
  BattleHooks watching, plain;
  // Having this hook at all is what makes the run a watched one, so it can be empty. Both sets of
  // hooks get the same keyHit, because the random programs may contain ISKEY.
  watching.beforeInstruction = [](const BattleState&, const TankState&, int) {};
  for (BattleHooks* h : {&watching, &plain}) {
    h->keyHit = [](BattleState&, int16_t v) { return v % 3 == 0; };
  }
  // Operand bytes of every class: numbers, the register codes, the direction letters, kinds,
  // labels around the program's end, and any byte at all.
  auto operand = [&next](int count) -> uint8_t {
    switch (next(6)) {
      case 0:
        return static_cast<uint8_t>(next(201) - 100);
      case 1:
        return static_cast<uint8_t>(kRegX + next(8));
      case 2:
        return "FRBLX"[next(5)];
      case 3:  // the kinds the enemy's own cell answers for more often
        return static_cast<uint8_t>(next(2) ? next(15) : "\x04\x0a\x0b\x0c"[next(4)]);
      case 4:
        return static_cast<uint8_t>(next(count + 3));
      default:
        return static_cast<uint8_t>(next(256));
    }
  };
  int instructions = 0;
  for (int round = 0; round < 3000; ++round) {
    const int side = 1 + next(50);
    FieldGrid grid = {};
    for (int x = 0; x < side; ++x) {
      for (int y = 0; y < side; ++y)
        grid.cell[x][y] = static_cast<CellCode>(next(4) ? 0 : next(33));
    }
    const int count = 1 + next(40);
    std::vector<CodeRecord> code;
    for (int i = 0; i < count; ++i) {
      // Mostly instant instructions, so that runs go on.
      const uint8_t op =
          static_cast<uint8_t>(next(5) ? kOpSeek + next(kOpTrdir - kOpSeek + 1) : next(48));
      code.push_back({op, operand(count), operand(count)});
    }
    TankState tanks[2], enemy;
    std::unique_ptr<BattleState> states[2];
    for (int k = 0; k < 2; ++k) {
      states[k] = std::make_unique<BattleState>();
      UseBattleField(*states[k], grid, side);
      states[k]->hooks = k == 0 ? &watching : &plain;
      InitTank(tanks[k], code);
    }
    // The tanks are not reset between the eight turns, so a difference left by one run is carried
    // into the next and can still show there.
    for (int turn = 0; turn < 8; ++turn) {
      // Between the runs the turn moves the tanks, sets registers to values at the edges of the
      // range, makes events wait and steps over an action.
      const int x = next(side), y = next(side), dir = next(4), event = next(8);
      const bool skip = next(2) == 0;
      // The enemy next to the tank, on its row or column, or anywhere.
      const int ahead = next(2) ? 1 : 1 + next(3), way = next(4);
      const int where = next(4);
      enemy.x = static_cast<int16_t>(where == 0   ? WrapCell(x + kDirDx[way] * ahead, side)
                                     : where == 1 ? x
                                                  : next(side));
      enemy.y = static_cast<int16_t>(where == 0   ? WrapCell(y + kDirDy[way] * ahead, side)
                                     : where == 2 ? y
                                                  : next(side));
      enemy.camouflaged = next(2) == 0;
      static constexpr int8_t kEdges[] = {-128, -101, -100, -99, -1, 0, 1, 2, 99, 100, 101, 127};
      const int reg = next(10);
      const int8_t value = next(2) ? kEdges[next(12)] : static_cast<int8_t>(next(256));
      for (int k = 0; k < 2; ++k) {
        TankState& t = tanks[k];
        if (reg < 8) *RegisterFor(t, static_cast<uint8_t>(kRegX + reg)) = value;
        t.x = static_cast<int16_t>(x);
        t.y = static_cast<int16_t>(y);
        t.hullDir = static_cast<uint8_t>(dir);
        t.turretDir = static_cast<uint8_t>((dir + turn) & 3);
        if (!t.inHandler) {
          t.radarPending = t.radarPending || event == 0;
          t.shotPending = t.shotPending || event == 1;
          t.seePending = t.seePending || event == 2;
        }
        // Moves past the action as a whole turn would; without this step the next run stops at the
        // same action again. ProgramEnded has to be asked first, because an ended position such as
        // 0 has no record to read.
        if (skip && !ProgramEnded(t) && IsActionOpcode(t.code[t.ip - 1].opcode)) ++t.ip;
        RunProgram(*states[k], t, enemy, 1);
      }
      const TankState &a = tanks[0], &b = tanks[1];
      const std::string at = "round " + std::to_string(round) + " turn " + std::to_string(turn);
      ASSERT_EQ(a.ip, b.ip) << at;
      ASSERT_TRUE(a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.A == b.A && a.B == b.B &&
                  a.C == b.C && a.D == b.D && a.E == b.E)
          << at;
      ASSERT_TRUE(a.carry == b.carry && a.zero == b.zero && a.inHandler == b.inHandler) << at;
      ASSERT_TRUE(a.shotVector == b.shotVector && a.radarVector == b.radarVector &&
                  a.seeVector == b.seeVector)
          << at;
      // The rings are compared whole, not just up to their tops, because a pop on an empty stack
      // reads the other places too.
      ASSERT_TRUE(a.callTop == b.callTop && a.dataTop == b.dataTop &&
                  std::equal(std::begin(a.callStack), std::end(a.callStack), b.callStack) &&
                  std::equal(std::begin(a.dataStack), std::end(a.dataStack), b.dataStack))
          << at;
    }
    instructions += tanks[0].ip;
  }
  EXPECT_GT(instructions, 400) << "the programs ran";
}

// A program written into the tank by hand is decoded before it runs, and a program loaded
// again keeps its decoded form only while it is the same.
TEST(Decoded, FollowsTheProgramItRuns) {
  Machine m(std::vector<std::string>{"MOV A,5", "WAIT"});
  m.Run();
  EXPECT_EQ(m.t.A, 5);
  // Both programs have two records, so a decoded form kept on the strength of an equal length
  // would load 5 again instead of 7.
  InitTank(m.t, Compile({"MOV A,7", "WAIT"}));
  m.Run();
  EXPECT_EQ(m.t.A, 7) << "same length, other records";
  TankState byHand;
  byHand.code[0] = {kOpMov, kRegB, 9};
  byHand.code[1] = {kOpWait, 0, 0};
  byHand.codeCount = 2;
  RunProgram(m.s, byHand, m.enemy, 1);
  EXPECT_EQ(byHand.B, 9);
}

}  // namespace
