// The mouse unit on a headless machine: published position and buttons, and the drawn
// cursor with the background it saves.
#include "sys/mouse.h"

#include <gtest/gtest.h>

#include "sys/input.h"
#include "tests/common/machine_test.h"

namespace {

using testing_common::CursorPixel;
using testing_common::MachineTest;

class MouseTest : public MachineTest {
 protected:
  // A screen of distinct bytes, so every saved or restored pixel can be told apart.
  void FillScreen() {
    for (int i = 0; i < 0x10000; ++i) Vram()[i] = uint8_t(1 + i % 200);
  }
  uint8_t Original(int x, int y) { return uint8_t(1 + (y * 320 + x) % 200); }
  // The cursor stands with its top-left corner at (x, y), its zero pixels left alone.
  void ExpectCursorAt(int x, int y) {
    for (int r = 0; r < kCursorHeight; ++r)
      for (int c = 0; c < kCursorWidth; ++c) {
        const uint8_t want = CursorPixel(r, c) ? CursorPixel(r, c) : Original(x + c, y + r);
        ASSERT_EQ(Vram()[(y + r) * 320 + x + c], want) << "row " << r << " column " << c;
      }
  }
  void ExpectScreenClean() {
    for (int i = 0; i < 0x10000; ++i) ASSERT_EQ(Vram()[i], uint8_t(1 + i % 200)) << "offset " << i;
  }
};

TEST_F(MouseTest, StartsHiddenAtZeroWithTheDriverRanges) {
  EXPECT_TRUE(mouseState.mousePresent);
  EXPECT_FALSE(mouseState.cursorShown);
  EXPECT_EQ(mouseState.mouseX, 0);
  EXPECT_EQ(mouseState.mouseY, 0);
  EXPECT_EQ(mouseState.mouseButtons, 0);
  // The ranges clamp the far corner to 622 (screen 311) and 190.
  M().SetPointer(319, 199);
  Run(0.1);
  EXPECT_EQ(mouseState.mouseX, 311);
  EXPECT_EQ(mouseState.mouseY, 190);
}

TEST_F(MouseTest, CursorAtTheRightLimitCoversTheLastNineColumns) {
  FillScreen();
  M().SetPointer(319, 100);
  Run(0.1);
  ShowCursor();
  EXPECT_EQ(mouseState.mouseX, 311);
  ExpectCursorAt(311, 100);
  // Nothing spilled into the next row's first columns.
  for (int r = 0; r < kCursorHeight; ++r) EXPECT_EQ(Vram()[(101 + r) * 320], Original(0, 101 + r));
  HideCursor();
  ExpectScreenClean();
}

TEST_F(MouseTest, CursorAtTheBottomUsesTheRowsBelowTheScreenAndRestoresThem) {
  FillScreen();
  M().SetPointer(0, 199);
  Run(0.1);
  ShowCursor();
  ExpectCursorAt(0, 190);  // rows 190..203
  HideCursor();
  ExpectScreenClean();
}

TEST_F(MouseTest, FollowsTheMouseAndLeavesNoTrail) {
  FillScreen();
  M().SetPointer(10, 10);
  Run(0.1);
  ShowCursor();
  M().SetPointer(100, 50);
  Run(0.1);
  EXPECT_EQ(mouseState.mouseX, 100);
  EXPECT_EQ(mouseState.mouseY, 50);
  ExpectCursorAt(100, 50);
  for (int r = 0; r < kCursorHeight; ++r)
    for (int c = 0; c < kCursorWidth; ++c)
      ASSERT_EQ(Vram()[(10 + r) * 320 + 10 + c], Original(10 + c, 10 + r));
  HideCursor();
  ExpectScreenClean();
}

TEST_F(MouseTest, AMouseStandingStillIsNotRedrawn) {
  FillScreen();
  M().SetPointer(40, 40);
  Run(0.1);
  ShowCursor();
  // A redraw would first put the saved background back over this transparent pixel.
  const int spot = (40 + 0) * 320 + 40 + 8;
  ASSERT_EQ(CursorPixel(0, 8), 0);
  Vram()[spot] = 250;
  Run(1.0);
  EXPECT_EQ(Vram()[spot], 250);
  // Whereas a move does erase it.
  M().SetPointer(41, 40);
  Run(0.1);
  EXPECT_EQ(Vram()[spot], Original(48, 40));
}

TEST_F(MouseTest, MovingWhileHiddenOnlyPublishesThePosition) {
  FillScreen();
  M().SetPointer(60, 70);
  M().SetButtons(kRightButton);
  Run(0.1);
  EXPECT_EQ(mouseState.mouseX, 60);
  EXPECT_EQ(mouseState.mouseY, 70);
  EXPECT_EQ(mouseState.mouseButtons, kRightButton);
  ExpectScreenClean();
  ShowCursor();
  ExpectCursorAt(60, 70);
}

TEST_F(MouseTest, HideAndShowDoNotLeaveStalePixels) {
  FillScreen();
  // Hiding a cursor that was never shown must not paint an old background.
  HideCursor();
  ExpectScreenClean();
  M().SetPointer(20, 20);
  Run(0.1);
  // Shown twice in a row, then hidden: no copy of the cursor stays behind.
  ShowCursor();
  ShowCursor();
  HideCursor();
  ExpectScreenClean();
  HideCursor();
  ExpectScreenClean();
}

TEST_F(MouseTest, AMachineWithoutAMouseDrawsNothingAndPublishesNothing) {
  pc::MachineSettings settings;
  settings.mouse = false;
  Start(settings);
  EXPECT_FALSE(mouseState.mousePresent);
  FillScreen();
  M().SetPointer(100, 100);
  M().SetButtons(kLeftButton | kRightButton);
  SetMouseRange(0, 100, 0, 100);
  ShowCursor();
  Run(0.5);
  EXPECT_FALSE(mouseState.cursorShown);
  EXPECT_EQ(mouseState.mouseX, 0);
  EXPECT_EQ(mouseState.mouseY, 0);
  EXPECT_EQ(mouseState.mouseButtons, 0);
  EXPECT_FALSE(ClickInRect(-1000, 1000, -1000, 1000));
  HideCursor();
  ExpectScreenClean();
}

TEST_F(MouseTest, AMissingDataFileEndsThroughTheSoundUnitsExit) {
  Start({}, /*writeData=*/false);
  EXPECT_THROW(InitMouse(), pc::ProgramHalt);
  EXPECT_EQ(M().VideoMode(), 3);
}

}  // namespace
