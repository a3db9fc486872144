#include "battle/run_battle.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "base/data_file.h"
#include "battle/battle_loop.h"
#include "battle/battle_sound.h"
#include "battle/display.h"
#include "battle/last_duel.h"
#include "battle/outcome.h"
#include "field/field_file.h"
#include "lang/code_file.h"
#include "rules/setup.h"
#include "screen/palette.h"
#include "screen/pictures.h"
#include "settings/config.h"
#include "sys/mouse.h"
#include "sys/music.h"
#include "sys/sound.h"
#include "sys/timer.h"

namespace {

// The mouse stays on the strip of the mode buttons during a duel (driver units: x doubled).
constexpr uint16_t kButtonsXMin = 416, kButtonsXMax = 622, kButtonsYMin = 170, kButtonsYMax = 190;

// Loads fieldName into the grid: an all-grass field, keeping the size, when there is none.
void LoadBattleField(BattleState& s) {
  if (!ReadFieldFile(NameText(config.fieldName), s.grid)) std::memset(&s.grid, 0, sizeof s.grid);
  // A damaged configuration must not take the field past its grid.
  s.side = std::min<int>(config.fieldLastIndex, kFieldMaxSide - 1) + 1;
}

// Reads name + ".cod" (an empty program when there is none), then places the tank.
void LoadTank(BattleState& s, std::string_view name, TankState& t, int number) {
  CodeRecord area[kMaxCodeRecords];
  const int count = ReadCodeFile(name.substr(0, 8), std::span<CodeRecord, kMaxCodeRecords>(area));
  InitTank(t, std::span<const CodeRecord>(area, static_cast<size_t>(std::max(count, 0))));
  if (s.hooks->seedRandom) s.hooks->seedRandom(s);
  PlaceTank(s, t, number);
}

}  // namespace

BattleSettings ConfiguredSettings() {
  BattleSettings settings;
  settings.askStartPositions = config.askStartPositions != 0;
  settings.defaultAtoms = config.defaultAtoms;
  return settings;
}

void PrepareDuel(BattleState& s, const Palette& palette) {
  HideCursor();
  const Palette white = UniformPalette(63);
  SetPalette(white);
  LoadBattleField(s);
  BeginDuel(s);
  DrawPanel(s);
  DrawField(s);
  FadeFromWhite(palette, white, true);
  LoadTank(s, NameText(config.tankProgramB), s.tank2, 2);
  LoadTank(s, NameText(config.tankProgramA), s.tank1, 1);
  DrawTank(s, s.tank1, 1);
  DrawTank(s, s.tank2, 2);
  SetMouseRange(kButtonsXMin, kButtonsXMax, kButtonsYMin, kButtonsYMax);
  ShowCursor();
}

void LoadBattlePictures(ScreenImage& sheet, Palette& palette) {
  ReadDataFile({{SlotPosition(kSpriteSlot), sheet.data(), uint32_t(sheet.size())},
                {SlotPosition(kBattleCellSlot), SheetBuffer, kBattleCellSheetSize},
                {SlotPalettePosition(kBattleCellSlot), palette.data(), uint32_t(palette.size())}});
}

void RunBattle(int16_t atoms, int16_t x1, int16_t y1, int16_t dir1, int16_t x2, int16_t y2,
               int16_t dir2) {
  if (config.battleIntro) {
    PlayMusicGroup(6);
    ShowBanner(NameText(config.tankProgramA), "PRZECIWKO", NameText(config.tankProgramB), 1);
    StopMusic();
  }
  auto state = std::make_unique<BattleState>();
  BattleState& s = *state;
  auto sheet = std::make_unique<ScreenImage>();
  auto offscreen = std::make_unique<ScreenImage>();
  offscreen->fill(0);
  Palette palette;
  LoadBattlePictures(*sheet, palette);
  s.sheet = sheet->data();
  s.offscreen = offscreen->data();
  s.hooks = &ScreenHooks();

  const int16_t arguments[7] = {atoms, x1, y1, dir1, x2, y2, dir2};
  BeginSeries(s, ConfiguredSettings(), arguments, config.duelCount);
  TakeSoundSettings();
  if (BattleSoundOn()) EnterSampleMode(config.qualityEffects != 0);
  PlayMusicGroup(7);

  while (s.duelsLeft > 0) {
    PrepareDuel(s, palette);
    BeginLastDuel(s);
    RunDuel(s);
    EndLastDuel(s);
  }
  s.sheet = nullptr;
  s.offscreen = nullptr;
  sheet.reset();
  offscreen.reset();
  // A configured count of 0 plays one duel, and shows it as one.
  if (config.duelCount <= 1) {
    ShowDuelOutcome(s);
  } else {
    ShowSeriesScore(s);
  }
}
