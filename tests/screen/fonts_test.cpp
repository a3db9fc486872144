// The bitmap fonts: which glyph a code selects, where it lands, and what its zero pixels
// show.
#include "screen/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine_fixture.h"

namespace {

using testing_screen::MachineTest;

constexpr uint8_t kMarker = 7;  // video memory before drawing

class FontsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Every sheet pixel is its row and column folded into 1..250: no zeros unless a test
    // punches them, and every glyph distinct.
    for (size_t i = 0; i < kSheetBufferSize; ++i)
      SheetBuffer[i] = uint8_t(1 + (i * 7 + i / 320) % 250);
    std::fill_n(Vram(), 0x10000, kMarker);
    background_.assign(64000, 0);
    for (size_t i = 0; i < background_.size(); ++i) background_[i] = uint8_t(100 + i % 50);
    glyphBackground = background_.data();
  }
  void TearDown() override {
    glyphBackground = nullptr;
    menuFontStrip = nullptr;
    MachineTest::TearDown();
  }
  // The w x h block of video memory at (x, y).
  std::vector<uint8_t> Block(int x, int y, int w, int h) {
    std::vector<uint8_t> out;
    for (int r = 0; r < h; ++r)
      for (int k = 0; k < w; ++k) out.push_back(Vram()[((y + r) * 320 + x + k) & 0xFFFF]);
    return out;
  }
  // Columns of row y that drawing changed.
  std::pair<int, int> Span(int y) {
    int first = -1, last = -1;
    for (int x = 0; x < 320; ++x) {
      if (Vram()[y * 320 + x] != kMarker) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return {first, last};
  }
  std::vector<uint8_t> background_;
};

TEST_F(FontsTest, SmallFontDrawsUnknownCodesAsTheBlank) {
  DrawSmallGlyph(0, 0, 100);
  const auto blank = Block(0, 0, 6, 10);
  for (uint8_t code : {101, 47, 0, 32, 255}) {
    std::fill_n(Vram(), 64000, kMarker);
    DrawSmallGlyph(0, 0, code);
    EXPECT_EQ(Block(0, 0, 6, 10), blank) << int(code);
  }
  // A known code comes from its own place in the sheet, opaque, zeros included.
  SheetBuffer[6 * (65 - 48)] = 0;
  DrawSmallGlyph(50, 20, 65);
  EXPECT_EQ(Vram()[20 * 320 + 50], 0);
  EXPECT_EQ(Vram()[29 * 320 + 55], SheetBuffer[9 * 320 + 6 * 17 + 5]);
  // The editor's copy lives 80 rows lower.
  DrawSmallGlyph(0, 100, 65, kEditorSmallFontTop);
  EXPECT_EQ(Vram()[100 * 320], SheetBuffer[80 * 320 + 6 * 17]);
}

TEST_F(FontsTest, SmallTextAndCellsArePlacedOnTheirGrid) {
  DrawSmallText(2, 3, "AB", -2, 1);
  // x = 10 * 2 + 7 - 2 = 25, y = 10 * 3 + 7 + 1 = 38; the second glyph 6 further.
  EXPECT_EQ(Vram()[38 * 320 + 25], SheetBuffer[6 * ('A' - 48)]);
  EXPECT_EQ(Vram()[38 * 320 + 31], SheetBuffer[6 * ('B' - 48)]);
  EXPECT_EQ(Vram()[38 * 320 + 24], kMarker);

  DrawCellText(4, 5, std::string("\x9A\x20", 2));
  // Cell 154 at sheet x = 10 * (154 mod 32), y = 10 * (154 div 32).
  EXPECT_EQ(Block(40, 50, 1, 1)[0], SheetBuffer[40 * 320 + 260]);
  EXPECT_EQ(Block(59, 59, 1, 1)[0], SheetBuffer[19 * 320 + 9]);
}

TEST_F(FontsTest, BigFontDrawsCodesOutsideItsRangeAs64) {
  DrawBigGlyph(0, 0, 64);
  const auto glyph64 = Block(0, 0, 20, 20);
  for (uint8_t code : {47, 111, 0, 255}) {
    std::fill_n(Vram(), 64000, kMarker);
    DrawBigGlyph(0, 0, code);
    EXPECT_EQ(Block(0, 0, 20, 20), glyph64) << int(code);
  }
  // Code 110, the last one, is the 15th glyph of the fourth sheet row.
  DrawBigGlyph(100, 100, 110);
  EXPECT_EQ(Vram()[100 * 320 + 100], SheetBuffer[60 * 320 + 280]);
}

TEST_F(FontsTest, BigLineIsCentred) {
  struct Case {
    int glyphs, first, last;
  };
  for (const Case& c : {Case{16, 0, 319}, Case{1, 150, 169}, Case{2, 140, 179}}) {
    std::fill_n(Vram(), 64000, kMarker);
    DrawBigLine(60, std::string(c.glyphs, 'A'));
    EXPECT_EQ(Span(60), std::make_pair(c.first, c.last)) << c.glyphs;
    EXPECT_EQ(Span(79), std::make_pair(c.first, c.last)) << c.glyphs;
    EXPECT_EQ(Span(80), std::make_pair(-1, -1)) << c.glyphs;
  }
}

TEST_F(FontsTest, ATransparentGlyphOverAnotherShowsThePictureNotTheOldGlyph) {
  // The big glyph 'B' and the page glyph 'B' get a hole; 'A' is solid.
  const int bigB = 20 * 320 + 20 * (('B' - 48) % 16);  // second sheet row of glyphs
  SheetBuffer[bigB + 5 * 320 + 5] = 0;
  const int pageB = 10 * (('B' - 32) % 32), pageRow = 16 * (('B' - 32) / 32);
  SheetBuffer[(pageRow + 3) * 320 + pageB + 4] = 0;

  DrawBigGlyph(40, 30, 'A');
  DrawBigGlyph(40, 30, 'B');
  EXPECT_EQ(Vram()[35 * 320 + 45], background_[35 * 320 + 45]);
  EXPECT_EQ(Vram()[35 * 320 + 46], SheetBuffer[bigB + 5 * 320 + 6]);

  DrawPageGlyph(200, 100, 'A');
  DrawPageGlyph(200, 100, 'B');
  EXPECT_EQ(Vram()[103 * 320 + 204], background_[103 * 320 + 204]);

  // The cell variant takes its background as an argument.
  std::vector<uint8_t> other(64000, 9);
  const int cell = 10 * ('B' % 32) + 10 * ('B' / 32) * 320;
  SheetBuffer[cell + 2 * 320 + 2] = 0;
  DrawCell(1, 1, 'A');
  DrawCellOver(1, 1, 'B', other.data());
  EXPECT_EQ(Vram()[12 * 320 + 12], 9);
  EXPECT_EQ(Vram()[12 * 320 + 13], SheetBuffer[cell + 2 * 320 + 3]);
}

TEST_F(FontsTest, MenuTextUsesTheMenusOwnStrip) {
  std::vector<uint8_t> strip(14 * 320);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = uint8_t(i % 97);
  menuFontStrip = strip.data();
  DrawMenuText(10, 20, "0d");  // "d" is the menu font's blank, code 100
  EXPECT_EQ(Vram()[20 * 320 + 11], strip[1]);
  EXPECT_EQ(Vram()[33 * 320 + 16 + 5], strip[13 * 320 + 6 * 52 + 5]);
  // A zero pixel of the strip shows the menu picture.
  EXPECT_EQ(strip[0], 0);
  EXPECT_EQ(Vram()[20 * 320 + 10], background_[20 * 320 + 10]);
}

TEST_F(FontsTest, CreditsGlyphsOnlyWriteInsideTheWindow) {
  // Window: offsets 26879 (row 83, last column) up to 57279 (row 178, last column).
  DrawCreditsGlyph(0, 76, 'A');  // rows 76..91: only 84..91 show
  for (int y = 76; y < 92; ++y) {
    EXPECT_EQ(Vram()[y * 320] != kMarker, y >= 84) << "row " << y;
  }
  DrawCreditsGlyph(312, 80, 'A');  // rows 80..95, right edge: row 83 column 319 shows
  EXPECT_EQ(Vram()[83 * 320 + 318], kMarker);
  EXPECT_NE(Vram()[83 * 320 + 319], kMarker);
  DrawCreditsGlyph(0, 170, 'A');  // rows 170..185: only 170..178 show
  for (int y = 170; y < 186; ++y) {
    EXPECT_EQ(Vram()[y * 320] != kMarker, y <= 178) << "row " << y;
  }
  DrawCreditsGlyph(312, 172, 'A');  // row 178: column 318 is the last pixel written
  EXPECT_NE(Vram()[178 * 320 + 318], kMarker);
  EXPECT_EQ(Vram()[178 * 320 + 319], kMarker);
  // The glyph is 128 bytes of 8 x 16, and a line sets them 10 pixels apart.
  DrawCreditsLine(20, 100, "AB");
  EXPECT_EQ(Vram()[101 * 320 + 21], SheetBuffer[128 * 'A' + 8 + 1]);
  EXPECT_EQ(Vram()[100 * 320 + 30], SheetBuffer[128 * 'B']);
}

TEST_F(FontsTest, GlyphsPastTheScreenStayInsideVideoMemory) {
  // Bottom edge, codes outside the page font, lines far too long: nothing is read or
  // written outside the sheet, the picture and the video segment (the sanitizers watch).
  DrawPageGlyph(315, 195, 255);
  DrawPageGlyph(0, 199, 10);
  DrawBigGlyph(310, 190, 'A');
  DrawBigLine(190, std::string(255, 'A'));
  DrawCreditsLine(300, 190, std::string(40, '\xFF'));
  DrawCellText(30, 19, std::string(40, '\xFF'));
  glyphBackground = nullptr;
  DrawPageGlyph(315, 195, 'A');
  SUCCEED();
}

}  // namespace
