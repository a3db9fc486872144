#include "rules/setup.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/rules/duel_fixture.h"

namespace {

// What a machine holds that its run can see: everything up to the decoded program, and the
// decoded instructions in use.
bool SameMachine(const TankState& a, const TankState& b) {
  return std::memcmp(&a, &b, offsetof(TankState, decodedCount)) == 0 &&
         a.decodedCount == b.decodedCount &&
         std::memcmp(a.decoded, b.decoded, sizeof(DecodedInstruction) * a.decodedCount) == 0;
}

// A tank loaded again after a duel starts as a new one given that program would, whatever
// the duel left in it: registers, stacks, flags and the place in the program, and the code
// and its decoded form when the program is another one.
TEST(InitTank, LoadedAgainIsAFreshMachine) {
  const std::vector<std::string> busy = {"S MOV A,5", "  PUSH A", "  CALL T",  "  INC B",
                                         "  FORWD 1", "  JMP S",  "T ADD C,3", "  RET"};
  struct Case {
    const char* name;
    std::vector<std::string> next;
  };
  const Case cases[] = {
      {"the same program", busy},
      {"another of the same length",
       {"S MOV B,2", "  PUSH B", "  CALL T", "  DEC A", "  BACK 1", "  JMP S", "T SUB C,1",
        "  RET"}},
      {"a shorter one", {"S RIGHT 1", "  JMP S"}},
      {"a longer one",
       {"S MOV A,1", "  MOV B,2", "  MOV C,3", "  MOV D,4", "  MOV E,5", "  PUSH A", "  PUSH B",
        "  CALL T", "  JMP S", "T RET"}},
      {"none at all", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Duel d(busy, {1, 1, 1}, busy, {8, 8, 3});
    d.Turns(6);
    TankState& used = d.t1();
    ASSERT_NE(used.ip, 1);
    ASSERT_NE(used.A, 0);
    const std::vector<CodeRecord> code =
        c.next.empty() ? std::vector<CodeRecord>{} : Compile(c.next);
    InitTank(used, code);
    TankState fresh;
    InitTank(fresh, code);
    EXPECT_TRUE(SameMachine(used, fresh));
  }
}

// The next duel of a series lays the field again from what the last one wrote: the grid
// and SEEK's lines are then those of the field laid afresh, however many cells (past what
// the state keeps a list of, the field is laid whole) and whether one was written twice.
TEST(UseBattleFieldAgain, TheFieldIsAsLaidAfresh) {
  const FieldGrid field =
      FieldFromRows({"..R...~~..", ".O..T..g..", "..b...ss..", "R........T", "..~~..gg..",
                     "....O.....", "..t...r...", ".........b", "ss..T..O..", ".........."});
  struct Case {
    const char* name;
    int cells;   // cells written, (k * 7) % 100 for k below this
    bool twice;  // the first of them written once more
  };
  const Case cases[] = {
      {"no cell written", 0, false},
      {"a few mines", 5, false},
      {"a cell written twice", 5, true},
      {"as many as are kept", BattleState::kFieldChangesKept, false},
      {"more than are kept", BattleState::kFieldChangesKept + 1, false},
      {"every cell", 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = std::make_unique<BattleState>();
    UseBattleField(*s, field, 10);
    for (int k = 0; k < c.cells; ++k) {
      const int at = (k * 7) % 100;
      SetCell(*s, at % 10, at / 10, k % 2 ? kCellMineOnGrass : kCellBlockOnSand);
    }
    if (c.twice) SetCell(*s, 0, 0, kCellWater);
    UseBattleFieldAgain(*s, field, 10);
    BeginDuel(*s);
    auto fresh = std::make_unique<BattleState>();
    UseBattleField(*fresh, field, 10);
    EXPECT_EQ(std::memcmp(&s->grid, &field, sizeof field), 0);
    EXPECT_EQ(std::memcmp(&s->sight, &fresh->sight, sizeof fresh->sight), 0);
    // And the duel after that too.
    SetCell(*s, 3, 3, kCellMineOnGrass);
    UseBattleFieldAgain(*s, field, 10);
    EXPECT_EQ(std::memcmp(&s->grid, &field, sizeof field), 0);
    EXPECT_EQ(std::memcmp(&s->sight, &fresh->sight, sizeof fresh->sight), 0);
  }
}

}  // namespace
