// Input every screen reads the same way: the on-screen button test, the wait for the buttons
// to be let go, the keys thrown away.
#include "sys/input.h"

#include <gtest/gtest.h>

#include "sys/keyboard.h"
#include "sys/mouse.h"
#include "tests/common/machine_test.h"

namespace {

using testing_common::MachineTest;

class InputTest : public MachineTest {};

TEST_F(InputTest, ClickInRect) {
  M().SetPointer(100, 50);
  M().SetButtons(kLeftButton);
  Run(0.1);
  ShowCursor();
  struct Case {
    int16_t x1, x2, y1, y2;
    bool hit;
  };
  const Case cases[] = {
      {100, 100, 50, 50, true},     // the bounds are included
      {90, 110, 40, 60, true},      //
      {101, 110, 40, 60, false},    // left of the rectangle
      {90, 99, 40, 60, false},      // right of it
      {90, 110, 51, 60, false},     // above
      {90, 110, 40, 49, false},     // below
      {-5, 110, -32768, 60, true},  // negative lower bounds never exclude
      {-200, -1, -200, -1, false},  // negative upper bounds always do
      {-32768, -1, 0, 199, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClickInRect(c.x1, c.x2, c.y1, c.y2), c.hit)
        << c.x1 << ".." << c.x2 << ", " << c.y1 << ".." << c.y2;
  }
  // Only the left button on a shown cursor counts.
  M().SetButtons(kRightButton);
  Run(0.1);
  EXPECT_FALSE(ClickInRect(0, 319, 0, 199));
  M().SetButtons(kLeftButton);
  Run(0.1);
  HideCursor();
  EXPECT_FALSE(ClickInRect(0, 319, 0, 199));
}

TEST_F(InputTest, WaitButtonsUpIdlesUntilBothAreUp) {
  M().SetButtons(kLeftButton | kRightButton);
  Run(0.1);
  host_.At(Now() + 0.5, [](pc::Machine& m) { m.SetButtons(kRightButton); });
  host_.At(Now() + 1.0, [](pc::Machine& m) { m.SetButtons(0); });
  const double start = Now();
  WaitButtonsUp();
  EXPECT_GT(Now() - start, 0.95);
  EXPECT_EQ(mouseState.mouseButtons, 0);
}

TEST_F(InputTest, DiscardKeysEmptiesTheRing) {
  M().PushKeystroke('a', 0x1E);
  EXPECT_EQ(KeysWaiting(), 1);
  DiscardKeys();
  EXPECT_EQ(KeysWaiting(), 0);
}

}  // namespace
