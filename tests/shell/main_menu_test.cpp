// The main menu on a headless machine: its commands, the idle time-out and the demos, the
// label line and the key list, with a small data file whose hit map and font are known.
#include "shell/main_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/data_file.h"
#include "editors/field_editor.h"
#include "pc/machine.h"
#include "screen/fonts.h"
#include "settings/config.h"
#include "shell/startup.h"
#include "sys/mouse.h"
#include "sys/music.h"
#include "sys/sound.h"
#include "sys/timer.h"
#include "tests/common/scripted_host.h"

namespace {

namespace fs = std::filesystem;

using testing_common::Cycles;
using testing_common::Seconds;

// Known contents: the menu picture is colour 40, the tank data picture colour 77; menu-font
// glyph c is colour c with its top-left pixel 0 (so that the picture shows through there).
constexpr uint8_t kMenuColour = 40;
constexpr uint8_t kTankDataColour = 77;
// Hit-map bands of 10 rows: band k (rows 10k..10k+9, x 0..99) holds the value k + 1, so
// bands 0..9 are the values 1..10; band 10 holds 11, a value that names no item. The rest
// of the map is 0.
constexpr int kBandRight = 99;
int BandY(int value) { return 10 * (value - 1) + 5; }
// Emulated time after which a run is cut off, so that a menu that never leaves fails the test
// instead of hanging it.
constexpr double kTimeCap = 900;

std::vector<uint8_t> MakeDataFile() {
  std::vector<uint8_t> data(kCursorImagePosition + kCursorImageSize, 0);
  std::fill_n(data.begin() + SlotPosition(kMenuSlot), 64000, kMenuColour);
  std::fill_n(data.begin() + SlotPosition(kTankDataSlot), 64000, kTankDataColour);
  for (int slot : {kMenuSlot, kTankDataSlot}) {
    for (int i = 0; i < 768; ++i) data[SlotPalettePosition(slot) + i] = uint8_t(i % 64);
  }
  uint8_t* strip = data.data() + SlotPosition(kMenuFontSlot);
  for (int c = 48; c <= 100; ++c) {
    for (int r = 0; r < 14; ++r) {
      for (int k = 0; k < 6; ++k) strip[r * 320 + 6 * (c - 48) + k] = (r == 0 && k == 0) ? 0 : c;
    }
  }
  uint8_t* map = data.data() + SlotPosition(kMenuMapSlot);
  for (int value = 1; value <= 11; ++value) {
    for (int y = 10 * (value - 1); y < 10 * value; ++y) {
      std::fill_n(map + y * 320, kBandRight + 1, uint8_t(value));
    }
  }
  return data;
}

std::string Name(const NameString& n) {
  return std::string(reinterpret_cast<const char*>(n.chars), n.length);
}
NameString MakeName(const std::string& s) {
  NameString n{};
  n.length = uint8_t(s.size());
  std::copy(s.begin(), s.end(), n.chars);
  return n;
}

// What the stand-in for the battle saw.
struct BattleCall {
  std::array<int16_t, 7> arguments;
  std::string tankA, tankB, field;
  double at;
};

class MainMenuTest : public testing::Test {
 public:
  static MainMenuTest* current;

  void SetUp() override { Start({}); }
  void TearDown() override {
    pc::SetTheMachine(nullptr);
    machine_.reset();
    menuBattle = nullptr;
    menuHitMap = nullptr;
    glyphBackground = nullptr;
    menuFontStrip = nullptr;
    current = nullptr;
    fs::remove_all(dir_);
  }

  void Start(pc::MachineSettings settings) {
    pc::SetTheMachine(nullptr);
    machine_.reset();
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& ch : name) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    dir_ = fs::temp_directory_path() / ("korvanta-menu-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    {
      static const std::vector<uint8_t> data = MakeDataFile();
      std::ofstream out(dir_ / "korvanta.dat", std::ios::binary);
      out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    settings.directory = dir_.string();
    machine_ = std::make_unique<pc::Machine>(settings);
    host_ = testing_common::ScriptedHost{};
    host_.capSeconds = kTimeCap;
    machine_->SetHost(&host_);
    pc::SetTheMachine(machine_.get());
    config = DefaultConfig();
    config.smoothFades = 0;  // fades are single palette writes: the timing is the menu's own
    idleLimit = 100;
    calls_.clear();
    current = this;
    menuBattle = [](int16_t a, int16_t x1, int16_t y1, int16_t d1, int16_t x2, int16_t y2,
                    int16_t d2) {
      MainMenuTest& t = *current;
      t.calls_.push_back({{a, x1, y1, d1, x2, y2, d2},
                          Name(config.tankProgramA),
                          Name(config.tankProgramB),
                          Name(config.fieldName),
                          t.Now()});
      // A battle reads its field, which sets the current size.
      config.fieldLastIndex = 9;
      if (t.onBattle) t.onBattle();
    };
    InitTimerUnit();
    ResetSoundUnit();
  }

  double Now() { return Seconds(machine_->Now()); }
  void KeyAt(double seconds, uint8_t character, uint8_t scan) {
    host_.At(seconds, [=](pc::Machine& m) { m.PushKeystroke(character, scan); });
  }
  void ClickAt(double seconds, int x, int y) {
    host_.At(seconds, [=](pc::Machine& m) {
      m.SetPointer(x, y);
      m.SetButtons(1);
    });
    host_.At(seconds + 0.1, [](pc::Machine& m) { m.SetButtons(0); });
  }
  void LeaveAt(double seconds) { KeyAt(seconds, 0, 68); }
  // Runs the menu; false when it was cut off.
  bool RunMenu() {
    try {
      RunMainMenu();
      return true;
    } catch (const testing_common::EmulatedTimeCap&) {
      return false;
    }
  }
  // The menu's own data, as RunMainMenu holds it, for calling its parts alone.
  void LoadMenuData() {
    static const std::vector<uint8_t> data = MakeDataFile();
    picture_.assign(data.begin() + SlotPosition(kMenuSlot),
                    data.begin() + SlotPosition(kMenuSlot) + 64000);
    map_.assign(data.begin() + SlotPosition(kMenuMapSlot),
                data.begin() + SlotPosition(kMenuMapSlot) + 64000);
    strip_.assign(data.begin() + SlotPosition(kMenuFontSlot),
                  data.begin() + SlotPosition(kMenuFontSlot) + kMenuFontStripSize);
    std::copy(picture_.begin(), picture_.end(), machine_->Vram());
    glyphBackground = picture_.data();
    menuFontStrip = strip_.data();
    menuHitMap = map_.data();
  }
  uint8_t Pixel(int x, int y) { return machine_->Vram()[y * 320 + x]; }
  // The menu-font text at x, y as the fixture's font shows it: every glyph's second pixel
  // has its code, its first the picture's colour.
  void ExpectText(int x, int y, const std::string& text) {
    for (size_t k = 0; k < text.size(); ++k) {
      SCOPED_TRACE("glyph " + std::to_string(k) + " of " + text);
      EXPECT_EQ(Pixel(x + 6 * int(k), y), kMenuColour);
      EXPECT_EQ(Pixel(x + 6 * int(k) + 1, y), uint8_t(text[k]));
      EXPECT_EQ(Pixel(x + 6 * int(k) + 5, y + 13), uint8_t(text[k]));
    }
  }

  fs::path dir_;
  std::unique_ptr<pc::Machine> machine_;
  testing_common::ScriptedHost host_;
  std::vector<BattleCall> calls_;
  std::function<void()> onBattle;
  std::vector<uint8_t> picture_, map_, strip_;
};
MainMenuTest* MainMenuTest::current = nullptr;

TEST_F(MainMenuTest, IdleTimeOutComesAfterAllButOneOfItsCycles) {
  struct Case {
    uint8_t limit;
    double seconds;  // (limit - 1) x 2.4
  };
  for (const Case& c : {Case{3, 4.8}, Case{10, 21.6}, Case{100, 237.6}}) {
    SCOPED_TRACE(int(c.limit));
    LoadMenuData();
    idleLimit = c.limit;
    const double start = Now();
    EXPECT_EQ(MenuInput(), kMenuIdleCommand);
    // The count starts at once, on the tick that was running at the call, and the last
    // count is taken when the tick comes round to it again, one tick before the return.
    // The tick is the timer's nearest to 50 Hz, within 0.01 %.
    EXPECT_GE(Now() - start, c.seconds * 0.9999 - 0.001);
    EXPECT_LE(Now() - start, c.seconds * 1.0001 + 0.021);
  }
}

TEST_F(MainMenuTest, MenuInputGivesTheScanCodeOrTheItemUnderAClick) {
  struct Case {
    const char* what;
    std::function<void(MainMenuTest&, double)> input;
    uint8_t result;
  };
  const Case cases[] = {
      {"F6", [](MainMenuTest& t, double at) { t.KeyAt(at, 0, 64); }, 64},
      {"F10", [](MainMenuTest& t, double at) { t.KeyAt(at, 0, 68); }, 68},
      {"letter", [](MainMenuTest& t, double at) { t.KeyAt(at, 'a', 0x1E); }, 0},
      {"Enter", [](MainMenuTest& t, double at) { t.KeyAt(at, 13, 0x1C); }, 0},
      {"Escape", [](MainMenuTest& t, double at) { t.KeyAt(at, 27, 0x01); }, 0},
      {"click on item 3", [](MainMenuTest& t, double at) { t.ClickAt(at, 50, BandY(3)); }, 61},
      {"click on a map 8", [](MainMenuTest& t, double at) { t.ClickAt(at, 50, BandY(8)); }, 68},
      {"click on a map 10", [](MainMenuTest& t, double at) { t.ClickAt(at, 0, BandY(10)); }, 66},
      {"click on a map 11", [](MainMenuTest& t, double at) { t.ClickAt(at, 50, BandY(11)); }, 58},
      {"click beside the items",
       [](MainMenuTest& t, double at) { t.ClickAt(at, kBandRight + 1, BandY(1)); }, 58},
  };
  LoadMenuData();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.input(*this, Now() + 1);
    EXPECT_EQ(MenuInput(), c.result);
    machine_->SetButtons(0);
    host_.At(Now() + 0.2, [](pc::Machine&) {});
    while (mouseState.mouseButtons) machine_->Idle();
  }
}

TEST_F(MainMenuTest, LabelLineIsRightAlignedAndFilledOnTheLeft) {
  LoadMenuData();
  config.editorProgram = MakeName("ABC");
  config.tankProgramA = MakeName("TANK1");
  config.fieldName = MakeName("");
  struct Case {
    uint8_t item;
    std::string label;  // the filler "d" goes in front, up to 30 codes
  };
  const Case cases[] = {
      {0, ""},
      {6, "POJEDYNEK"},
      {1, "EDYTORdPROGRAM`Wd;ABC<"},
      {2, "PIERWSZYdCZO^Gd;TANK1<"},
      {4, "EDYTORdPOLAdWALKId;<"},
      {9, "DANEdTECHNICZNEdCZO^G`W"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.item));
    ShowItemLabel(c.item);
    const int x = 120;
    ExpectText(x, 15, std::string(30 - c.label.size(), 'd') + c.label);
    EXPECT_EQ(Pixel(x - 1, 16), kMenuColour);  // nothing left of the line
    EXPECT_EQ(Pixel(300, 16), kMenuColour);
  }
  // Items 1..4 carry their names; the others and anything outside 1..10 do not.
  EXPECT_EQ(ItemLabel(3), "DRUGIdCZO^Gd;<");
  EXPECT_EQ(ItemLabel(10), "POWR`TdDOdDOSU");
  EXPECT_EQ(ItemLabel(11), "");
}

TEST_F(MainMenuTest, PointerOverAnItemShowsItsLabel) {
  onBattle = nullptr;
  host_.At(1, [](pc::Machine& m) { m.SetPointer(10, BandY(6)); });
  host_.At(2, [this](pc::Machine&) {
    EXPECT_EQ(shownItem, 6);
    ExpectText(300 - 6 * 30, 15, std::string(21, 'd') + "POJEDYNEK");
  });
  host_.At(3, [](pc::Machine& m) { m.SetPointer(10, BandY(10)); });  // map value 10: item 8
  host_.At(4, [this](pc::Machine&) {
    EXPECT_EQ(shownItem, 8);
    ExpectText(300 - 6 * 30, 15, "ddddddddddddEDYTORdSCENARIUSZY");
  });
  LeaveAt(5);
  ASSERT_TRUE(RunMenu());
}

TEST_F(MainMenuTest, UntouchedMenuAlternatesTheDemosAndGivesTheNamesBack) {
  idleLimit = 3;
  config.tankProgramA = MakeName("MINE1");
  config.tankProgramB = MakeName("YOURS");
  config.fieldName = MakeName("ARENA");
  config.fieldLastIndex = 19;
  onBattle = [this] {
    if (calls_.size() == 2) LeaveAt(Now() + 1);
  };
  ASSERT_TRUE(RunMenu());

  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].arguments, (std::array<int16_t, 7>{2, 9, 2, 3, 1, 8, 0}));
  EXPECT_EQ(calls_[0].tankA, "DEMOFOE");
  EXPECT_EQ(calls_[0].tankB, "DEMO");
  EXPECT_EQ(calls_[0].field, "DEMO");
  EXPECT_EQ(calls_[1].arguments, (std::array<int16_t, 7>{0, 1, 1, 1, 4, 4, 2}));
  EXPECT_EQ(calls_[1].tankA, "DEMO2FOE");
  EXPECT_EQ(calls_[1].tankB, "DEMO2");
  EXPECT_EQ(calls_[1].field, "DEMO2");
  // 4.8 s of idling after the fade-in, which takes up to a frame here.
  EXPECT_NEAR(calls_[0].at, 4.8, 0.05);
  EXPECT_NEAR(calls_[1].at - calls_[0].at, 4.8, 0.05);

  EXPECT_EQ(Name(config.tankProgramA), "MINE1");
  EXPECT_EQ(Name(config.tankProgramB), "YOURS");
  EXPECT_EQ(Name(config.fieldName), "ARENA");
  EXPECT_EQ(config.fieldLastIndex, 19);
}

TEST_F(MainMenuTest, IgnoredKeysAndClicksDoNothingButRestartTheIdleCount) {
  idleLimit = 3;
  // Each comes before the 4.8 s of the time-out are up, so no demo starts.
  KeyAt(3, 'a', 0x1E);
  KeyAt(6, 13, 0x1C);
  KeyAt(9, 27, 0x01);
  ClickAt(12, 50, BandY(11));
  ClickAt(15, 200, 150);
  KeyAt(18, 0, 87);  // F11: no item has it
  LeaveAt(21);
  ASSERT_TRUE(RunMenu());
  EXPECT_TRUE(calls_.empty());
  EXPECT_NEAR(Now(), 21, 0.1);
  // The menu left the screen black and its memory released.
  EXPECT_EQ(menuHitMap, nullptr);
  EXPECT_EQ(machine_->Vram()[32000], 0);
}

TEST_F(MainMenuTest, TankItemsChooseCompiledProgramsAndEscapeClearsThem) {
  for (const char* f : {"ALPHA.COD", "BETA.COD", "GAMMA.PRG"}) std::ofstream(dir_ / f) << "";
  config.tankProgramB = MakeName("OLD");
  KeyAt(1, 0, 60);  // F2: the chooser for the first tank
  KeyAt(3, 'b', 0x30);
  KeyAt(3.5, 13, 0x1C);
  KeyAt(5, 0, 61);  // F3: the second tank; Esc leaves it without a program
  KeyAt(7, 27, 0x01);
  KeyAt(9, 0, 59);  // F1: the editor, left at once
  KeyAt(11, 27, 0x01);
  LeaveAt(13);
  ASSERT_TRUE(RunMenu());
  EXPECT_EQ(Name(config.tankProgramA), "BETA");
  EXPECT_EQ(Name(config.tankProgramB), "");
  EXPECT_EQ(Name(config.editorProgram), "NONAME");
  EXPECT_EQ(ItemLabel(2), "PIERWSZYdCZO^Gd;BETA<");
}

TEST_F(MainMenuTest, TheEditorKeepsTheMenuMusicOnlyWhenMusicInEditorsIsOn) {
  FillMusicTable();
  const MusicGroup& menu = musicState.musicTable[2];
  for (const bool inEditors : {true, false}) {
    SCOPED_TRACE(inEditors ? "music in editors" : "no music in editors");
    config.musicInEditors = inEditors;
    musicState.musicTable[2].next = 1;
    PlayMusicGroup(3);
    const double t = Now();
    KeyAt(t + 1, 0, 59);  // F1: the editor
    bool playingInEditor = false;
    host_.At(t + 2.5, [&](pc::Machine&) { playingInEditor = musicState.musicPlaying; });
    KeyAt(t + 3, 27, 0x01);
    LeaveAt(t + 5);
    ASSERT_TRUE(RunMenu());
    EXPECT_EQ(playingInEditor, inEditors);
    // Stopped for the editor, the menu takes its next piece afterwards.
    EXPECT_EQ(musicState.musicPosition, menu.pieces[inEditors ? 0 : 1].position);
  }
}

TEST_F(MainMenuTest, DuelItemStartsTheBattleWithEveryValueOpen) {
  config.tankProgramA = MakeName("ALPHA");
  config.tankProgramB = MakeName("BETA");
  config.fieldName = MakeName("HILLS");
  ClickAt(1, 50, BandY(6));
  onBattle = [this] { LeaveAt(Now() + 1); };
  ASSERT_TRUE(RunMenu());
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].arguments, (std::array<int16_t, 7>{-1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(calls_[0].tankA, "ALPHA");
  EXPECT_EQ(calls_[0].tankB, "BETA");
  EXPECT_EQ(calls_[0].field, "HILLS");
}

TEST_F(MainMenuTest, FieldEditorItemEditsTheFieldTheNextDuelIsFoughtOn) {
  config.fieldName = MakeName("");
  ClickAt(1, 50, BandY(4));
  // The click that chose the item is no placement in the editor: it leaves at once on Esc.
  host_.At(4, [this](pc::Machine&) {
    EXPECT_NE(Pixel(160, 100), kMenuColour);
    EXPECT_FALSE(fieldEditor.modified);
  });
  KeyAt(5, 27, 0x01);
  host_.At(8, [this](pc::Machine&) { EXPECT_EQ(Pixel(160, 100), kMenuColour); });
  KeyAt(9, 0, 64);
  onBattle = [this] { LeaveAt(Now() + 1); };
  ASSERT_TRUE(RunMenu());
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].field, "NONAME");
}

TEST_F(MainMenuTest, TankDataItemShowsItsPictureAndComesBack) {
  KeyAt(1, 0, 67);
  host_.At(4, [this](pc::Machine&) { EXPECT_EQ(Pixel(160, 100), kTankDataColour); });
  KeyAt(5, ' ', 0x39);  // ends the picture
  host_.At(8, [this](pc::Machine&) { EXPECT_EQ(Pixel(160, 100), kMenuColour); });
  LeaveAt(9);
  ASSERT_TRUE(RunMenu());
  EXPECT_TRUE(calls_.empty());
}

TEST_F(MainMenuTest, MenuMusicStopsForTheDuelAndTankDataAndComesBackInTurn) {
  FillMusicTable();
  const MusicGroup& menu = musicState.musicTable[2];
  const MusicGroup& tankData = musicState.musicTable[4];
  PlayMusicGroup(3);  // as the start-up does
  KeyAt(1, 0, 64);
  onBattle = [this] {
    EXPECT_FALSE(musicState.musicPlaying) << "the menu's music plays on into the battle";
    KeyAt(Now() + 1, 0, 67);
  };
  std::vector<uint32_t> playing;
  host_.At(3, [&](pc::Machine&) { playing.push_back(musicState.musicPosition); });  // tank data
  KeyAt(4, ' ', 0x39);
  host_.At(7, [&](pc::Machine&) { playing.push_back(musicState.musicPosition); });  // menu again
  LeaveAt(8);
  ASSERT_TRUE(RunMenu());
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(playing, (std::vector<uint32_t>{tankData.pieces[0].position, menu.pieces[2].position}));
  EXPECT_FALSE(musicState.musicPlaying);
}

TEST_F(MainMenuTest, SettingsItemOpensTheSettingsWhileTheMenuMusicPlaysOn) {
  FillMusicTable();
  PlayMusicGroup(3);
  const uint32_t piece = musicState.musicPosition;
  const uint8_t effects = config.effectsEnabled;
  KeyAt(1, 0, 65);
  bool settingsShown = false, musicOn = false;
  host_.At(3, [&](pc::Machine&) {
    settingsShown = Pixel(160, 100) != kMenuColour;
    musicOn =
        musicState.musicPlaying && !musicState.musicFading && musicState.musicPosition == piece;
  });
  KeyAt(3.5, 0, 59);  // F1 on the settings' first page
  KeyAt(4, 13, 0x1C);
  host_.At(6, [this](pc::Machine&) { EXPECT_EQ(Pixel(160, 100), kMenuColour); });
  LeaveAt(7);
  ASSERT_TRUE(RunMenu());
  EXPECT_TRUE(settingsShown);
  EXPECT_TRUE(musicOn);
  EXPECT_NE(config.effectsEnabled, effects);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(MainMenuTest, LeavingItemAndWindowCloseEndTheMenu) {
  struct Case {
    const char* what;
    std::function<void(MainMenuTest&)> input;
  };
  const Case cases[] = {
      {"F10", [](MainMenuTest& t) { t.LeaveAt(2); }},
      {"click on item 10 (map value 8)", [](MainMenuTest& t) { t.ClickAt(2, 50, BandY(8)); }},
      {"window close",
       [](MainMenuTest& t) { t.host_.At(2, [](pc::Machine& m) { m.RequestClose(); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.input(*this);
    ASSERT_TRUE(RunMenu());
    EXPECT_NEAR(Now(), 2, 0.2);
    EXPECT_TRUE(calls_.empty());
    // Nothing is left waiting for the next screen.
    EXPECT_EQ(machine_->Peek16(0x40, pc::kKbdHead), machine_->Peek16(0x40, pc::kKbdTail));
  }
}

TEST_F(MainMenuTest, WithoutAMouseTheKeyListIsShown) {
  pc::MachineSettings settings;
  settings.mouse = false;
  Start(settings);
  ASSERT_FALSE(mouseState.mousePresent);
  host_.At(1, [this](pc::Machine&) {
    for (int i = 1; i <= 10; ++i) {
      SCOPED_TRACE(i);
      const int y = 14 * i + 20;
      ExpectText(116, y, "F" + std::to_string(i));
      const std::string label = ItemLabel(i);
      ExpectText(300 - 6 * int(label.size()), y, label);
    }
  });
  LeaveAt(2);
  ASSERT_TRUE(RunMenu());
}

}  // namespace

TEST_F(MainMenuTest, ScenarioItemFightsWithItsStartValuesAndGivesTheNamesBack) {
  config.tankProgramA = MakeName("MINE1");
  config.tankProgramB = MakeName("YOURS");
  config.fieldName = MakeName("ARENA");
  std::ofstream(dir_ / "DUEL.SCN", std::ios::binary)
      << "FOE\r\nPLAIN\r\nA page\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nx:3 y:4 d:1 X:6 Y:5 D:3 "
         "a:20\r\n";
  // A name that could be no file of the folder reaches the battle as no name at all.
  std::ofstream(dir_ / "ODD.SCN", std::ios::binary) << "../FOE\r\nfield\r\nx:12 X: 5\r\n";
  KeyAt(1, 0, 63);       // F5
  KeyAt(4, 13, 0x1C);    // the chooser: DUEL
  KeyAt(7, 13, 0x1C);    // the description page
  KeyAt(10, 't', 0x14);  // fight with the own program
  onBattle = [this] {
    if (calls_.size() == 1) {
      KeyAt(Now() + 1, 0, 63);
      KeyAt(Now() + 4, 0, 80);  // Down: ODD
      KeyAt(Now() + 4.5, 13, 0x1C);
      KeyAt(Now() + 7, 13, 0x1C);
      KeyAt(Now() + 10, 13, 0x1C);
    } else {
      LeaveAt(Now() + 1);
    }
  };
  ASSERT_TRUE(RunMenu());
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].arguments, (std::array<int16_t, 7>{20, 3, 4, 1, 6, 5, 3}));
  EXPECT_EQ(calls_[0].tankA, "MINE1");
  EXPECT_EQ(calls_[0].tankB, "FOE");
  EXPECT_EQ(calls_[0].field, "PLAIN");
  EXPECT_EQ(calls_[1].arguments, (std::array<int16_t, 7>{255, 255, 255, 255, 255, 255, 255}));
  EXPECT_EQ(calls_[1].tankB, "");
  EXPECT_EQ(calls_[1].field, "");
  EXPECT_EQ(Name(config.tankProgramA), "MINE1");
  EXPECT_EQ(Name(config.tankProgramB), "YOURS");
  EXPECT_EQ(Name(config.fieldName), "ARENA");
}

TEST_F(MainMenuTest, ScenarioLeftOnItsPageOrInTheChooserFightsNothing) {
  config.tankProgramB = MakeName("YOURS");
  std::ofstream(dir_ / "DUEL.SCN", std::ios::binary) << "FOE\r\nPLAIN\r\nA page\r\n";
  KeyAt(1, 0, 63);
  KeyAt(4, 27, 0x01);  // Esc in the chooser
  KeyAt(7, 0, 63);
  KeyAt(10, 13, 0x1C);
  KeyAt(13, 27, 0x01);  // Esc on the description page
  LeaveAt(17);
  ASSERT_TRUE(RunMenu());
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Name(config.tankProgramB), "YOURS");
}

TEST_F(MainMenuTest, ScenarioEditorWritesANewScenarioOnlyUnderAName) {
  auto press = [this](double at, int buttons) {
    host_.At(at, [=](pc::Machine& m) { m.SetButtons(uint16_t(buttons)); });
    host_.At(at + 0.1, [](pc::Machine& m) { m.SetButtons(0); });
  };
  KeyAt(1, 0, 66);       // F8
  KeyAt(3.5, 27, 0x01);  // Esc in the chooser: back to the menu, nothing else
  KeyAt(6, 0, 66);
  KeyAt(8.5, 0, 59);  // F1: a new scenario
  press(11, 1);       // a left click does nothing on the page
  KeyAt(12, 'a', 0x1E);
  press(13, 2);         // the right button ends the page, as Esc does
  KeyAt(16, 13, 0x1C);  // no program
  KeyAt(19, 13, 0x1C);  // no field
  KeyAt(22, 'n', 0x31);
  KeyAt(22.3, 'e', 0x12);
  KeyAt(22.6, 'w', 0x11);
  KeyAt(22.9, '1', 0x02);
  KeyAt(23.2, 13, 0x1C);
  // Opened again and left with an emptied name: the file stays as it was.
  KeyAt(27, 0, 66);
  KeyAt(29.5, 13, 0x1C);
  KeyAt(32, 'z', 0x2C);
  KeyAt(33, 27, 0x01);
  KeyAt(36, 13, 0x1C);
  KeyAt(39, 13, 0x1C);
  KeyAt(42, 27, 0x01);
  LeaveAt(46);
  ASSERT_TRUE(RunMenu());
  std::ifstream in(dir_ / "NEW1.scn", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::string expected = "\r\n\r\na\r\n";
  for (int i = 0; i < 10; ++i) expected += "\r\n";
  EXPECT_EQ(bytes, expected);
  size_t files = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir_)) {
    files += f.path().extension() == ".SCN" || f.path().extension() == ".scn";
  }
  EXPECT_EQ(files, 1u);
}
