// The credits and the story on a headless machine: the scroll's pace and window, the slow
// fade-in, the endings and their results, the forced fade-out, the music, and the two timed
// pages. The credits picture is one colour, every credits glyph another.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/data_file.h"
#include "intro/credits.h"
#include "intro/intro_story.h"
#include "intro/intro_text.h"
#include "settings/config.h"
#include "sys/input.h"
#include "sys/music.h"
#include "tests/common/s3m_builder.h"
#include "tests/screen/machine_fixture.h"

namespace {

constexpr uint8_t kPictureColour = 50;
constexpr uint8_t kGlyphColour = 200;
constexpr uint32_t kDataEnd = 0x175266;
// 1056 steps of 80 ms, then the 64-frame fade-out.
constexpr double kScrollSeconds = 1056 * 0.08;
constexpr double kFadeSeconds = 64.0 / 70;
constexpr double kPageSeconds = 36 + 2 * kFadeSeconds;

class IntroTest : public testing_screen::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::vector<uint8_t> data = DataFile();
    data.resize(kDataEnd, 0);
    std::fill_n(data.begin() + kCreditsPicturePosition, 64000, kPictureColour);
    std::fill_n(data.begin() + kCreditsPicturePosition + 64000, 768, 63);
    // Glyphs with empty first and last rows, as the scroll needs them.
    for (int c = 0; c < 256; ++c)
      std::fill_n(data.begin() + kCreditsFontPosition + 128 * c + 8, 112, kGlyphColour);
    FillMusicTable();
    for (int group : {1, 2}) {
      testing_common::S3mModule module = testing_common::SmallTune();
      const std::vector<uint8_t> bytes = module.Build();
      std::copy(bytes.begin(), bytes.end(),
                data.begin() + musicState.musicTable[size_t(group - 1)].pieces[0].position);
    }
    testing_screen::WriteFile(dir_ / "korvanta.dat", data);
    host_.capSeconds = 1000;
    // As the game does when it loads the settings.
    musicState.musicEnabledSwitch = &config.musicEnabled;
  }
  void TearDown() override {
    musicState.musicEnabledSwitch = nullptr;
    MachineTest::TearDown();
  }
  void At(double seconds, std::function<void(pc::Machine&)> action) {
    host_.At(Now() + seconds, std::move(action));
  }
  uint8_t Pixel(int x, int y) { return Vram()[y * 320 + x]; }
  // Counts the pixels of the credits' glyphs in rows y1..y2.
  int GlyphPixels(int y1, int y2) {
    return int(std::count(Vram() + y1 * 320, Vram() + (y2 + 1) * 320, kGlyphColour));
  }
  uint8_t DacRed(int colour) { return M().Dac()[3 * colour]; }
};

TEST_F(IntroTest, CreditsRunTheirCourseThroughTheWindowWhileThePictureComesUp) {
  const double start = Now();
  int early = -1, during = -1, outside = -1;
  uint8_t first = 99, fading = 99, late = 0, text = 0;
  At(1, [&](pc::Machine&) {
    first = DacRed(kPictureColour);  // colours 0..159 start black...
    text = DacRed(kGlyphColour);     // ...160 and above show at once
    early = GlyphPixels(84, 178);
  });
  At(12, [&](pc::Machine&) { fading = DacRed(kPictureColour); });
  At(40, [&](pc::Machine&) {
    late = DacRed(kPictureColour);
    during = GlyphPixels(84, 178);
    outside = GlyphPixels(0, 83) + GlyphPixels(179, 199);
  });
  EXPECT_TRUE(RunCredits());
  EXPECT_NEAR(Now() - start, kScrollSeconds + kFadeSeconds, 0.2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(text, 63);
  EXPECT_EQ(early, 0);  // slots 1..7 are empty; slot 8 comes up from the second line on
  // One component a step from top 6 (step 80) on, each every third step: by 12 s about 19.
  EXPECT_GT(fading, 10);
  EXPECT_LT(fading, 30);
  EXPECT_EQ(late, 63);
  EXPECT_GT(during, 0);
  EXPECT_EQ(outside, 0);
  // The last slots are empty: at the end the window holds only the picture.
  EXPECT_EQ(GlyphPixels(0, 199), 0);
  EXPECT_EQ(std::count(M().Dac(), M().Dac() + 768, 0), 768);
  EXPECT_FALSE(musicState.musicPlaying);
}

TEST_F(IntroTest, EndingsAndTheirResults) {
  struct Case {
    const char* what;
    std::function<void(pc::Machine&)> input;
    bool result;
  };
  const Case cases[] = {
      {"Esc", [](pc::Machine& m) { m.PushKeystroke(27, 0x01); }, false},
      {"Space", [](pc::Machine& m) { m.PushKeystroke(' ', 0x39); }, true},
      {"F1", [](pc::Machine& m) { m.PushKeystroke(0, 59); }, true},
      {"left button", [](pc::Machine& m) { m.SetButtons(kLeftButton); }, true},
      {"right button", [](pc::Machine& m) { m.SetButtons(kRightButton); }, false},
      {"both buttons", [](pc::Machine& m) { m.SetButtons(kLeftButton | kRightButton); }, false},
      {"window closed", [](pc::Machine& m) { m.RequestClose(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    M().ClearCloseRequest();
    const double start = Now();
    At(20, c.input);
    At(20.5, [](pc::Machine& m) { m.SetButtons(0); });
    EXPECT_EQ(RunCredits(), c.result);
    // Ended at the next step; the buttons were let go before it returned.
    EXPECT_GT(Now() - start, 20.5);
    EXPECT_LT(Now() - start, 20 + 0.1 + kFadeSeconds + 0.6);
    EXPECT_EQ(KeysWaiting(), 0);
    EXPECT_FALSE(musicState.musicPlaying);
  }
}

TEST_F(IntroTest, FadeOutStartsFromThePaletteReachedAndIsGradualEvenWithoutSmoothFades) {
  config.smoothFades = 0;
  uint8_t reached = 0, highestAfter = 0;
  int changesDuringFadeIn = 0;
  At(1, [&](pc::Machine&) { host_.ResetDacCount(M()); });
  At(9, [&](pc::Machine& m) {
    changesDuringFadeIn = host_.dacChanges;
    reached = DacRed(kPictureColour);
    m.PushKeystroke(27, 0x01);
    host_.ResetDacCount(m);
  });
  At(9.1, [&](pc::Machine&) { highestAfter = DacRed(kPictureColour); });
  EXPECT_FALSE(RunCredits());
  EXPECT_GT(reached, 0);
  EXPECT_LT(reached, 63);
  EXPECT_LE(highestAfter, reached);
  EXPECT_GE(changesDuringFadeIn, 20);  // its own fade-in: one step of a component at a time
  EXPECT_GE(host_.dacChanges, 60);     // the forced fade-out
  EXPECT_EQ(DacRed(kPictureColour), 0);
}

TEST_F(IntroTest, MusicOffTheCreditsRunSilentlyWithTheSameTiming) {
  double seconds[2];
  bool playing[2];
  for (int enabled = 0; enabled < 2; ++enabled) {
    config.musicEnabled = uint8_t(enabled);
    StopMusic();
    const double start = Now();
    At(30, [&, enabled](pc::Machine&) { playing[enabled] = musicState.musicPlaying; });
    EXPECT_TRUE(RunCredits());
    seconds[enabled] = Now() - start;
  }
  EXPECT_FALSE(playing[0]);
  EXPECT_TRUE(playing[1]);
  EXPECT_NEAR(seconds[0], seconds[1], 0.1);
}

TEST_F(IntroTest, StoryShowsTwoTimedPagesWithItsTune) {
  // Page font glyph c is colour c: the first page's line 1 starts with two blanks and "R"
  // at x 40, y 24; the second page's line 1 is empty and its line 2 begins "  D" at y 40.
  const double start = Now();
  uint8_t page1 = 0, page1Line2 = 0, page2Line1 = 0, page2Line2 = 0;
  bool playing = false;
  uint32_t piece = 0;
  At(10, [&](pc::Machine&) {
    page1 = Pixel(40, 24);
    page1Line2 = Pixel(20, 40);
    playing = musicState.musicPlaying;
    piece = musicState.musicPosition;
  });
  At(kPageSeconds + 10, [&](pc::Machine&) {
    page2Line1 = Pixel(40, 24);
    page2Line2 = Pixel(40, 40);
  });
  RunIntroStory();
  EXPECT_NEAR(Now() - start, 2 * kPageSeconds, 2.5);
  EXPECT_EQ(page1, 'R');
  EXPECT_EQ(page1Line2, 'p');
  EXPECT_EQ(page2Line1, testing_screen::SlotColour(14));
  EXPECT_EQ(page2Line2, 'D');
  EXPECT_TRUE(playing);
  EXPECT_EQ(piece, musicState.musicTable[1].pieces[0].position);
  EXPECT_FALSE(musicState.musicPlaying);
}

TEST_F(IntroTest, AKeyEndsAPageButNeverTheStory) {
  const double start = Now();
  uint8_t second = 0;
  At(5, [](pc::Machine& m) { m.PushKeystroke(' ', 0x39); });
  At(10, [&](pc::Machine&) { second = Pixel(40, 40); });
  RunIntroStory();
  EXPECT_EQ(second, 'D');
  EXPECT_NEAR(Now() - start, 5 + kFadeSeconds + kPageSeconds, 2.5);
}

TEST_F(IntroTest, WithoutSmoothFadesThePagesSwitchAtOnce) {
  config.smoothFades = 0;
  host_.ResetDacCount(M());
  At(3, [](pc::Machine& m) { m.PushKeystroke(' ', 0x39); });
  At(6, [](pc::Machine& m) { m.PushKeystroke(' ', 0x39); });
  RunIntroStory();
  EXPECT_LE(host_.dacChanges, 8);
}

TEST(IntroText, TextsFitTheirLinesAndKeepTheirPlaces) {
  const CreditsLines credits = MakeCreditsLines();
  int filled = 0;
  for (const CreditsLine& line : credits) {
    EXPECT_LE(line.length, 20);
    filled += line.length > 0;
  }
  EXPECT_EQ(filled, 39);
  auto slot = [&](int n) {
    const CreditsLine& l = credits[size_t(n - 1)];
    return std::string(reinterpret_cast<const char*>(l.chars), l.length);
  };
  EXPECT_EQ(slot(12), "PROJEKT I PROGRAM");
  EXPECT_EQ(slot(55), "i");
  EXPECT_EQ(slot(57), "z firmy");
  EXPECT_EQ(slot(63), "muzyka zrobiona na");
  for (int n = 66; n <= 72; ++n) EXPECT_EQ(slot(n), "");

  // Sixteen lines of at most 28 codes; paragraphs open with two blanks.
  const TextPageLines page1 = StoryPage(1), page2 = StoryPage(2);
  int lines = 0;
  for (const TextPageLines* page : {&page1, &page2}) {
    for (const TextPageLine& line : *page) {
      lines += line.length > 0;
      EXPECT_LE(line.length, 28);
    }
  }
  EXPECT_EQ(lines, 16);
  for (int i = 0; i < 9; ++i) EXPECT_GT(page1[size_t(i)].length, 0) << i;
  EXPECT_EQ(page2[0].length, 0);
  EXPECT_GT(page2[7].length, 0);
  EXPECT_EQ(page2[8].length, 0);
  auto indented = [](const TextPageLine& l) { return l.chars[0] == ' ' && l.chars[1] == ' '; };
  EXPECT_TRUE(indented(page1[0]) && indented(page1[4]) && indented(page2[1]) && indented(page2[4]));
  EXPECT_FALSE(indented(page1[1]) || indented(page2[2]));
  // The fonts' own codes: the Polish letters 128..145, the rest as it is.
  EXPECT_EQ(FontCodes("Zażółć Ę!"), std::string("Za\x91\x8E\x8C\x8A \x82!"));
}

}  // namespace
