// The full-screen displays shared by the game's flow: the title picture, the tank technical
// data, the banner that opens a battle and announces its outcome, and the framed text page.
#include "screen/pictures.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/data_file.h"
#include "pc/machine.h"
#include "screen/fonts.h"
#include "screen/palette.h"
#include "screen/waits.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"
#include "sys/music.h"

namespace {

uint8_t* Vram() { return pc::TheMachine().Vram(); }

// The banner's and the text page's picture: read into memory for the screen's lifetime,
// copied to video memory and kept as the background the transparent glyphs show through.
// Should the heap refuse the buffer, the picture goes straight to video memory and glyphs
// leave their zero pixels alone.
std::unique_ptr<ScreenImage> LoadScreenPicture(int slot, Palette& palette) {
  std::unique_ptr<ScreenImage> image(new (std::nothrow) ScreenImage);
  uint8_t* destination = image ? image->data() : Vram();
  ReadDataFile({{SlotPosition(slot), destination, 64000},
                {SlotPalettePosition(slot), palette.data(), uint32_t(palette.size())}});
  return image;
}

void ShowScreenPicture(const std::unique_ptr<ScreenImage>& image) {
  if (image) std::copy(image->begin(), image->end(), Vram());
  glyphBackground = image ? image->data() : nullptr;
}

// The title and the tank data: a picture read straight into video memory (nothing is drawn
// over it), faded in, held until input or for `cycles` of 2.4 s, and faded out, the music with
// it when fadeMusic.
void ShowStillPicture(int slot, bool greyAllowed, bool forced, uint8_t cycles, bool fadeMusic) {
  const Palette black = UniformPalette(0);
  SetPalette(black);
  Palette palette;
  ReadDataFile({{SlotPosition(slot), Vram(), 64000},
                {SlotPalettePosition(slot), palette.data(), uint32_t(palette.size())}});
  FadeIn(palette, black, greyAllowed, forced);
  PauseUntilInput(cycles);
  if (fadeMusic) musicState.musicFading = true;
  FadeOut(palette, forced);
}

}  // namespace

TextPageLine MakePageLine(std::string_view codes) {
  TextPageLine line{};
  line.length = uint8_t(std::min<size_t>(codes.size(), sizeof line.chars));
  std::copy_n(codes.begin(), line.length, line.chars);
  return line;
}

void ShowTitlePicture() {
  // The title always fades, whatever the settings say.
  ShowStillPicture(kTitleSlot, false, true, 1, false);
  std::fill_n(Vram(), 0x10000, 0);
}

void ShowTankData() {
  StopMusic();
  PlayMusicGroup(5);
  ShowStillPicture(kTankDataSlot, true, false, 100, true);
  StopMusic();
  PlayMusicGroup(3);  // the menu's music again
}

void ShowBanner(std::string_view line1, std::string_view line2, std::string_view line3, int kind) {
  kind = std::clamp(kind, 1, 4);
  const bool opening = kind == 1;
  // The results have their jingle; the opening banner's music is the caller's.
  if (!opening) PlayMusicGroup(8);
  const Palette start = UniformPalette(opening ? 0 : 63);
  SetPalette(start);
  Palette palette;
  std::unique_ptr<ScreenImage> picture = LoadScreenPicture(kFirstBannerSlot + kind - 1, palette);
  ReadDataFile(SlotPosition(kBigFontSlot), SheetBuffer, kBigFontSheetSize);
  ShowScreenPicture(picture);

  DrawBigLine(0, "ijjjjjjjjjjjjjjk");
  for (int y = 20; y <= 160; y += 20) DrawBigLine(y, "\\]]]]]]]]]]]]]]^");
  DrawBigLine(180, "lmmmmmmmmmmmmmmn");
  DrawBigLine(60, line1);
  DrawBigLine(90, line2);
  DrawBigLine(120, line3);

  if (opening) {
    FadeIn(palette, start, false, false);
  } else {
    FadeFromWhite(palette, start, false);
  }
  PauseUntilInput(4);
  musicState.musicFading = true;
  if (opening) {
    // The battle screen fades in from white.
    FadeToWhite(palette);
  } else {
    FadeOut(palette, false);
  }
  glyphBackground = nullptr;
  picture.reset();
  StopMusic();
}

void DrawTextPageFrame() {
  DrawPageGlyph(0, 0, 146);
  for (int i = 1; i <= 30; ++i) DrawPageGlyph(10 * i, 0, 147);
  DrawPageGlyph(310, 0, 148);
  for (int i = 1; i <= 11; ++i) {
    DrawPageGlyph(0, 16 * i, 149);
    DrawPageGlyph(310, 16 * i, 150);
  }
  DrawPageGlyph(0, 184, 151);
  for (int i = 1; i <= 30; ++i) DrawPageGlyph(10 * i, 184, 152);
  DrawPageGlyph(310, 184, 153);
}

bool ShowTextPage(const TextPageLines& lines, int variant, bool fadeMusic, bool timed,
                  bool cancelFadesMusic) {
  bool result = true;
  const Palette black = UniformPalette(0);
  SetPalette(black);
  Palette palette;
  std::unique_ptr<ScreenImage> picture =
      LoadScreenPicture(kFirstTextPageSlot + (variant == 2 ? 1 : 0), palette);
  ReadDataFile(SlotPosition(kPageFontSlot), SheetBuffer, kPageFontSheetSize);
  ShowScreenPicture(picture);

  DrawTextPageFrame();

  const int d = timed ? 8 : -4;
  for (int i = 1; i <= 11; ++i) {
    const TextPageLine& line = lines[i - 1];
    const int length = std::min<int>(line.length, sizeof line.chars);
    for (int j = 1; j <= length; ++j) DrawPageGlyph(10 * j + 10, 16 * i + d, line.chars[j - 1]);
  }

  FadeIn(palette, black, false, false);
  if (timed) {
    PauseUntilInput(15);
  } else {
    pc::Machine& m = pc::TheMachine();
    while (!KeyWaiting() && !(mouseState.mouseButtons & (kLeftButton | kRightButton))) m.Idle();
    auto cancel = [&result, cancelFadesMusic] {
      result = false;
      if (cancelFadesMusic) musicState.musicFading = true;
    };
    while (KeyWaiting()) {
      if (GetKey() == 27) cancel();
    }
    while (mouseState.mouseButtons & (kLeftButton | kRightButton)) {
      if (mouseState.mouseButtons & kRightButton) cancel();
      m.Idle();
    }
  }
  // The music dies away with the palette.
  if (fadeMusic) musicState.musicFading = true;
  FadeOut(palette, false);
  glyphBackground = nullptr;
  return result;
}
