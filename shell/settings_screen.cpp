// The settings: the first page with its seven switches, the background both pages share and
// the way their clicks turn into key codes.
#include "shell/settings_screen.h"

#include <array>
#include <string_view>

#include "base/data_file.h"
#include "pc/machine.h"
#include "screen/fonts.h"
#include "screen/palette.h"
#include "settings/config.h"
#include "shell/settings_panels.h"
#include "shell/values_page.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"

namespace {

using namespace scan_code;
using namespace char_code;

// Two lines for each switch, F1..F7 in the order of kSwitches, then the way to page 2.
constexpr std::array<Label, 16> kLabels = {{
    {3, 2, 8, 4, "F1:EFEKTY"},
    {3, 3, 8, 2, "   DbWI]KOWE"},
    {17, 2, -6, 4, "F2:WYcSZA JAKOa\\"},
    {17, 3, -2, 2, "EFEKT`W W WALCE"},
    {3, 6, -4, 4, "F3:T^O MUZYCZNE"},
    {3, 7, -4, 2, "   W EDYTORACH"},
    {17, 6, 8, 4, "F4:P^YNNE"},
    {17, 7, 8, 2, "   PRZEJaCIA"},
    {3, 10, 8, 4, "F5:GRAFIKA W"},
    {3, 11, -1, 2, "   SZAROaCIACH"},
    {17, 10, -1, 4, "F6:WSP`^RZ]DNE"},
    {17, 11, -1, 2, "   POCZ[TKOWE"},
    {3, 14, -4, 4, "F7:WPROWADZENIE"},
    {3, 15, 8, 2, "   DO WALKI"},
    {21, 15, 3, -1, "F10:NAST]PNA"},
    {21, 16, 21, -1, "STRONA"},
}};

struct Switch {
  uint8_t ConfigRecord::*setting;
  int column, row;  // top-left cell of its 2 x 2 box
};
// The index is the function key less F1. Even entries stand in the left column and odd ones in the
// right, which the click areas in SwitchesPageInput and the texts in kLabels rely on too.
constexpr std::array<Switch, 7> kSwitches = {{
    {&ConfigRecord::effectsEnabled, 13, 3},
    {&ConfigRecord::qualityEffects, 27, 3},
    {&ConfigRecord::musicInEditors, 13, 7},
    {&ConfigRecord::smoothFades, 27, 7},
    {&ConfigRecord::greyDisplay, 13, 11},
    {&ConfigRecord::askStartPositions, 27, 11},
    {&ConfigRecord::battleIntro, 13, 15},
}};

// Every box of the first page: a sunken box round each switch's labels and its switch, and
// the raised button that leads to page 2.
void DrawSwitchesPage() {
  DrawSettingsBackground();
  // Rows 2, 6, 10 and 14 give four boxes on the left but three on the right; the last place there
  // is left to the button.
  for (int row = 2; row <= 14; row += 4) {
    DrawSunkenBox(2, row, 15, row + 3);
    if (row < 14) DrawSunkenBox(16, row, 29, row + 3);
  }
  DrawRaisedBox(21, 15, 29, 17);
  DrawLabels(kLabels);
}

void DrawSwitches() {
  for (const Switch& s : kSwitches) {
    const bool on = config.*s.setting != 0;
    // A switch that is on takes cells 166 and 167 above 198 and 199, one that is off 164 and 165
    // above 196 and 197.
    const uint8_t top = on ? 166 : 164;
    DrawCell(s.column, s.row, top);
    DrawCell(s.column + 1, s.row, top + 1);
    DrawCell(s.column, s.row + 1, top + 32);
    DrawCell(s.column + 1, s.row + 1, top + 33);
  }
}

uint8_t SwitchesPageInput() {
  pc::Machine& m = pc::TheMachine();
  ShowCursor();
  PageInput click;
  // With 32 by 20 cells on a 320 x 200 screen a cell is 10 pixels square. The box at row 3 spans y
  // 30 to 49, and its click area is 2 pixels smaller on each side: 32 to 47.
  constexpr int16_t kTops[3] = {32, 72, 112};
  while (!KeyWaiting() && !click.seen) {
    // The right button stands for Esc, which closes the settings from this page.
    if (mouseState.mouseButtons & kRightButton) {
      click = CharacterInput(kEsc);
      break;
    }
    for (int k = 0; k < 3 && !click.seen; ++k) {
      const int16_t y1 = kTops[k], y2 = int16_t(kTops[k] + 15);
      if (ClickInRect(132, 147, y1, y2)) click = ExtendedInput(uint8_t(kF1 + 2 * k));
      if (ClickInRect(272, 287, y1, y2)) click = ExtendedInput(uint8_t(kF1 + 2 * k + 1));
    }
    if (!click.seen && ClickInRect(132, 147, 152, 167)) click = ExtendedInput(kF7);
    if (!click.seen && ClickInRect(212, 297, 152, 177)) click = ExtendedInput(kF10);
    if (!click.seen) m.Idle();
  }
  return FinishPageInput(click);
}

}  // namespace

void OpenSettings() {
  Palette palette;
  ReadDataFile({{SlotPosition(kInterfaceSlot), SheetBuffer, kInterfaceSheetSize},
                {SlotPalettePosition(kInterfaceSlot), palette.data(), uint32_t(palette.size())}});
  const Palette black = UniformPalette(0);
  SetPalette(black);
  // Drawn while the palette is all black, so nothing shows before FadeIn.
  DrawSwitchesPage();
  DrawSwitches();
  FadeIn(palette, black, false, false);

  for (;;) {
    // Runs while the cursor is off, since FinishPageInput hides it and SwitchesPageInput shows it
    // again only afterwards.
    DrawSwitches();
    const uint8_t key = SwitchesPageInput();
    if (key == kEnter || key == kEsc) break;
    // Only code 0 comes with a scan code; after a plain character extendedScan may still hold an
    // earlier key's.
    if (key != 0) continue;
    if (extendedScan >= kF1 && extendedScan <= kF7) {
      uint8_t& setting = config.*kSwitches[extendedScan - kF1].setting;
      // Any nonzero value counts as on, as in DrawSwitches, and becomes 0.
      setting = setting == 0 ? 1 : 0;
    } else if (extendedScan == kF10) {
      // True closes the settings altogether; otherwise page 1 is drawn afresh, and the start of
      // the loop adds its switches.
      if (RunValuesPage()) break;
      DrawSwitchesPage();
    }
  }
  FadeOut(palette, false);
}
