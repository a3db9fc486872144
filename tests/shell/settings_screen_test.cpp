// The two settings pages on a headless machine: the switches by key and by click, the guarded
// values, the music list with its scrolling, marking and playing, the position line, and the
// ways out. The interface sheet is made so that every cell shows its own code as its colour.
#include "shell/settings_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/data_file.h"
#include "settings/config.h"
#include "shell/values_page.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/music.h"
#include "tests/common/s3m_builder.h"
#include "tests/screen/machine_fixture.h"

namespace {

using testing_common::S3mModule;

constexpr uint8_t kGlyphColour = 235;  // every small-font pixel: where the list's mark shows
constexpr uint32_t kDataEnd = 0x175266;

// Keys as the BIOS stores them: character, scan.
struct Key {
  uint8_t character, scan;
};
constexpr Key kEnter{13, 0x1C}, kEsc{27, 0x01}, kDown{0, 80}, kUp{0, 72};
constexpr Key F(int n) { return {0, uint8_t(58 + n)}; }

class SettingsTest : public testing_screen::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::vector<uint8_t> data = DataFile();
    data.resize(kDataEnd, 0);
    uint8_t* sheet = data.data() + SlotPosition(kInterfaceSlot);
    std::fill_n(sheet, kInterfaceSheetSize, kGlyphColour);
    for (int code = 32; code <= 255; ++code) {
      for (int r = 0; r < 10; ++r) {
        std::fill_n(sheet + (10 * (code / 32) + r) * 320 + 10 * (code % 32), 10, uint8_t(code));
      }
    }
    // Small-font glyph g has its own code in its top-left pixel, so text can be read back.
    for (int code = 48; code <= 100; ++code) sheet[6 * (code - 48)] = uint8_t(code);
    FillMusicTable();
    // Each piece a module of its own: three orders of one pattern, titled by its number.
    int number = 0;
    for (const MusicGroup& group : musicState.musicTable) {
      for (int k = 0; k < group.count; ++k) {
        S3mModule module = testing_common::SmallTune();
        module.title = "Piece " + std::to_string(++number) + "!";
        module.orders = {0, 0, 0, 255};
        const std::vector<uint8_t> bytes = module.Build();
        std::copy(bytes.begin(), bytes.end(), data.begin() + group.pieces[size_t(k)].position);
      }
    }
    testing_screen::WriteFile(dir_ / "korvanta.dat", data);
    host_.capSeconds = 600;
  }

  // Runs the settings with one input every half second from 1.5 s on (after the fade-in);
  // the screen must be left by then.
  void Run(const std::vector<std::function<void(pc::Machine&)>>& steps) {
    double t = Now() + 1.5;
    for (const auto& step : steps) {
      host_.At(t, step);
      t += 0.5;
    }
    OpenSettings();
  }
  static std::function<void(pc::Machine&)> Press(Key k) {
    return [k](pc::Machine& m) { m.PushKeystroke(k.character, k.scan); };
  }
  // A left click at a pixel: the button goes down here and up at the next step's time.
  std::function<void(pc::Machine&)> Click(int x, int y, uint16_t button = kLeftButton) {
    return [this, x, y, button](pc::Machine& m) {
      m.SetPointer(x, y);
      m.SetButtons(button);
      host_.At(Now() + 0.2, [](pc::Machine& mm) { mm.SetButtons(0); });
    };
  }
  std::function<void(pc::Machine&)> Look(std::function<void()> check) {
    return [check](pc::Machine&) { check(); };
  }
  uint8_t Pixel(int x, int y) { return Vram()[y * 320 + x]; }
  // The codes of n small-font glyphs drawn from pixel (x, y) on.
  std::string Text(int x, int y, int n) {
    std::string text;
    for (int k = 0; k < n; ++k) text += char(Pixel(x + 6 * k, y));
    return text;
  }
};

using Setting = uint8_t ConfigRecord::*;
struct SwitchCase {
  int key;
  Setting setting;
  int boxX, boxY;  // a pixel inside the switch's box
};
const SwitchCase kSwitchCases[] = {
    {1, &ConfigRecord::effectsEnabled, 140, 40}, {2, &ConfigRecord::qualityEffects, 280, 40},
    {3, &ConfigRecord::musicInEditors, 132, 72}, {4, &ConfigRecord::smoothFades, 287, 87},
    {5, &ConfigRecord::greyDisplay, 147, 112},   {6, &ConfigRecord::askStartPositions, 272, 127},
    {7, &ConfigRecord::battleIntro, 140, 160},
};

TEST_F(SettingsTest, EachSwitchTogglesByItsKeyAndByItsBox) {
  for (const SwitchCase& c : kSwitchCases) {
    SCOPED_TRACE("F" + std::to_string(c.key));
    config = DefaultConfig();
    const uint8_t before = config.*c.setting;
    const ConfigRecord others = config;
    // The key toggles it (the box shows it), a click on the box toggles it back.
    const int cellX = c.boxX / 10 * 10, cellY = c.boxY / 10 * 10;
    Run({Press(F(c.key)), Look([&] {
           EXPECT_EQ(config.*c.setting, before ? 0 : 1);
           // Boxes start at odd columns and rows: the cell's place in its box picks the glyph.
           const int right = cellX / 10 % 2 == 0, bottom = cellY / 10 % 2 == 0;
           EXPECT_EQ(Pixel(cellX, cellY), (before ? 164 : 166) + right + 32 * bottom);
         }),
         Click(c.boxX, c.boxY), Look([&] { EXPECT_EQ(config.*c.setting, before); }),
         Press(kEnter)});
    ConfigRecord after = config;
    EXPECT_EQ(0, std::memcmp(&after, &others, sizeof after));
  }
}

TEST_F(SettingsTest, SwitchBoxesShowTheirStateInTheirCells) {
  config.effectsEnabled = 0;  // F1, cells (13, 3)..(14, 4)
  config.battleIntro = 1;     // F7, cells (13, 15)..(14, 16)
  Run({Look([&] {
         EXPECT_EQ(Pixel(130, 30), 164);
         EXPECT_EQ(Pixel(140, 30), 165);
         EXPECT_EQ(Pixel(130, 40), 196);
         EXPECT_EQ(Pixel(140, 40), 197);
         EXPECT_EQ(Pixel(130, 150), 166);
         EXPECT_EQ(Pixel(149, 169), 199);
       }),
       Press(kEsc)});
}

TEST_F(SettingsTest, ClicksBesideTheBoxesAndOtherKeysChangeNothing) {
  const ConfigRecord before = config;
  Run({Click(131, 40), Click(148, 40), Click(140, 31), Click(200, 40), Press({'a', 0x1E}),
       Press(F(8)), Press(kEsc)});
  EXPECT_EQ(0, std::memcmp(&config, &before, sizeof config));
}

TEST_F(SettingsTest, WaysOut) {
  struct Case {
    const char* what;
    std::vector<std::function<void(pc::Machine&)>> steps;
  };
  const Case cases[] = {
      {"Enter on page 1", {Press(kEnter)}},
      {"Esc on page 1", {Press(kEsc)}},
      {"right button on page 1", {Click(10, 10, kRightButton)}},
      {"Esc on page 2", {Press(F(10)), Press(kEsc)}},
      {"right button on page 2", {Press(F(10)), Click(10, 10, kRightButton)}},
      {"page 2 by a click, back by a click, Enter",
       {Click(250, 160), Click(260, 160), Press(kEnter)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double start = Now();
    Run(c.steps);
    // Left within a step of the last input and the fade-out.
    EXPECT_LT(Now() - start, 1.5 + 0.5 * double(c.steps.size()) + 1.5);
    EXPECT_EQ(M().Dac()[3 * 100], 0);
    EXPECT_EQ(KeysWaiting(), 0);
  }
}

TEST_F(SettingsTest, PageTwoComesBackToPageOneAndLeavesOnlyByEscape) {
  // F10 on page 2 returns to page 1, which is drawn again; Enter there leaves.
  Run({Press(F(10)), Look([&] { EXPECT_EQ(Pixel(176, 25), kGlyphColour); }),  // the list
       Press(F(10)), Look([&] { EXPECT_EQ(Pixel(130, 30), config.effectsEnabled ? 166 : 164); }),
       Press(F(1)), Press(kEnter)});
  EXPECT_EQ(config.effectsEnabled, 0);
}

TEST_F(SettingsTest, ValuesStayInsideTheirRanges) {
  struct Case {
    Setting setting;
    uint8_t start;
    int key;
    uint8_t expected;
  };
  const Case cases[] = {
      {&ConfigRecord::musicVolume, 10, 1, 10},    {&ConfigRecord::musicVolume, 15, 1, 10},
      {&ConfigRecord::musicVolume, 100, 2, 100},  {&ConfigRecord::musicVolume, 95, 2, 100},
      {&ConfigRecord::effectsVolume, 10, 3, 10},  {&ConfigRecord::effectsVolume, 100, 4, 100},
      {&ConfigRecord::effectsVolume, 50, 3, 45},  {&ConfigRecord::defaultAtoms, 0, 5, 0},
      {&ConfigRecord::defaultAtoms, 100, 6, 100}, {&ConfigRecord::defaultAtoms, 5, 6, 6},
      {&ConfigRecord::duelCount, 1, 7, 1},        {&ConfigRecord::duelCount, 99, 8, 99},
      {&ConfigRecord::duelCount, 1, 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("F" + std::to_string(c.key) + " from " + std::to_string(c.start));
    config = DefaultConfig();
    config.*c.setting = c.start;
    Run({Press(F(10)), Press(F(c.key)), Press(kEsc)});
    EXPECT_EQ(config.*c.setting, c.expected);
  }
}

TEST_F(SettingsTest, ValueButtonsAreClickedAndTheNumbersRedrawn) {
  config.musicVolume = 50;
  config.effectsVolume = 50;
  config.defaultAtoms = 7;
  config.duelCount = 7;
  // Each number three glyphs right-aligned two cells right of its value's cell, offsets 4, 0.
  auto numbers = [&](std::string music, std::string effects, std::string atoms, std::string duels) {
    return Look([=, this] {
      EXPECT_EQ(Text(71, 47, 3), music);
      EXPECT_EQ(Text(71, 97, 3), effects);
      EXPECT_EQ(Text(61, 157, 3), atoms);
      EXPECT_EQ(Text(161, 157, 3), duels);
    });
  };
  Run({Press(F(10)), numbers("d50", "d50", "dd7", "dd7"), Click(50, 50), Click(110, 100),
       Click(40, 160), Click(200, 160), numbers("d45", "d55", "dd6", "dd8"), Click(100, 160),
       Click(140, 160), numbers("d45", "d55", "dd7", "dd7"), Press(kEsc)});
  EXPECT_EQ(config.musicVolume, 45);
  EXPECT_EQ(config.effectsVolume, 55);
  EXPECT_EQ(config.defaultAtoms, 7);
  EXPECT_EQ(config.duelCount, 7);
}

TEST_F(SettingsTest, LabelsStandWhereTheirCellsAndOffsetsPutThem) {
  Run({Look([&] {
         EXPECT_EQ(Text(45, 31, 9), "F1:EFEKTY");
         EXPECT_EQ(Text(45, 39, 12), "dddDbWI]KOWE");
         EXPECT_EQ(Text(171, 31, 16), "F2:WYcSZAdJAKOa\\");
         EXPECT_EQ(Text(238, 166, 6), "STRONA");
       }),
       Press(F(10)), Look([&] {
         EXPECT_EQ(Text(35, 29, 15), "G^OaNOa\\dMUZYKI");
         EXPECT_EQ(Text(128, 139, 14), "ILEdPOJEDYNK`W");
         EXPECT_EQ(Text(44, 47, 2), "F1");
         EXPECT_EQ(Text(104, 47, 2), "F2");
         EXPECT_EQ(Text(134, 157, 2), "F7");
         EXPECT_EQ(Text(236, 166, 10), "POPRZEDNIA");
         // The list: seven lines at cell (17, line + 1), offsets -2, -2.
         EXPECT_EQ(Text(175, 25, 20), "dPIECEd1d" + std::string(11, 'd'));
         EXPECT_EQ(Text(175, 85, 20), "dPIECEd7d" + std::string(11, 'd'));
       }),
       Press(kEsc)});
}

// The loudest carrier level the player sent in a stretch of time: the lowest attenuation.
struct LevelLog {
  static inline std::vector<std::pair<double, uint8_t>> writes;
  static void Tap(uint8_t reg, uint8_t value) {
    static constexpr uint8_t kCarriers[9] = {3, 4, 5, 11, 12, 13, 19, 20, 21};
    for (uint8_t c : kCarriers) {
      if (reg == 0x40 + c)
        writes.push_back({testing_common::Seconds(pc::TheMachine().Now()), uint8_t(value & 0x3F)});
    }
  }
  static int Loudest(double from, double to) {
    int lowest = 64;
    for (const auto& [t, level] : writes) {
      if (t >= from && t < to) lowest = std::min<int>(lowest, level);
    }
    return lowest;
  }
};

TEST_F(SettingsTest, VolumeChangeIsHeardOnThePieceThatPlays) {
  LevelLog::writes.clear();
  musicState.musicWriteTap = &LevelLog::Tap;
  double changed = 0, done = 0;
  std::vector<std::function<void(pc::Machine&)>> steps = {Press(F(10)), Press(kEnter), Look([] {}),
                                                          Look([] {}), Look([] {})};
  steps.push_back(Look([&] { changed = Now(); }));
  for (int i = 0; i < 9; ++i) steps.push_back(Press(F(1)));  // 100 down to 55
  steps.push_back(Look([&] { done = Now(); }));
  steps.push_back(Look([] {}));
  steps.push_back(Look([] {}));
  steps.push_back(Press(kEsc));
  Run(steps);
  musicState.musicWriteTap = nullptr;
  EXPECT_EQ(config.musicVolume, 55);
  const int before = LevelLog::Loudest(changed - 1.5, changed);
  const int after = LevelLog::Loudest(done - 0.4, done + 1);
  EXPECT_LT(before, 64);
  EXPECT_GT(after, before + 5);
}

TEST_F(SettingsTest, MusicListShowsEveryPieceByItsTitle) {
  const std::vector<MusicListEntry> list = BuildMusicList();
  ASSERT_EQ(list.size(), 13u);
  EXPECT_EQ(list[0].position, 0x1444FCu);
  EXPECT_EQ(list[2].position, 0x1549C2u);  // group 3's first piece
  EXPECT_EQ(list[12].position, 0x158E94u);
  EXPECT_EQ(list[0].name, std::string(" PIECEd1d") + std::string(11, ' '));
  EXPECT_EQ(list[12].name, std::string(" PIECEd13d") + std::string(10, ' '));
}

TEST(MusicDisplayName, TitlesBecomeTwentySmallFontCodes) {
  struct Case {
    const char* title;
    std::string name;
  };
  const Case cases[] = {
      {"Intro", " INTRO" + std::string(14, ' ')},
      {"a-b c.9", " AdBdCd9" + std::string(12, ' ')},
      {"", std::string(20, ' ')},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", " ABCDEFGHIJKLMNOPQR "},
      {"\xB1zaba", " dZABA" + std::string(14, ' ')},
  };
  for (const Case& c : cases) {
    uint8_t title[28] = {};
    std::copy_n(c.title, std::strlen(c.title), title);
    EXPECT_EQ(MusicDisplayName(title), c.name) << c.title;
  }
  // The title ends at its first 0 byte.
  uint8_t title[28] = {'A', 'B', 0, 'C', 'D'};
  EXPECT_EQ(MusicDisplayName(title), " AB" + std::string(17, ' '));
}

TEST_F(SettingsTest, CursorDownScrollsUntilTheLastEntriesAreShownThenStops) {
  std::vector<std::function<void(pc::Machine&)>> steps = {Press(F(10))};
  for (int i = 0; i < 20; ++i) steps.push_back(Press(kDown));
  steps.push_back(Look([&] {
    EXPECT_EQ(listTop, 7);
    EXPECT_EQ(listRow, 7);
    // The mark is on line 7 only: colour 233 in its band, none in line 6's.
    EXPECT_EQ(Pixel(200, 15 + 70 + 4), 233);
    EXPECT_EQ(Pixel(200, 15 + 60 + 4), kGlyphColour);
  }));
  for (int i = 0; i < 8; ++i) steps.push_back(Press(kUp));
  steps.push_back(Look([&] {
    EXPECT_EQ(listTop, 5);
    EXPECT_EQ(listRow, 1);
    EXPECT_EQ(Pixel(200, 15 + 10 + 4), 233);
  }));
  steps.push_back(Press(kEsc));
  Run(steps);
}

TEST_F(SettingsTest, ArrowButtonsScrollTheList) {
  Run({Press(F(10)), Click(160, 40), Look([&] { EXPECT_EQ(listTop, 1); }),  // already at the top
       Click(160, 100), Click(160, 100), Look([&] { EXPECT_EQ(listTop, 3); }), Click(160, 40),
       Look([&] {
         EXPECT_EQ(listTop, 2);
         EXPECT_EQ(listRow, 1);
       }),
       Press(kEsc)});
}

TEST_F(SettingsTest, FirstClickSelectsSecondClickPlays) {
  config.musicEnabled = 0;
  StopMusic();
  const uint32_t fourth = BuildMusicList()[3].position;
  Run({Press(F(10)), Click(200, 15 + 40 + 4), Look([&] {
         EXPECT_EQ(listRow, 4);
         EXPECT_FALSE(musicState.musicPlaying);
         EXPECT_EQ(Pixel(280, 15 + 40 + 4), 233);
         EXPECT_EQ(Pixel(280, 15 + 10 + 4), kGlyphColour);
       }),
       Click(200, 15 + 40 + 4), Look([&] {
         EXPECT_TRUE(musicState.musicPlaying);
         EXPECT_EQ(musicState.musicPosition, fourth);
       }),
       Press(kEsc)});
  // The piece goes on playing after the settings, although music is switched off.
  EXPECT_TRUE(musicState.musicPlaying);
  EXPECT_EQ(musicState.musicPosition, fourth);
}

TEST_F(SettingsTest, PositionLineAppearsWithMusicOnOrOnceAPieceIsStarted) {
  // The line's place, cell (16, 9) with offsets 8, 8, lies on the box under the list: cell
  // (18, 10) shows its own code until the line is drawn there.
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "music on" : "music off");
    config = DefaultConfig();
    config.musicEnabled = enabled;
    StopMusic();
    Run({Press(F(10)), Look([&] { EXPECT_EQ(Pixel(180, 108), enabled ? kGlyphColour : 205); }),
         Press(kDown), Press(kEnter), Look([&] {
           EXPECT_EQ(Pixel(180, 108), kGlyphColour);
           EXPECT_TRUE(musicState.musicPlaying);
           EXPECT_EQ(musicState.musicPosition, BuildMusicList()[1].position);
           EXPECT_EQ(musicState.lastOrder, 2);
           EXPECT_EQ(Text(175, 105, 7), "dORDER:");
           EXPECT_EQ(Text(175 + 6 * 9, 105, 8), "@d2dROW:");
         }),
         Press(kEsc)});
  }
}

}  // namespace
