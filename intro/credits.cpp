// The credits: 1056 steps of one pixel, one every four ticks, over a picture whose colours
// 0..159 come up one component at a time while the text (160 and above) shows at once.
#include "intro/credits.h"

#include <algorithm>
#include <memory>
#include <new>

#include "pc/machine.h"
#include "screen/fonts.h"
#include "screen/palette.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"
#include "sys/music.h"
#include "sys/timer.h"

CreditsLines creditsLines{};
Palette creditsPalette{};

namespace {

using namespace char_code;
constexpr int kFadedColours = 160;
constexpr int kVisibleSlots = 7;
constexpr int kLastTop = 66;

// Starts each step on the tick after a multiple of four: one step every 80 ms.
void PaceStep() {
  pc::Machine& m = pc::TheMachine();
  while (timerState.tickCount % 4 != 1) m.Idle();
  while (timerState.tickCount % 4 != 2) m.Idle();
}

// Runs the scroll; returns false when it was ended by Esc or the right button.
bool Scroll(const Palette& target) {
  creditsLines = MakeCreditsLines();
  creditsPalette = target;
  std::fill_n(creditsPalette.begin(), 3 * kFadedColours, 0);
  SetPalette(creditsPalette);
  uint8_t* vram = pc::TheMachine().Vram();
  if (glyphBackground) std::copy_n(glyphBackground, sizeof(ScreenImage), vram);

  for (int top = 1; top <= kLastTop; ++top) {
    for (int s = 15; s >= 0; --s) {
      PaceStep();
      // The window's close button comes as Escape, but the title may have taken that key.
      if (pc::TheMachine().CloseRequested()) return false;
      if (KeyWaiting()) return GetKey() != kEsc;
      if (mouseState.mouseButtons & (kLeftButton | kRightButton))
        return !(mouseState.mouseButtons & kRightButton);
      for (int k = 0; k < kVisibleSlots; ++k) {
        const CreditsLine& line = creditsLines[size_t(top + k - 1)];
        const int n = std::min<int>(line.length, sizeof line.chars);
        DrawCreditsLine(160 - 5 * n, 16 * k + s + 68,
                        {reinterpret_cast<const char*>(line.chars), size_t(n)});
      }
      if (top >= 6) {
        const int component = s % 3;
        for (int c = 0; c < kFadedColours; ++c) {
          uint8_t& value = creditsPalette[size_t(3 * c + component)];
          if (value < target[size_t(3 * c + component)]) ++value;
        }
        SetPalette(creditsPalette);
      }
    }
  }
  return true;
}

}  // namespace

bool RunCredits() {
  // Should the heap refuse the picture's buffer, the picture goes straight to the screen and
  // the glyphs leave their zero pixels as they are.
  std::unique_ptr<ScreenImage> picture(new (std::nothrow) ScreenImage);
  Palette target;
  uint8_t* destination = picture ? picture->data() : pc::TheMachine().Vram();
  ReadDataFile({{kCreditsPicturePosition, destination, 64000},
                {kCreditsPicturePosition + 64000, target.data(), uint32_t(target.size())},
                {kCreditsFontPosition, SheetBuffer, kCreditsFontSize}});
  glyphBackground = picture ? picture->data() : nullptr;
  PlayMusicGroup(1);

  const bool result = Scroll(target);

  musicState.musicFading = true;
  // The credits always fade out gradually, from whatever the fade-in had reached.
  FadeOut(creditsPalette, true);
  StopMusic();
  DiscardKeys();
  WaitButtonsUp();
  glyphBackground = nullptr;
  return result;
}
