// Palette writes and the four fades: how many steps show, how long they take, the fixed
// colours and the grey display.
#include "screen/palette.h"

#include <gtest/gtest.h>

#include "machine_fixture.h"

namespace {

using testing_screen::MachineTest;

enum class Fade { kIn, kInForced, kFromWhite, kOut, kOutForced, kToWhite };

struct FadeCase {
  const char* name;
  Fade fade;
  bool smooth;
  int steps;  // palette changes a player sees
};

class FadeTest : public MachineTest, public ::testing::WithParamInterface<FadeCase> {};

// Components 0..63: a gradual fade changes the screen on 63 of its 64 steps; the fixed
// colours of a fade-in show as one change more.
Palette Picture() {
  Palette p;
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i % 64);
  return p;
}

void RunFade(Fade fade) {
  const Palette black = UniformPalette(0), white = UniformPalette(63), picture = Picture();
  switch (fade) {
    case Fade::kIn:
      FadeIn(picture, black, false, false);
      break;
    case Fade::kInForced:
      FadeIn(picture, black, false, true);
      break;
    case Fade::kFromWhite:
      FadeFromWhite(picture, white, false);
      break;
    case Fade::kOut:
      FadeOut(picture, false);
      break;
    case Fade::kOutForced:
      FadeOut(picture, true);
      break;
    case Fade::kToWhite:
      FadeToWhite(picture);
      break;
  }
}

TEST_P(FadeTest, StepsAndDuration) {
  const FadeCase& c = GetParam();
  config.smoothFades = c.smooth;
  // The screen shows the palette the fade starts from.
  SetPalette(c.fade == Fade::kOut || c.fade == Fade::kOutForced || c.fade == Fade::kToWhite
                 ? Picture()
                 : UniformPalette(c.fade == Fade::kFromWhite ? 63 : 0));
  host_.ResetDacCount(M());
  const double start = Now();
  RunFade(c.fade);
  Run(0.05);
  EXPECT_EQ(host_.dacChanges, c.steps);
  // One step a frame: 64 steps are 64/70 s; a single write waits for one retrace at most.
  const double frames = (Now() - 0.05 - start) * 70;
  if (c.steps == 1) {
    EXPECT_LE(frames, 1.01);
  } else {
    EXPECT_NEAR(frames, 64, 1.01);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fades, FadeTest,
    ::testing::Values(FadeCase{"InSmooth", Fade::kIn, true, 64},
                      FadeCase{"InSwitched", Fade::kIn, false, 1},
                      FadeCase{"InForcedSwitched", Fade::kInForced, false, 64},
                      FadeCase{"FromWhiteSmooth", Fade::kFromWhite, true, 64},
                      FadeCase{"FromWhiteSwitched", Fade::kFromWhite, false, 1},
                      FadeCase{"OutSmooth", Fade::kOut, true, 63},
                      FadeCase{"OutSwitched", Fade::kOut, false, 1},
                      FadeCase{"OutForcedSwitched", Fade::kOutForced, false, 63},
                      FadeCase{"ToWhiteSmooth", Fade::kToWhite, true, 63},
                      FadeCase{"ToWhiteSwitched", Fade::kToWhite, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class PaletteTest : public MachineTest {
 protected:
  uint8_t Dac(int entry, int component) { return M().Dac()[entry * 3 + component]; }
};

TEST_F(PaletteTest, AComponentThatStartsPastItsTargetStaysThere) {
  Palette target = UniformPalette(10), start = UniformPalette(0);
  start[3 * 7 + 1] = 50;  // entry 7 green: above the target
  FadeIn(target, start, false, false);
  EXPECT_EQ(Dac(7, 1), 50);
  EXPECT_EQ(Dac(7, 0), 10);

  Palette fromWhite = UniformPalette(63);
  target = UniformPalette(20);
  fromWhite[3 * 9 + 2] = 5;  // entry 9 blue: below the target
  FadeFromWhite(target, fromWhite, false);
  EXPECT_EQ(Dac(9, 2), 5);
  EXPECT_EQ(Dac(9, 0), 20);
}

TEST_F(PaletteTest, FadeInEndsWithTheFixedColoursAndLeavesTheCallersPalettes) {
  const Palette target = UniformPalette(30), start = UniformPalette(0);
  FadeIn(target, start, false, false);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(Dac(0, c), 0);
    EXPECT_EQ(Dac(254, c), 0);
    EXPECT_EQ(Dac(255, c), 42);
    EXPECT_EQ(Dac(100, c), 30);
  }
  EXPECT_EQ(target, UniformPalette(30));
  EXPECT_EQ(start, UniformPalette(0));
}

TEST_F(PaletteTest, GreyOnlyWhereTheScreenAllowsIt) {
  config.greyDisplay = 1;
  Palette target{};
  for (int i = 0; i < 256; ++i) {
    target[3 * i] = 63;  // pure red everywhere: grey (77 * 63 + 128) >> 8 = 19
    target[3 * i + 1] = 0;
    target[3 * i + 2] = 0;
  }
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "grey allowed" : "grey not allowed");
    FadeIn(target, UniformPalette(0), allowed, false);
    EXPECT_EQ(Dac(50, 0), allowed ? 19 : 63);
    EXPECT_EQ(Dac(50, 1), allowed ? 19 : 0);
    // The fixed colours are turned grey with the rest (and grey stays grey).
    EXPECT_EQ(Dac(255, 0), 42);
    EXPECT_EQ(Dac(255, 2), 42);
    EXPECT_EQ(Dac(0, 0), 0);
    FadeFromWhite(target, UniformPalette(63), allowed);
    EXPECT_EQ(Dac(50, 0), allowed ? 19 : 63);
  }
  config.greyDisplay = 0;
  FadeIn(target, UniformPalette(0), true, false);
  EXPECT_EQ(Dac(50, 0), 63);
}

}  // namespace
