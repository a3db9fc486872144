// The shared waits and tests: the pause that input cuts short, the yes/no answer and the
// sign.
#include "screen/waits.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine_fixture.h"
#include "sys/input.h"
#include "sys/mouse.h"

namespace {

using testing_screen::MachineTest;

// Runs the shared waits on the emulated machine's clock. Since a wait blocks, input is scripted
// first with host_.At at a moment of that clock, then the wait is called and runs into it.
// Afterwards each test compares Now() or the answer with what was scripted, and the input tests
// also check that no key or button is left over. Sign needs no machine and is tested as a plain
// function.
class WaitsTest : public MachineTest {};

TEST_F(WaitsTest, PauseWithoutInputLastsItsCycles) {
  // About 20 ms with the PC timer's 1.19 MHz, so 480 ticks make the 9.6 s of four cycles.
  const double tick = 23860.0 / pc::kPitHz;
  struct Case {
    uint8_t cycles;
    int ticks;  // 120 a cycle: 4 cycles are 9.6 s; 0 counts as 1
  };
  for (const Case& c : {Case{4, 480}, Case{1, 120}, Case{0, 120}}) {
    SCOPED_TRACE(int(c.cycles));
    // The clock runs on from case to case, so each pause is measured from its own start.
    const double start = Now();
    PauseUntilInput(c.cycles);
    // Counted from the tick that was current at the call, so up to one tick shorter.
    EXPECT_GT(Now() - start, (c.ticks - 1) * tick);
    EXPECT_LE(Now() - start, c.ticks * tick + 1e-6);
  }
}

TEST_F(WaitsTest, AKeyEndsThePauseWithinATickAndIsTaken) {
  // Both keys arrive at the same moment: taking just one would leave KeysWaiting() at 1.
  host_.At(3.0, [](pc::Machine& m) {
    m.PushKeystroke('a', 0x1E);
    m.PushKeystroke('b', 0x30);
  });
  PauseUntilInput(4);
  EXPECT_GE(Now(), 3.0);
  // One tick of about 20 ms plus 1 ms of slack.
  EXPECT_LE(Now(), 3.0 + 0.021);
  EXPECT_EQ(KeysWaiting(), 0);
}

TEST_F(WaitsTest, AButtonEndsThePauseWhenItIsLetGo) {
  host_.At(1.0, [](pc::Machine& m) { m.SetButtons(kLeftButton); });
  host_.At(2.0, [](pc::Machine& m) { m.SetButtons(0); });
  PauseUntilInput(4);
  EXPECT_GE(Now(), 2.0);
  EXPECT_LE(Now(), 2.0 + 0.05);
  EXPECT_EQ(mouseState.mouseButtons, 0);
}

struct AnswerCase {
  const char* name;
  std::vector<uint8_t> keys;  // typed one after another, a second apart
  uint16_t buttons;           // pressed after the keys, released a second later
  char answer;
};

class AnswerTest : public MachineTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, Answers) {
  const AnswerCase& c = GetParam();
  double t = 0.5;
  for (uint8_t key : c.keys) {
    // All keys but 0 share scan code 0x10, so 'T' and 'n' can be told apart by the character
    // alone.
    host_.At(t, [key](pc::Machine& m) { m.PushKeystroke(key, key == 0 ? 0x48 : 0x10); });
    t += 1.0;
  }
  // With one ignored key, typed at 0.5, the buttons go down at 1.5 and up at 2.5, which is where t
  // ends.
  if (c.buttons) {
    host_.At(t, [&c](pc::Machine& m) { m.SetButtons(c.buttons); });
    host_.At(t + 1.0, [](pc::Machine& m) { m.SetButtons(0); });
    t += 1.0;
  }
  EXPECT_EQ(WaitAnswerKey(), c.answer);
  EXPECT_EQ(KeysWaiting(), 0);
  if (c.buttons) {
    EXPECT_GE(Now(), t);  // waited for the buttons to come up
  }
}

// Letters come back in the case they were typed, and the right button wins when both are down.
INSTANTIATE_TEST_SUITE_P(
    Keys, AnswerTest,
    ::testing::Values(AnswerCase{"Enter", {13}, 0, 13}, AnswerCase{"Esc", {27}, 0, 27},
                      AnswerCase{"CapitalT", {'T'}, 0, 'T'}, AnswerCase{"SmallT", {'t'}, 0, 't'},
                      AnswerCase{"CapitalN", {'N'}, 0, 'N'}, AnswerCase{"SmallN", {'n'}, 0, 'n'},
                      AnswerCase{"OtherLettersIgnored", {'y', 'Y', 'a', 0, 'n'}, 0, 'n'},
                      AnswerCase{"LeftButton", {}, kLeftButton, 't'},
                      AnswerCase{"RightButton", {}, kRightButton, 'n'},
                      AnswerCase{"BothButtons", {}, kLeftButton | kRightButton, 'n'},
                      AnswerCase{"IgnoredKeyThenButton", {'x'}, kLeftButton, 't'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaitsTest, AButtonHeldWhileAKeyComesInAnswersAndTheKeyIsDropped) {
  host_.At(0.5, [](pc::Machine& m) { m.SetButtons(kRightButton); });
  host_.At(0.55, [](pc::Machine& m) { m.PushKeystroke('T', 0x14); });
  host_.At(1.0, [](pc::Machine& m) { m.SetButtons(0); });
  EXPECT_EQ(WaitAnswerKey(), 'n');
  EXPECT_EQ(KeysWaiting(), 0);
}

}  // namespace
