// The scenario selection: chooser, description page, the question box and, for "no", the
// chooser of the player's program.
#include "editors/select_scenario.h"

#include <algorithm>
#include <string>

#include "base/data_file.h"
#include "editors/field_editor.h"
#include "editors/program_editor.h"
#include "pc/machine.h"
#include "scenario/scenario_file.h"
#include "screen/fonts.h"
#include "screen/palette.h"
#include "screen/pictures.h"
#include "screen/waits.h"
#include "settings/config.h"
#include "sys/music.h"

std::string ScenarioQuestion(std::string_view program) {
  std::string q = "WYSY^ASZ DO WALKI ";
  q += program;
  q += " =T@N>?";
  return q;
}

bool SelectScenario(uint8_t& atoms, uint8_t& x1, uint8_t& y1, uint8_t& dir1, uint8_t& x2,
                    uint8_t& y2, uint8_t& dir2) {
  pc::Machine& m = pc::TheMachine();
  const std::string chosen = RunFieldEditor(false, false, true);
  // Nothing has been touched yet: music, configuration and outputs stay as they were.
  if (chosen.empty()) return false;
  const Scenario scenario = ReadScenario(chosen);

  StopMusic();
  PlayMusicGroup(5);
  // Leaving the description page switches the music from group 5 to group 3 and returns before the
  // configuration or the start values are written.
  if (!ShowTextPage(scenario.lines, 1, false, false, true)) {
    StopMusic();
    PlayMusicGroup(3);
    return false;
  }

  // A name that could not be a user file reaches no path: the battle takes it as missing.
  SetName(config.tankProgramB, SafeFileName(scenario.program));
  SetName(config.fieldName, SafeFileName(scenario.field));
  const StartValues v = StartValuesOf(scenario.lines[kDescriptionLines - 1]);
  x2 = v.x2;
  y2 = v.y2;
  dir2 = v.dir2;
  x1 = v.x1;
  y1 = v.y1;
  dir1 = v.dir1;
  atoms = v.atoms;

  Palette palette;
  // Reuses the shared sheet buffer, so this load has to come after the text page is finished.
  ReadDataFile({{SlotPosition(kInterfaceSlot), SheetBuffer, kInterfaceSheetSize},
                {SlotPalettePosition(kInterfaceSlot), palette.data(), uint32_t(palette.size())}});
  std::fill_n(m.Vram(), sizeof(ScreenImage), 0);
  const Palette black = UniformPalette(0);
  SetPalette(black);

  DrawCellText(5, 9, "\x9A" + std::string(20, '\x9B') + "\x9C");
  DrawCellText(5, 10, "\xDA" + std::string(20, '\xDB') + "\xDC");
  const std::string question = ScenarioQuestion(NameText(config.tankProgramA));
  const int n = int(question.size());
  // The offset drops by 3 per character to keep the question centred. The fixed text has 25
  // characters, so a 5-character name gives 94 - 90 = 4 and an 8-character one -5, hence the
  // signed type.
  DrawSmallText(6, 9, question, int8_t(94 - 3 * n), -2);

  FadeIn(palette, black, false, false);
  const char answer = WaitAnswerKey();
  // Only Esc and N decline; any other answer keeps tankProgramA. After declining, the chooser's
  // result is stored as it comes, so Esc there leaves the name empty and the function still
  // returns true.
  if (answer == 27 || answer == 'N' || answer == 'n') {
    FadeOut(palette, false);
    std::fill_n(m.Vram(), sizeof(ScreenImage), 0);
    SetName(config.tankProgramA, RunProgramEditor(false, true));
  } else {
    // Set before FadeOut so that the music fades together with the screen; the other branch asks
    // for this through fadeMusic.
    musicState.musicFading = true;
    FadeOut(palette, false);
  }
  StopMusic();
  return true;
}
