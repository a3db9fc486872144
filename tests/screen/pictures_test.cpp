// The full-screen displays: title, tank data, banners and text pages, run on a headless
// machine with a data file of known pictures.
#include "screen/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "machine_fixture.h"
#include "screen/fonts.h"
#include "sys/input.h"
#include "sys/mouse.h"
#include "sys/music.h"

namespace {

using testing_screen::MachineTest;
using testing_screen::SlotColour;
using testing_screen::SlotPaletteValue;

// Runs each full-screen display on an emulated machine and checks its timing, palette, pixels and
// leftover input. The Show calls block while emulated time passes, so a test first schedules its
// key presses, button changes and palette captures on the host, then makes the call, and looks at
// the machine after it returns. By then the screen has usually faded out, which is why colours are
// compared from a copy taken midway, while pixels can still be read from video memory where the
// display leaves them.
class PicturesTest : public MachineTest {
 protected:
  // The DAC at `seconds`, when the screen stands faded in.
  void CaptureDacAt(double seconds) {
    host_.At(seconds, [this](pc::Machine& m) { std::copy_n(m.Dac(), 768, dac_.begin()); });
  }
  void KeyAt(double seconds, uint8_t character, uint8_t scan) {
    host_.At(seconds, [=](pc::Machine& m) { m.PushKeystroke(character, scan); });
  }
  bool DacIs(uint8_t value) {
    return std::all_of(M().Dac(), M().Dac() + 768, [=](uint8_t v) { return v == value; });
  }
  uint8_t Pixel(int x, int y) { return Vram()[y * 320 + x]; }
  // Stays all zero until a scheduled capture has run.
  std::array<uint8_t, 768> dac_{};
};

// One fade is 64 steps at 70 a second, about 0.914 s. The expected end times below are built from
// it.
constexpr double kFade = 64.0 / 70;

TEST_F(PicturesTest, TitleFadesGraduallyEvenWithSmoothFadesOffAndStaysInColour) {
  // Both settings are set against the title, to show that it ignores them.
  config.smoothFades = 0;
  config.greyDisplay = 1;
  CaptureDacAt(1.5);
  host_.ResetDacCount(M());
  ShowTitlePicture();
  // Two gradual fades, 63 visible steps each at least.
  EXPECT_GE(host_.dacChanges, 126);
  // Fade in, hold 2.4 s, fade out: 0.914 + 2.4 + 0.914 is about 4.23 s.
  EXPECT_NEAR(Now(), 2 * kFade + 2.4, 0.05);
  // Three DAC bytes a colour, so this is the green part of colour 100.
  EXPECT_EQ(dac_[3 * 100 + 1], SlotPaletteValue(kTitleSlot, 3 * 100 + 1));  // not grey
  EXPECT_TRUE(DacIs(0));
  // The range is the full 64 KB segment, past the 64000 bytes that are visible.
  EXPECT_TRUE(std::all_of(Vram(), Vram() + 0x10000, [](uint8_t v) { return v == 0; }));
}

TEST_F(PicturesTest, AKeyEndsTheTitleAtOnceAndIsDiscarded) {
  // 1.5 s falls inside the hold, which runs from about 0.91 s to 3.31 s, so only the fade-out is
  // left after the key.
  KeyAt(1.5, 'x', 0x2D);
  ShowTitlePicture();
  EXPECT_NEAR(Now(), 1.5 + kFade, 0.05);
  EXPECT_EQ(KeysWaiting(), 0);
}

TEST_F(PicturesTest, TankDataIsTheOneOfTheseScreensThatTurnsGrey) {
  config.greyDisplay = 1;
  CaptureDacAt(1.5);
  KeyAt(2.0, 13, 0x1C);
  ShowTankData();
  const int red = SlotPaletteValue(kTankDataSlot, 300),
            green = SlotPaletteValue(kTankDataSlot, 301),
            blue = SlotPaletteValue(kTankDataSlot, 302);
  // The weights add up to 256, so the shift brings the sum back to the 0 to 63 range, and 128
  // rounds it. Pure red 63 gives (4851 + 128) >> 8 = 19, and white 63 stays 63.
  const int grey = (77 * red + 151 * green + 28 * blue + 128) >> 8;
  EXPECT_EQ(dac_[300], grey);
  EXPECT_EQ(dac_[301], grey);
  EXPECT_EQ(dac_[302], grey);
  EXPECT_EQ(Pixel(100, 100), SlotColour(kTankDataSlot));  // left on screen, under black
  EXPECT_TRUE(DacIs(0));
}

TEST_F(PicturesTest, TankDataWithSmoothFadesOffSwitchesAtOnce) {
  config.smoothFades = 0;
  KeyAt(1.0, 13, 0x1C);
  host_.ResetDacCount(M());
  ShowTankData();
  EXPECT_LE(host_.dacChanges, 3);  // black, the picture, black
  // No fade time is added: the call returns as soon as the key arrives.
  EXPECT_NEAR(Now(), 1.0, 0.05);
}

// The palette values are 6-bit DAC levels, the same for all 768 bytes: 0 is black and 63 is full
// white.
struct BannerCase {
  int kind;
  uint8_t before, after;  // palette the screen starts from and ends with
};

class BannerTest : public PicturesTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerTest, BuildsFadesAndLeaves) {
  const BannerCase& c = GetParam();
  // Kinds count from 1 and their pictures lie in consecutive slots, so kind 3 uses
  // kFirstBannerSlot + 2.
  const int slot = kFirstBannerSlot + c.kind - 1;
  // Early enough to catch the palette the fade-in starts from.
  CaptureDacAt(0.02);
  KeyAt(3.0, 13, 0x1C);
  ShowBanner("AB", std::string(16, 'C'), "", c.kind);
  EXPECT_TRUE(std::all_of(dac_.begin(), dac_.end(), [&](uint8_t v) { return v == c.before; }));
  EXPECT_TRUE(DacIs(c.after));
  EXPECT_NEAR(Now(), 3.0 + kFade, 0.05);
  // This pointer is shared state that outlives the call, so the banner has to reset it.
  EXPECT_EQ(glyphBackground, nullptr);
  // Frame: corner, top, side and bottom pieces.
  EXPECT_EQ(Pixel(0, 0), 'i');
  EXPECT_EQ(Pixel(25, 5), 'j');
  EXPECT_EQ(Pixel(319, 5), 'k');
  EXPECT_EQ(Pixel(5, 25), '\\');
  EXPECT_EQ(Pixel(25, 45), ']');
  EXPECT_EQ(Pixel(315, 165), '^');
  EXPECT_EQ(Pixel(5, 199), 'l');
  EXPECT_EQ(Pixel(25, 199), 'm');
  EXPECT_EQ(Pixel(319, 199), 'n');
  // Line 1 at y = 60 over the frame row there: its holes show the picture, not the frame.
  EXPECT_EQ(Pixel(140, 60), 'A');
  EXPECT_EQ(Pixel(148, 68), SlotColour(slot));
  EXPECT_EQ(Pixel(125, 65), ']');  // the frame left of the line is untouched
  // Sixteen glyphs reach both edges.
  EXPECT_EQ(Pixel(0, 90), 'C');
  EXPECT_EQ(Pixel(319, 109), 'C');
  // The glyph hole of the frame piece shows the picture too.
  EXPECT_EQ(Pixel(28, 48), SlotColour(slot));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BannerTest,
                         ::testing::Values(BannerCase{1, 0, 63}, BannerCase{2, 63, 0},
                                           BannerCase{3, 63, 0}, BannerCase{4, 63, 0}),
                         [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

TextPageLines SampleLines() {
  TextPageLines lines{};
  lines[0] = MakePageLine("AB");
  lines[10] = MakePageLine(std::string(40, 'Z'));  // cut to 28
  return lines;
}

struct PageCase {
  const char* name;
  int key;           // character, or -1 for none
  uint16_t buttons;  // pressed at 2 s, released at 2.5 s
  // False for Esc and the right button, true for any other way of leaving tried here.
  bool result;
};

class TextPageTest : public PicturesTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(TextPageTest, UntimedPageReturnsWhetherTheUserCancelled) {
  const PageCase& c = GetParam();
  if (c.key >= 0) KeyAt(2.0, uint8_t(c.key), c.key == 27 ? 0x01 : 0x1E);
  if (c.buttons) {
    host_.At(2.0, [&c](pc::Machine& m) { m.SetButtons(c.buttons); });
    host_.At(2.5, [](pc::Machine& m) { m.SetButtons(0); });
  }
  EXPECT_EQ(ShowTextPage(SampleLines(), 1, false, false, false), c.result);
  EXPECT_EQ(KeysWaiting(), 0);
  // A key ends the page when it is pressed, a button only when it is let go.
  EXPECT_NEAR(Now(), (c.buttons ? 2.5 : 2.0) + kFade, 0.05);
  EXPECT_TRUE(DacIs(0));
}

INSTANTIATE_TEST_SUITE_P(Input, TextPageTest,
                         ::testing::Values(PageCase{"Esc", 27, 0, false},
                                           PageCase{"RightButton", -1, kRightButton, false},
                                           PageCase{"Letter", 'a', 0, true},
                                           PageCase{"Enter", 13, 0, true},
                                           PageCase{"LeftButton", -1, kLeftButton, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PicturesTest, TextPageLayoutForBothVariants) {
  struct Case {
    int variant;
    bool timed;
    int d;
  };
  for (const Case& c : {Case{1, false, -4}, Case{2, true, 8}}) {
    SCOPED_TRACE(c.variant);
    // The clock runs on from one pass to the next, so times are counted from Now().
    KeyAt(Now() + 1.5, 'a', 0x1E);
    ShowTextPage(SampleLines(), c.variant, false, c.timed, false);
    const int slot = kFirstTextPageSlot + c.variant - 1;
    EXPECT_EQ(Pixel(0, 0), 146);
    EXPECT_EQ(Pixel(150, 0), 147);
    EXPECT_EQ(Pixel(319, 15), 148);
    EXPECT_EQ(Pixel(0, 16 * 11), 149);
    EXPECT_EQ(Pixel(319, 16), 150);
    EXPECT_EQ(Pixel(0, 199), 151);
    EXPECT_EQ(Pixel(300, 199), 152);
    EXPECT_EQ(Pixel(319, 184), 153);
    // Line 1, characters 1 and 2 at x = 20 and 30.
    EXPECT_EQ(Pixel(20, 16 + c.d), 'A');
    EXPECT_EQ(Pixel(30, 16 + c.d), 'B');
    EXPECT_EQ(Pixel(23, 16 + c.d + 6), SlotColour(slot));  // the glyph's hole
    // Line 11 stops after 28 characters (x = 290..299).
    EXPECT_EQ(Pixel(299, 176 + c.d), 'Z');
    EXPECT_EQ(Pixel(305, 175 + c.d), SlotColour(slot));
  }
}

TEST_F(PicturesTest, TimedPageRunsItsTimeAndCannotBeCancelled) {
  const double start = Now();
  EXPECT_TRUE(ShowTextPage(SampleLines(), 1, true, true, true));
  // Left alone, the page takes both fades and 36 s between them, about 37.8 s.
  EXPECT_NEAR(Now() - start, 2 * kFade + 36, 0.1);
  KeyAt(Now() + 2.0, 27, 0x01);
  const double second = Now();
  // Esc cuts the time short, but a timed page still returns true.
  EXPECT_TRUE(ShowTextPage(SampleLines(), 2, false, true, true));
  EXPECT_NEAR(Now() - second, 2.0 + kFade, 0.05);
  EXPECT_EQ(KeysWaiting(), 0);
}

TEST_F(PicturesTest, TextPageFadesTheMusicWhenAskedOrWhenCancelledIfAskedSo) {
  struct Case {
    bool fadeMusic, cancelFadesMusic;
    uint8_t key;
    bool fading;
  };
  // The music fades if fadeMusic is set, or if cancelFadesMusic is set and the key is Esc.
  const Case cases[] = {
      {false, false, 'a', false}, {false, false, 27, false}, {false, true, 'a', false},
      {false, true, 27, true},    {true, false, 'a', true},
  };
  for (const Case& c : cases) {
    // The flag would otherwise carry over from the pass before and hide a missing fade.
    musicState.musicFading = false;
    KeyAt(Now() + 1.5, c.key, c.key == 27 ? 0x01 : 0x1E);
    ShowTextPage(SampleLines(), 1, c.fadeMusic, false, c.cancelFadesMusic);
    EXPECT_EQ(musicState.musicFading, c.fading)
        << c.fadeMusic << c.cancelFadesMusic << " key " << int(c.key);
  }
  musicState.musicFading = false;
}

TEST_F(PicturesTest, ResultBannersPlayTheirJingleAndEveryBannerEndsInSilence) {
  FillMusicTable();
  for (int kind = 1; kind <= 4; ++kind) {
    musicState.musicPosition = 0;
    PlayMusicGroup(6);  // the versus music the battle starts before kind 1
    const uint32_t before = musicState.musicPosition;
    // The references to kind and before hold because this runs inside ShowBanner, in the same
    // pass, half a second before the key.
    host_.At(Now() + 1.5, [&](pc::Machine&) {
      EXPECT_TRUE(musicState.musicPlaying) << kind;
      // Kind 1 leaves the versus music where it was; kinds 2 to 4 must have switched to the first
      // piece of group 7.
      EXPECT_EQ(musicState.musicPosition,
                kind == 1 ? before : musicState.musicTable[7].pieces[0].position)
          << kind;
    });
    KeyAt(Now() + 2, 'a', 0x1E);
    ShowBanner("A", "B", "C", kind);
    EXPECT_FALSE(musicState.musicPlaying) << kind;
  }
}

}  // namespace
