// Scripted runs of the full-screen displays with the game's own data file, each written as a
// PNG into the build folder (snapshots/screen/) to be looked at.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/common/png.h"
#include "machine_fixture.h"
#include "screen/pictures.h"

namespace {

using testing_screen::MachineTest;

class SnapshotTest : public MachineTest {
 protected:
  void SetUp() override {
    const std::filesystem::path data = std::filesystem::path(KORVANTA_BINARY_DIR) / "korvanta.dat";
    if (!std::filesystem::exists(data)) GTEST_SKIP() << "no korvanta.dat built in " << data;
    Start({}, /*writeData=*/false);
    std::filesystem::copy_file(data, dir_ / "korvanta.dat");
    InitTimerUnit();
    out_ = std::filesystem::path(KORVANTA_BINARY_DIR) / "snapshots" / "screen";
    std::filesystem::create_directories(out_);
  }
  // Snaps the screen at `seconds` (when it stands faded in), then presses Enter.
  void SnapAt(double seconds, const std::string& name) {
    const std::string path = (out_ / name).string();
    host_.At(seconds, [path](pc::Machine& m) {
      EXPECT_TRUE(host::WriteVgaPng(path, m.Vram(), m.Dac())) << path;
    });
    host_.At(seconds + 0.1, [](pc::Machine& m) { m.PushKeystroke(13, 0x1C); });
  }
  std::filesystem::path out_;
};

TEST_F(SnapshotTest, Title) {
  SnapAt(1.5, "title.png");
  ShowTitlePicture();
}

TEST_F(SnapshotTest, Banners) {
  const char* lines[4][3] = {{"POJEDYNEK 1", "", "START"},
                             {"WYGRAL", "CZOLG 1", ""},
                             {"REMIS", "", ""},
                             {"WYNIK", "3 : 2", ""}};
  for (int kind = 1; kind <= 4; ++kind) {
    SnapAt(Now() + 1.5, "banner" + std::to_string(kind) + ".png");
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
  SnapAt(Now() + 1.5, "textpage1.png");
  ShowTextPage(lines, 1, false, false, false);
  SnapAt(Now() + 1.5, "textpage2_timed.png");
  ShowTextPage(lines, 2, false, true, false);
}

}  // namespace
