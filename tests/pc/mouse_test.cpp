// The mouse driver: reset, position in driver units, ranges and clamping.
#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

pc::Regs Call(pc::Machine& m, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  m.Interrupt(0x33, r);
  return r;
}

TEST(Mouse, ResetReportsTwoButtons) {
  pc::Machine m;
  pc::Regs r = Call(m, 0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
}

TEST(Mouse, PointerIsDoubledInXAndClampedToTheRanges) {
  pc::Machine m;
  Call(m, 0);
  Call(m, 7, 0, 622);
  Call(m, 8, 0, 190);
  struct Case {
    int x, y;
    uint16_t cx, dx;
  };
  for (Case c : {Case{0, 0, 0, 0}, Case{100, 50, 200, 50}, Case{311, 190, 622, 190},
                 Case{319, 199, 622, 190}, Case{-5, -5, 0, 0}}) {
    m.SetPointer(c.x, c.y);
    pc::Regs r = Call(m, 3);
    EXPECT_EQ(r.cx, c.cx) << c.x;
    EXPECT_EQ(r.dx, c.dx) << c.y;
  }
  m.SetButtons(3);
  EXPECT_EQ(Call(m, 3).bx, 3);
  // A narrower range pulls the pointer in; widening it again leaves the pointer where the
  // narrow range put it, until the host pointer moves.
  m.SetPointer(300, 150);
  Call(m, 7, 100, 400);
  EXPECT_EQ(Call(m, 3).cx, 400);
  Call(m, 8, 120, 20);  // swapped bounds are taken in order
  EXPECT_EQ(Call(m, 3).dx, 120);
  Call(m, 7, 0, 639);
  Call(m, 8, 0, 199);
  EXPECT_EQ(Call(m, 3).cx, 400);
  EXPECT_EQ(Call(m, 3).dx, 120);
  m.SetPointer(310, 150);
  EXPECT_EQ(Call(m, 3).cx, 620);
  EXPECT_EQ(Call(m, 3).dx, 150);
}

TEST(Mouse, WithoutADriverNothingAnswers) {
  pc::MachineSettings s;
  s.mouse = false;
  pc::Machine m(s);
  EXPECT_EQ(Call(m, 0).ax, 0);
  m.SetPointer(100, 100);
  m.SetButtons(1);
  pc::Regs r = Call(m, 3);
  EXPECT_EQ(r.bx, 0);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
}

}  // namespace
