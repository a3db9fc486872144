/*
 * Runs battle code on an emulated PC and lets tests read the result back from its screen memory.
 * SetUp writes a data file in which each battle sprite, small glyph and cell is painted in a
 * colour derived from its position or code, then starts a machine in a private folder. Tests add
 * programs and fields, schedule input on the host's virtual clock, and decode pixels into text or
 * cell codes. ScreenBattle covers tests that drive the duels themselves.
 */
#include "tests/battle/screen_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "battle/battle_loop.h"
#include "battle/run_battle.h"
#include "field/field_file.h"
#include "host/common/png.h"
#include "lang/code_file.h"
#include "rules/setup.h"
#include "settings/config.h"
#include "sys/sound.h"
#include "sys/timer.h"
#include "tests/rules/duel_fixture.h"
#include "tests/screen/machine_fixture.h"

namespace battle_screen {

namespace fs = std::filesystem;

// Counts changes from not white to white, so a white screen that lasts many steps counts once. One
// DAC byte other than 63 ends it.
void BattleHost::AfterStep(pc::Machine& m) {
  const uint8_t* dac = m.Dac();
  const bool white = std::all_of(dac, dac + 768, [](uint8_t v) { return v == 63; });
  if (white && !white_) ++whiteScreens;
  white_ = white;
}

namespace {

bool IsTerrain(SheetCell p) {
  for (const CellTile& t : CellTiles) {
    if (t.column == p.column && t.row == p.row) return true;
  }
  return false;
}

}  // namespace

// Column 3, row 2 gives 1 + 3 + 32 = 36. The 16 x 10 sheet uses 1 to 160, which leaves 0 free for
// transparent pixels.
uint8_t PictureColour(SheetCell p) { return uint8_t(1 + p.column + 16 * p.row); }

std::vector<uint8_t> CodedDataFile() {
  std::vector<uint8_t> data = testing_screen::MakeDataFile();
  uint8_t* sheet = data.data() + SlotPosition(kSpriteSlot);
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 16; ++column) {
      const SheetCell p{uint8_t(column), uint8_t(row)};
      const bool sprite = !IsTerrain(p) || p == SheetCell{1, 9};  // the start cursor too
      for (int y = 0; y < 20; ++y) {
        const uint8_t v = (sprite && y < kTransparentRows) ? 0 : PictureColour(p);
        std::fill_n(sheet + (20 * row + y) * 320 + 20 * column, 20, v);
      }
    }
  }
  uint8_t* cells = data.data() + SlotPosition(kBattleCellSlot);
  for (int code = 48; code <= 100; ++code) {
    for (int y = 0; y < 10; ++y) std::fill_n(cells + y * 320 + 6 * (code - 48), 6, uint8_t(code));
  }
  for (int code = 32; code < 96; ++code) {
    for (int y = 0; y < 10; ++y) {
      std::fill_n(cells + (10 * (code / 32) + y) * 320 + 10 * (code % 32), 10, uint8_t(code));
    }
  }
  return data;
}

void BattleScreenTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  dir_ = fs::temp_directory_path() / ("korvanta-bscreen-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  static const std::vector<uint8_t> coded = CodedDataFile();
  testing_screen::WriteFile(dir_ / "korvanta.dat", coded);
  pc::MachineSettings settings;
  settings.directory = dir_.string();
  settings.dacOutputStage = dacOutputStage;
  host_ = BattleHost{};
  machine_ = std::make_unique<pc::Machine>(settings);
  pc::SetTheMachine(machine_.get());
  machine_->SetHost(&host_);
  // The configuration outlives a test, so names set by UseNames must not leak into the next one.
  config = DefaultConfig();
  config.battleIntro = 0;
  InitTimerUnit();
  ResetSoundUnit();
}

void BattleScreenTest::TearDown() {
  // Unregister first, so the global pointer never refers to a destroyed machine.
  pc::SetTheMachine(nullptr);
  machine_.reset();
  fs::remove_all(dir_);
}

bool BattleScreenTest::UseRealData() {
  const fs::path real = fs::path(KORVANTA_BINARY_DIR) / "korvanta.dat";
  std::error_code ec;
  if (!fs::exists(real, ec)) return false;
  // SetUp has already put the coded file here; without the overwrite option the copy would fail.
  fs::copy_file(real, dir_ / "korvanta.dat", fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  InitTimerUnit();  // the real cursor image
  ResetSoundUnit();
  return true;
}

void BattleScreenTest::WriteProgram(const std::string& name,
                                    const std::vector<std::string>& lines) {
  const std::vector<CodeRecord> code = Compile(lines);
  testing_screen::WriteFile(dir_ / (name + ".cod"), EncodeCodeFile(code));
}

void BattleScreenTest::WriteField(const std::string& name, const std::vector<std::string>& rows) {
  testing_screen::WriteFile(dir_ / (name + ".fld"),
                            EncodeFieldFile(FieldFromRows(rows), int(rows.size())));
}

void BattleScreenTest::UseNames(const std::string& a, const std::string& b,
                                const std::string& field) {
  auto set = [](NameString& n, const std::string& s) {
    // Longer names are cut to the array's size; the length byte marks the end, and chars beyond it
    // keep their old contents.
    n.length = uint8_t(std::min<size_t>(s.size(), sizeof n.chars));
    std::memcpy(n.chars, s.data(), n.length);
  };
  set(config.tankProgramA, a);
  set(config.tankProgramB, b);
  set(config.fieldName, field);
}

// Only the time cap is caught; any other exception, such as a program halt, passes through to the
// caller.
void BattleScreenTest::Capped(const std::function<void()>& body) {
  try {
    body();
  } catch (const EmulatedTimeCap&) {
    ADD_FAILURE() << "the run was still going after " << host_.capSeconds << " s of emulated time";
  }
}

void BattleScreenTest::KeyAt(double t, uint8_t character, uint8_t scan) {
  host_.At(t, [character, scan](pc::Machine& m) { m.PushKeystroke(character, scan); });
}

void BattleScreenTest::ClickAt(double t, int x, int y, uint16_t buttons) {
  host_.At(t, [x, y, buttons](pc::Machine& m) {
    m.SetPointer(x, y);
    m.SetButtons(buttons);
  });
  // The release clears both buttons, so a second click within 0.1 s would be cut short.
  host_.At(t + 0.1, [](pc::Machine& m) { m.SetButtons(0); });
}

std::string BattleScreenTest::TextAt(int x, int y, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) {
    // Glyphs are solid, so the top left pixel is enough. Code 100 stands for the blank, so a
    // lower-case d cannot be read back.
    const uint8_t v = Vram()[y * 320 + x + 6 * k];
    out += v == 100 ? ' ' : char(v);
  }
  return out;
}

uint8_t BattleScreenTest::CellCodeAt(int column, int row) {
  return Vram()[10 * row * 320 + 10 * column];
}

bool BattleScreenTest::BannerLineIs(int y, const std::string& text) {
  // Glyphs are 20 pixels wide: four characters start at 160 - 40 = 120 and end before 200.
  const int x0 = 160 - 10 * int(text.size());
  for (size_t k = 0; k < text.size(); ++k) {
    const uint8_t c = uint8_t(text[k]);
    const uint8_t drawn = (c < 48 || c > 110) ? 64 : c;  // the big font's blank
    if (Vram()[(y + 1) * 320 + x0 + 20 * int(k) + 1] != drawn) return false;
  }
  // Nothing more of the line on either side: the frame's own glyphs are there.
  auto frame = [this, y](int x) {
    const uint8_t v = Vram()[(y + 1) * 320 + x];
    return v < 48 || v == ']' || v == '\\' || v == '^';
  };
  // For those four characters the probes are at x 101 and 201, one pixel inside the neighbouring
  // glyph positions. A side too close to the screen edge is not probed.
  return (x0 < 20 || frame(x0 - 19)) &&
         (x0 + 20 * int(text.size()) >= 300 || frame(x0 + 20 * int(text.size()) + 1));
}

void BattleScreenTest::Snapshot(const std::string& name) {
  // Saved in the build tree because TearDown deletes the test's own folder.
  const fs::path dir = fs::path(KORVANTA_BINARY_DIR) / "snapshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  EXPECT_TRUE(host::WriteVgaPng((dir / name).string(), Vram(), M().Dac()));
}

ScreenBattle::ScreenBattle()
    : state(std::make_unique<BattleState>()),
      sheet(std::make_unique<ScreenImage>()),
      offscreen(std::make_unique<ScreenImage>()),
      hooks(ScreenHooks()) {}

void ScreenBattle::Start(const int16_t (&arguments)[7], int duelCount) {
  LoadBattlePictures(*sheet, palette);
  offscreen->fill(0);
  BattleState& s = *state;
  s.sheet = sheet->data();
  s.offscreen = offscreen->data();
  // The state keeps pointers to this object's hooks and buffers, so the object must stay in place
  // after Start; later changes to hooks are seen through the pointer.
  s.hooks = &hooks;
  BeginSeries(s, ConfiguredSettings(), arguments, duelCount);
  PrepareDuel(s, palette);
}

}  // namespace battle_screen
