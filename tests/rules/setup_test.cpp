#include "rules/setup.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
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
  const std::vector<std::string> busy = {"S MOV A,5",  "  PUSH A", "  CALL T", "  INC B",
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
      {"a longer one", {"S MOV A,1", "  MOV B,2", "  MOV C,3", "  MOV D,4", "  MOV E,5",
                        "  PUSH A",  "  PUSH B",  "  CALL T",  "  JMP S",   "T RET"}},
      {"none at all", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Duel d(busy, {1, 1, 1}, busy, {8, 8, 3});
    d.Turns(6);
    TankState& used = d.t1();
    ASSERT_NE(used.ip, 1);
    ASSERT_NE(used.A, 0);
    const std::vector<CodeRecord> code = c.next.empty() ? std::vector<CodeRecord>{}
                                                        : Compile(c.next);
    InitTank(used, code);
    TankState fresh;
    InitTank(fresh, code);
    EXPECT_TRUE(SameMachine(used, fresh));
  }
}

}  // namespace
