// The clock, the interval timer and the delivery of the timer interrupt.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/pit.h"

namespace {

// Moves emulated time by hand and checks when the timer interrupt reaches a handler, then how
// idling, closing and terminating behave. Time counts input clocks of the interval timer, so a
// divisor is also a period, and it passes only through calls such as AdvanceTo and Idle.
// Programming takes the control byte first, then the divisor's low and high bytes in that order.
// Handlers are plain functions without an argument, so they reach the machine and log their calls
// through globals, which must be set before time moves.
void Program(pc::Machine& m, uint16_t divisor) {
  m.Out(0x43, 0x36);
  m.Out(0x40, divisor & 0xFF);
  m.Out(0x40, divisor >> 8);
}

TEST(Pit, PowerOnRunsAtTheBiosRateAndCountsBiosTicks) {
  pc::Machine m;
  EXPECT_EQ(m.NextEventTime() <= 65536, true);
  // The tick count is 32 bits wide, with its low word first.
  uint32_t before = m.Peek16(0x40, pc::kBiosTicks) | m.Peek16(0x40, pc::kBiosTicks + 2) << 16;
  m.AdvanceTo(65536 * 5);
  uint32_t after = m.Peek16(0x40, pc::kBiosTicks) | m.Peek16(0x40, pc::kBiosTicks + 2) << 16;
  EXPECT_EQ(after - before, 5u);
}

TEST(Pit, LatchedCountReadsBackLowThenHigh) {
  pc::Pit pit;
  pit.WriteControl(0x36, 0);
  pit.WriteData(0x10, 0);
  pit.WriteData(0x27, 0);  // 2710h = 10 000, loaded at 0
  // Control byte 0 latches counter 0 at 10 000 - 2500 = 7500 (1D4Ch). Without the latch the two
  // reads, 100 clocks apart, would join bytes of different counts.
  pit.WriteControl(0x00, 2500);
  uint16_t count = pit.ReadData(2600);
  count |= pit.ReadData(2700) << 8;
  EXPECT_EQ(count, 7500) << "the latch holds the count at the latch command";
}

// Interrupt delivery is exercised through a few globals, as the game's own handler would.
pc::Machine* machine;
std::vector<uint64_t> fired;
// A handler raises depth on entry and lowers it on exit, so a maxDepth of 1 means that no call was
// nested in another.
int depth, maxDepth;

void RecordTick() {
  ++depth;
  maxDepth = std::max(maxDepth, depth);
  fired.push_back(machine->Now());
  --depth;
}

// Idle moves time on from inside the handler, so at a period of 1000 more interrupts fall due
// before it returns.
void WaitingTick() {
  ++depth;
  maxDepth = std::max(maxDepth, depth);
  fired.push_back(machine->Now());
  // A handler that waits must not be re-entered by the next interrupt.
  uint64_t until = machine->Now() + 3 * 1000;
  while (machine->Now() < until) machine->Idle();
  --depth;
}

TEST(Pit, DivisorSetsThePeriodAndRate) {
  struct Case {
    uint16_t divisor;
    uint32_t period;
    double hz;
  };
  // A divisor of 0 counts as 65536, the slowest rate.
  for (Case c : {Case{23860, 23860, 50.008}, Case{115, 115, 10375.5}, Case{230, 230, 5187.7},
                 Case{0, 65536, 18.2065}}) {
    pc::Machine m;
    machine = &m;
    fired.clear();
    // Starting away from time 0 shows that the first period runs from the programming and not from
    // power-on.
    m.AdvanceTo(1000);
    Program(m, c.divisor);
    m.SetVector(0x1C, RecordTick);
    m.AdvanceTo(1000 + 10 * uint64_t(pc::kPitHz));
    ASSERT_GE(fired.size(), 2u) << c.divisor;
    EXPECT_EQ(fired[0], 1000 + c.period) << "counted from the load of the divisor";
    EXPECT_EQ(fired[1] - fired[0], c.period);
    EXPECT_NEAR(fired.size() / 10.0, c.hz, 0.15) << c.divisor;
  }
}

class Delivery : public ::testing::Test {
 protected:
  // The timer is programmed at time 0, so ticks fall due at 1000, 2000 and so on. The globals
  // outlive a test and have to be reset for the next.
  void SetUp() override {
    machine = &m;
    fired.clear();
    depth = maxDepth = 0;
    Program(m, 1000);
  }
  pc::Machine m;
};

TEST_F(Delivery, InterruptsArriveInOrderAtTheirTimes) {
  m.SetVector(0x1C, RecordTick);
  m.AdvanceTo(5500);
  EXPECT_EQ(fired, (std::vector<uint64_t>{1000, 2000, 3000, 4000, 5000}));
  EXPECT_EQ(m.Now(), 5500u);
  m.AdvanceTo(100);  // time never runs back
  EXPECT_EQ(m.Now(), 5500u);
  // The next event may be a retrace edge before the tick at 6000, so only an upper bound holds.
  EXPECT_EQ(m.NextEventTime() <= 6000, true);
}

TEST_F(Delivery, IdleWithoutHostJumpsToTheNextEvent) {
  m.SetVector(0x1C, RecordTick);
  while (fired.size() < 3) m.Idle();
  EXPECT_EQ(fired.back(), 3000u);
  EXPECT_EQ(m.Now(), 3000u);
}

TEST_F(Delivery, ReprogrammingInsideTheHandlerTakesEffectFromThatMoment) {
  static bool switched;
  // The handler can't capture, hence the static, which keeps its value if the test runs again in
  // the same process.
  switched = false;
  m.SetVector(0x1C, [] {
    fired.push_back(machine->Now());
    if (!switched) {
      switched = true;
      Program(*machine, 300);
    }
  });
  m.AdvanceTo(2000);
  // The new period counts from the handler's own time: 1000 + 300 = 1300. The tick at 2200 lies
  // past the end.
  EXPECT_EQ(fired, (std::vector<uint64_t>{1000, 1300, 1600, 1900}));
}

TEST_F(Delivery, AHandlerThatWaitsIsNotReentered) {
  m.SetVector(0x1C, WaitingTick);
  m.AdvanceTo(10000);
  EXPECT_EQ(maxDepth, 1);
  // Each handler runs 3000 cycles; the interrupts it sat through collapse into one.
  ASSERT_GE(fired.size(), 2u);
  EXPECT_EQ(fired[0], 1000u);
  // The first call waits from 1000 to 4000, and the one pending interrupt is delivered as soon as
  // it returns.
  EXPECT_EQ(fired[1], 4000u);
}

TEST_F(Delivery, NullVectorIsTheBiosDefault) {
  EXPECT_EQ(m.GetVector(0x1C), nullptr);
  m.SetVector(0x1C, RecordTick);
  EXPECT_EQ(m.GetVector(0x1C), &RecordTick);
  m.SetVector(0x1C, nullptr);
  m.AdvanceTo(5000);
  EXPECT_TRUE(fired.empty());
}

struct CountingHost : pc::Host {
  int calls = 0;
  // With a host set, Idle leaves the passing of time to it, so the host has to advance the machine
  // itself.
  void Idle(pc::Machine& m) override {
    ++calls;
    m.AdvanceTo(m.Now() + 10);
  }
};

TEST(Idle, GoesThroughTheHost) {
  pc::Machine m;
  CountingHost host;
  m.SetHost(&host);
  m.Idle();
  m.Idle();
  EXPECT_EQ(host.calls, 2);
  EXPECT_EQ(m.Now(), 20u);
}

TEST(Close, FirstIsEscapeSecondEndsThroughTheForcedExitHandler) {
  pc::Machine m;
  static int saved;
  saved = 0;
  m.SetForcedExitHandler([] { ++saved; });
  m.RequestClose();
  EXPECT_TRUE(m.CloseRequested());
  // The ring is empty and starts at 1Eh, so the Esc character and its scan code land in the first
  // slot.
  EXPECT_EQ(m.Peek8(0x40, 0x1E), 0x1B);
  EXPECT_EQ(m.Peek8(0x40, 0x1F), 0x01);
  m.Idle();  // a single request does not end anything
  m.RequestClose();
  try {
    m.Idle();
    // Without this the test would go on quietly if Idle returned instead of throwing.
    FAIL() << "the second close must end the program";
  } catch (const pc::ProgramHalt& halt) {
    EXPECT_EQ(halt.code, 0);
  }
  EXPECT_EQ(saved, 1);
}

TEST(Terminate, ThrowsTheExitCode) {
  pc::Machine m;
  try {
    m.Terminate(3);
  } catch (const pc::ProgramHalt& halt) {
    EXPECT_EQ(halt.code, 3);
  }
}

TEST(TheMachineDeathTest, AbortsWhenUnset) {
  pc::SetTheMachine(nullptr);
  EXPECT_DEATH(pc::TheMachine(), "emulated PC");
  pc::Machine m;
  pc::SetTheMachine(&m);
  EXPECT_EQ(&pc::TheMachine(), &m);
  // The global pointer must not outlive m, which is destroyed at the end of this scope.
  pc::SetTheMachine(nullptr);
}

}  // namespace
