// The battle on a headless machine: a host on the virtual clock that performs scheduled input
// and cuts off a run that goes on too long, a data file whose pictures and glyphs say what
// they are by their colour, and readers that turn the screen back into glyph codes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/data_file.h"
#include "pc/machine.h"
#include "rules/battle_state.h"
#include "tests/common/scripted_host.h"

namespace battle_screen {

inline constexpr uint64_t kTickCycles = 23860;  // the timer's divisor at 50 Hz

using testing_common::Cycles;
using testing_common::EmulatedTimeCap;

class BattleHost : public testing_common::ScriptedHost {
 public:
  BattleHost() { capSeconds = 300; }
  // How often the whole DAC turned white: once before the first duel and after each duel.
  int whiteScreens = 0;

 protected:
  void AfterStep(pc::Machine& m) override;

 private:
  bool white_ = false;
};

// Sheet picture (column, row) is colour 1 + column + 16 row; the pictures drawn over others
// (everything but the terrain) have their top four rows transparent.
uint8_t PictureColour(SheetCell p);
inline constexpr int kTransparentRows = 4;
// In the panel's glyph sheet every small-font glyph and every cell is its own code as a colour.
std::vector<uint8_t> CodedDataFile();

class BattleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The machine's sound card output stage (see pc::MachineSettings), for the next SetUp.
  bool dacOutputStage = true;

  // The data file built for the game, when the build has made it; false leaves the coded one.
  bool UseRealData();
  // Compiles `lines` into NAME.cod in the machine's folder.
  void WriteProgram(const std::string& name, const std::vector<std::string>& lines);
  // Rows of the field as the rule tests draw them (duel_fixture.h), into NAME.fld.
  void WriteField(const std::string& name, const std::vector<std::string>& rows);
  // Sets tankProgramA, tankProgramB and fieldName.
  void UseNames(const std::string& a, const std::string& b, const std::string& field = "");

  // Runs `body`; a run that reaches the host's cap fails the test instead of hanging it.
  void Capped(const std::function<void()>& body);
  // A keystroke into the BIOS ring at emulated second t.
  void KeyAt(double t, uint8_t character, uint8_t scan);
  // Left or right button held for 0.1 s at screen pixel (x, y) from second t.
  void ClickAt(double t, int x, int y, uint16_t buttons = 1);

  // Small-font text of n characters drawn at pixel (x, y) (blanks as blanks), read back from
  // the coded glyph colours.
  std::string TextAt(int x, int y, int n);
  // The code of the 10 x 10 glyph cell at (column, row).
  uint8_t CellCodeAt(int column, int row);
  // Does the big-font line centred at y show `text` (coded big font of the screen tests)?
  bool BannerLineIs(int y, const std::string& text);
  void Snapshot(const std::string& name);

  pc::Machine& M() { return *machine_; }
  uint8_t* Vram() { return machine_->Vram(); }

  std::filesystem::path dir_;
  std::unique_ptr<pc::Machine> machine_;
  BattleHost host_;
};

// A battle drawn on the screen, run duel by duel from the test: the pictures, the buffers and
// the screen hooks, with room for a test to look in between.
struct ScreenBattle {
  ScreenBattle();
  // The series (duelCount duels) with the seven start values, and its first duel prepared.
  void Start(const int16_t (&arguments)[7], int duelCount = 1);

  std::unique_ptr<BattleState> state;
  std::unique_ptr<ScreenImage> sheet, offscreen;
  Palette palette{};
  BattleHooks hooks;  // the screen's hooks; a test may wrap them
};

}  // namespace battle_screen
