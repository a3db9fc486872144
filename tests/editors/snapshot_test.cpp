// The chooser's panel and the field editor's name entry with the game's own data file, each
// written as a PNG into the build folder (snapshots/lang/) to be looked at. (The program
// editor's own screens are in the editor's golden run.)
#include <gtest/gtest.h>

#include <filesystem>

#include "editor_fixture.h"
#include "editors/file_chooser.h"
#include "editors/name_entry.h"
#include "editors/screen_input.h"
#include "host/common/png.h"

namespace {

class ChooserSnapshot : public testing_lang::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    const auto data = std::filesystem::path(KORVANTA_BINARY_DIR) / "korvanta.dat";
    if (!std::filesystem::exists(data)) GTEST_SKIP() << "no korvanta.dat built in " << data;
    std::filesystem::copy_file(data, dir_ / "korvanta.dat",
                               std::filesystem::copy_options::overwrite_existing);
    out_ = std::filesystem::path(KORVANTA_BINARY_DIR) / "snapshots" / "lang";
    std::filesystem::create_directories(out_);
    ReadDataFile({{SlotPosition(kInterfaceSlot), SheetBuffer, kInterfaceSheetSize},
                  {SlotPalettePosition(kInterfaceSlot), palette_.data(), 768}});
  }
  void Snap(const std::string& name) {
    const std::string path = (out_ / name).string();
    Then([path](pc::Machine& m) { EXPECT_TRUE(host::WriteVgaPng(path, m.Vram(), m.Dac())); });
  }
  std::filesystem::path out_;
  Palette palette_{};
};

TEST_F(ChooserSnapshot, PanelWithNewButtonAndNameEntry) {
  for (int i = 1; i <= 20; ++i) Put("ARENA" + std::to_string(i) + ".SCN", "");
  ChooserScreen screen;
  screen.palette = &palette_;
  Ext(scan_code::kEnd);
  Ext(scan_code::kUp);
  Snap("chooser-panel.png");
  Key(13);
  EXPECT_EQ(ChooseFile("scn", screen, true), "ARENA8");
  Type("pole1");
  Snap("name-entry-field.png");
  Key(13);
  EXPECT_EQ(EnterName(""), "POLE1");
}

}  // namespace
