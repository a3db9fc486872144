// The main menu: ten items chosen with the mouse or F1..F10, the label line that names the
// item under the pointer, and the two demo battles it starts when nobody touches it.
#include "shell/main_menu.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "base/data_file.h"
#include "battle/run_battle.h"
#include "editors/field_editor.h"
#include "editors/program_editor.h"
#include "editors/scenario_editor.h"
#include "editors/select_scenario.h"
#include "pc/machine.h"
#include "screen/fonts.h"
#include "screen/palette.h"
#include "screen/pictures.h"
#include "settings/config.h"
#include "shell/settings_screen.h"
#include "shell/startup.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"
#include "sys/music.h"
#include "sys/timer.h"

bool demoToggle = false;
uint8_t shownItem = 0;
const uint8_t* menuHitMap = nullptr;
MenuBattleRoutine menuBattle = &RunBattle;

namespace {

constexpr uint8_t kLeaveCommand = 68;
// Function keys F1..F10 have scan codes 59..68: 58 + the item number.
constexpr uint8_t kItemScanBase = 58;

constexpr char kFiller = 'd';
constexpr size_t kLabelLineLength = 30;
constexpr int kLabelRight = 300;
constexpr int kLabelTop = 15;

// Everything the menu loads, held for one pass of the menu.
struct MenuScreen {
  ScreenImage picture;
  ScreenImage hitMap;
  Palette palette;
  std::array<uint8_t, kMenuFontStripSize> fontStrip;
};

// The item a command chooses, when its screen is in the game. The others are taken like keys
// that are no command: the menu stays as it is.
const MenuItem* WiredItem(uint8_t c) {
  for (const MenuItem& item : kMenuItems) {
    if (item.key == c && item.routine) return &item;
  }
  return nullptr;
}

// The editor names its program in editorProgram as it leaves.
MenuNext EditProgramItem() {
  RunProgramEditor(true, false);
  return MenuNext::kStartOver;
}

// The chooser of compiled programs; Esc leaves the tank without a program.
MenuNext ChooseTankProgram(NameString& program) {
  SetName(program, RunProgramEditor(false, false));
  return MenuNext::kStartOver;
}
MenuNext ChooseTankAItem() { return ChooseTankProgram(config.tankProgramA); }
MenuNext ChooseTankBItem() { return ChooseTankProgram(config.tankProgramB); }

// The editor names its field in fieldName as it leaves.
MenuNext EditFieldItem() {
  RunFieldEditor(true, false, false);
  return MenuNext::kStartOver;
}

MenuNext RunDuelItem() {
  menuBattle(-1, -1, -1, -1, -1, -1, -1);
  return MenuNext::kStartOver;
}

// The scenario's battle fights on borrowed names: the menu puts the player's back after it.
MenuNext SelectScenarioItem() {
  uint8_t v[7];
  if (!SelectScenario(v[0], v[1], v[2], v[3], v[4], v[5], v[6])) return MenuNext::kStartOver;
  menuBattle(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  return MenuNext::kRestoreNames;
}

MenuNext EditScenarioItem() {
  EditScenario();
  return MenuNext::kStartOver;
}

MenuNext OpenSettingsItem() {
  OpenSettings();
  return MenuNext::kStartOver;
}

MenuNext RunTankDataItem() {
  ShowTankData();
  return MenuNext::kStartOver;
}

MenuNext LeaveItem() { return MenuNext::kLeave; }

// Whether the menu's music stops for an item (null: the idle demo). It fades out with the
// menu picture first, and so it does for a screen with music of its own.
bool StopsMenuMusic(const MenuItem* item) {
  if (!item) return true;
  switch (item->music) {
    case MenuMusic::kStops:
      return true;
    case MenuMusic::kEditor:
      return !config.musicInEditors;
    default:
      return false;
  }
}
bool FadesMenuMusic(const MenuItem* item) {
  return StopsMenuMusic(item) || item->music == MenuMusic::kOwn;
}

// The item drawn at the mouse position; 8 and 10 are stored swapped in the map.
uint8_t ItemAtMouse() {
  if (!menuHitMap) return 0;
  const uint32_t at = uint32_t(mouseState.mouseY) * 320 + mouseState.mouseX;
  if (at >= sizeof(ScreenImage)) return 0;
  uint8_t item = menuHitMap[at];
  if (item == 8) {
    item = 10;
  } else if (item == 10) {
    item = 8;
  }
  return item >= 1 && item <= kMenuItemCount ? item : 0;
}

// Menu text drawn with the cursor taken off, so that the cursor does not keep the old
// pixels under it and put them back when it moves on.
void DrawMenuTextUnderCursor(int x, int y, std::string_view text) {
  const bool shown = mouseState.cursorShown;
  if (shown) HideCursor();
  DrawMenuText(x, y, text);
  if (shown) ShowCursor();
}

// The idle time-out: the first demo, the next time the second, and so on.
MenuNext RunNextDemo() {
  const DemoBattle& demo = kDemoBattles[demoToggle ? 1 : 0];
  SetName(config.tankProgramA, demo.tankProgramA);
  SetName(config.tankProgramB, demo.tankProgramB);
  SetName(config.fieldName, demo.fieldName);
  const int16_t* a = demo.arguments;
  keepLastDuel = false;
  menuBattle(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
  keepLastDuel = true;
  demoToggle = !demoToggle;
  return MenuNext::kRestoreNames;
}

}  // namespace

// Labels as stored, in menu-font codes: "d" is the space (and the filler of the label line),
// "`" and "^" are Polish letters.
const MenuItem kMenuItems[kMenuItemCount] = {
    {59, "EDYTORdPROGRAM`W", &ConfigRecord::editorProgram, &EditProgramItem, MenuMusic::kEditor},
    {60, "PIERWSZYdCZO^G", &ConfigRecord::tankProgramA, &ChooseTankAItem, MenuMusic::kPlaysOn},
    {61, "DRUGIdCZO^G", &ConfigRecord::tankProgramB, &ChooseTankBItem, MenuMusic::kPlaysOn},
    {62, "EDYTORdPOLAdWALKI", &ConfigRecord::fieldName, &EditFieldItem, MenuMusic::kEditor},
    {63, "WYB`RdSCENARIUSZA", nullptr, &SelectScenarioItem, MenuMusic::kPlaysOn},
    {64, "POJEDYNEK", nullptr, &RunDuelItem, MenuMusic::kStops},
    {65, "USTAWIENIA", nullptr, &OpenSettingsItem, MenuMusic::kPlaysOn},
    {66, "EDYTORdSCENARIUSZY", nullptr, &EditScenarioItem, MenuMusic::kEditor},
    {67, "DANEdTECHNICZNEdCZO^G`W", nullptr, &RunTankDataItem, MenuMusic::kOwn},
    {68, "POWR`TdDOdDOSU", nullptr, &LeaveItem, MenuMusic::kStops},
};

std::string ItemLabel(int item) {
  if (item < 1 || item > kMenuItemCount) return {};
  const MenuItem& entry = kMenuItems[item - 1];
  std::string label(entry.label);
  if (entry.name) {
    label += "d;";
    label += NameText(config.*entry.name);
    label += '<';
  }
  return label;
}

void ShowItemLabel(uint8_t item) {
  std::string text = ItemLabel(item);
  if (text.size() < kLabelLineLength) text.insert(0, kLabelLineLength - text.size(), kFiller);
  DrawMenuTextUnderCursor(kLabelRight - 6 * int(text.size()), kLabelTop, text);
}

void ShowKeyList() {
  for (int i = 1; i <= kMenuItemCount; ++i) {
    const int y = 14 * i + 20;
    DrawMenuTextUnderCursor(116, y, "F" + std::to_string(i));
    const std::string label = ItemLabel(i);
    DrawMenuTextUnderCursor(kLabelRight - 6 * int(label.size()), y, label);
  }
}

uint8_t MenuInput() {
  pc::Machine& m = pc::TheMachine();
  const int8_t t0 = timerState.tickCount;
  uint8_t idle = 0;
  for (;;) {
    // t0 stays: the count grows each time the tick comes round to it, every 2.4 s.
    if (timerState.tickCount == t0) {
      ++idle;
      while (timerState.tickCount == t0 && !m.CloseRequested()) m.Idle();
    }
    const uint8_t item = ItemAtMouse();
    if (item != shownItem) {
      ShowItemLabel(item);
      shownItem = item;
    }
    if (m.CloseRequested()) {
      // The window's close button leaves the game; its Escape is no command here.
      DiscardKeys();
      return kLeaveCommand;
    }
    if (idle == idleLimit) return kMenuIdleCommand;
    if (KeyWaiting()) {
      GetKey();
      return extendedScan;
    }
    if (mouseState.mouseButtons & kLeftButton) return uint8_t(item + kItemScanBase);
    m.Idle();
  }
}

void RunMainMenu() {
  pc::Machine& m = pc::TheMachine();
  demoToggle = false;
  for (;;) {
    const Palette black = UniformPalette(0);
    SetPalette(black);
    auto screen = std::make_unique<MenuScreen>();
    ReadDataFile(
        {{SlotPosition(kMenuSlot), screen->picture.data(), uint32_t(sizeof(ScreenImage))},
         {SlotPalettePosition(kMenuSlot), screen->palette.data(), uint32_t(sizeof(Palette))},
         {SlotPosition(kMenuMapSlot), screen->hitMap.data(), uint32_t(sizeof(ScreenImage))},
         {SlotPosition(kMenuFontSlot), screen->fontStrip.data(), kMenuFontStripSize}});
    glyphBackground = screen->picture.data();
    menuFontStrip = screen->fontStrip.data();
    menuHitMap = screen->hitMap.data();

    std::copy(screen->picture.begin(), screen->picture.end(), m.Vram());
    if (!mouseState.mousePresent) ShowKeyList();
    FadeIn(screen->palette, black, false, false);
    ShowCursor();
    shownItem = 0;

    const MenuItem* item = nullptr;
    uint8_t c;
    do {
      c = MenuInput();
      item = WiredItem(c);
    } while (!item && c != kMenuIdleCommand);

    if (FadesMenuMusic(item)) musicState.musicFading = true;
    HideCursor();
    FadeOut(screen->palette, false);
    // A click is acted on only once the button is up: the next screen would take the held
    // button as its own input (a duel broken off at once, the same item chosen twice).
    WaitButtonsUp();
    std::fill_n(m.Vram(), sizeof(ScreenImage), 0);
    glyphBackground = nullptr;
    menuFontStrip = nullptr;
    menuHitMap = nullptr;
    screen.reset();

    // A demo (and later a scenario) borrows the names; the user's choices come back after it.
    // The size of the user's field comes back too, so that a new field keeps it.
    const NameString savedA = config.tankProgramA;
    const NameString savedB = config.tankProgramB;
    const NameString savedField = config.fieldName;
    const uint8_t savedLastIndex = config.fieldLastIndex;

    const bool stopsMusic = StopsMenuMusic(item);
    if (stopsMusic) StopMusic();
    const MenuNext next = item ? item->routine() : RunNextDemo();
    if (next == MenuNext::kLeave) return;
    // Back from a screen without the menu's music, or from a battle on borrowed names.
    if (stopsMusic || next == MenuNext::kRestoreNames) PlayMusicGroup(3);
    if (next == MenuNext::kRestoreNames) {
      config.tankProgramA = savedA;
      config.tankProgramB = savedB;
      config.fieldName = savedField;
      config.fieldLastIndex = savedLastIndex;
    }
  }
}
