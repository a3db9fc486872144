// Scripted runs of the full-screen displays with the game's own data file, each written as a
// PNG and a VRAM+DAC dump into the build folder (snapshots/screen/) to be looked at, or into
// KORVANTA_SNAPSHOT_DIR. The golden case screen_snapshots runs them and compares the digests
// of what they write with tests/golden/screen_snapshots.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/common/png.h"
#include "machine_fixture.h"
#include "screen/pictures.h"

namespace {

using testing_screen::MachineTest;

class SnapshotTest : public MachineTest {
 protected:
  void SetUp() override {
    const std::filesystem::path data = std::filesystem::path(KORVANTA_BINARY_DIR) / "korvanta.dat";
    // The data file is part of every build: without it these tests have nothing to show.
    ASSERT_TRUE(std::filesystem::exists(data)) << "no korvanta.dat built in " << data;
    Start({}, /*writeData=*/false);
    std::filesystem::copy_file(data, dir_ / "korvanta.dat");
    InitTimerUnit();
    const char* to = std::getenv("KORVANTA_SNAPSHOT_DIR");
    out_ = to && *to ? std::filesystem::absolute(to)
                     : std::filesystem::path(KORVANTA_BINARY_DIR) / "snapshots" / "screen";
    std::filesystem::create_directories(out_);
  }
  // Snaps the screen as NAME.png and NAME.vga at `seconds` (when it stands faded in), then
  // presses Enter.
  void SnapAt(double seconds, const std::string& name) {
    const std::filesystem::path base = out_ / name;
    host_.At(seconds, [base](pc::Machine& m) {
      const std::string png = base.string() + ".png";
      EXPECT_TRUE(host::WriteVgaPng(png, m.Vram(), m.Dac())) << png;
      std::ofstream dump(base.string() + ".vga", std::ios::binary);
      dump.write(reinterpret_cast<const char*>(m.Vram()), 64000);
      dump.write(reinterpret_cast<const char*>(m.Dac()), 768);
      EXPECT_TRUE(dump.good()) << base;
    });
    host_.At(seconds + 0.1, [](pc::Machine& m) { m.PushKeystroke(13, 0x1C); });
  }
  std::filesystem::path out_;
};

TEST_F(SnapshotTest, Title) {
  SnapAt(1.5, "title");
  ShowTitlePicture();
}

TEST_F(SnapshotTest, Banners) {
  const char* lines[4][3] = {{"POJEDYNEK 1", "", "START"},
                             {"WYGRAL", "CZOLG 1", ""},
                             {"REMIS", "", ""},
                             {"WYNIK", "3 : 2", ""}};
  for (int kind = 1; kind <= 4; ++kind) {
    SnapAt(Now() + 1.5, "banner" + std::to_string(kind));
    ShowBanner(lines[kind - 1][0], lines[kind - 1][1], lines[kind - 1][2], kind);
  }
}

TEST_F(SnapshotTest, TextPages) {
  TextPageLines lines{};
  const char* text[11] = {"KORVANTA",
                          "",
                          "DWA CZOLGI NA POLU BITWY",
                          "I DWA PROGRAMY",
                          "KTORE NIMI KIERUJA.",
                          "",
                          "0123456789",
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                          "",
                          "",
                          "NACISNIJ KLAWISZ"};
  for (int i = 0; i < 11; ++i) lines[i] = MakePageLine(text[i]);
  SnapAt(Now() + 1.5, "textpage1");
  ShowTextPage(lines, 1, false, false, false);
  SnapAt(Now() + 1.5, "textpage2_timed");
  ShowTextPage(lines, 2, false, true, false);
}

}  // namespace
