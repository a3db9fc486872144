// The whole game frame on a headless machine: from the start-up checks to the notice left
// on the text screen, with the configuration written on the way out.
#include "shell/game.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "settings/config.h"
#include "shell/startup.h"
#include "sys/music.h"
#include "sys/sound.h"
#include "sys/timer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// The data file ends with the last sample record.
constexpr uintmax_t kFullDataFileSize = 1638823;

// Jumps to the next event, as the headless host does, and runs a test action once the
// emulated time has come. A key can be pressed once a second, so that it reaches whichever
// screen waits for it (the title takes the first); a run that never ends is cut off.
class StepHost : public pc::Host {
 public:
  void Idle(pc::Machine& m) override {
    m.AdvanceTo(m.NextEventTime());
    if (action && m.Now() >= actionTime) {
      auto a = std::move(action);
      action = nullptr;
      a(m);
    }
    if (keyScan && m.Now() >= nextKey) {
      m.PushKeystroke(keyChar, keyScan);
      nextKey = m.Now() + pc::kPitHz;
    }
    if (watch) watch(m);
    if (m.Now() > 3600ull * pc::kPitHz) throw pc::ProgramHalt{99};
  }
  std::function<void(pc::Machine&)> watch;
  uint64_t actionTime = 0;
  std::function<void(pc::Machine&)> action;
  uint8_t keyChar = 0, keyScan = 0;
  uint64_t nextKey = 0;
};

class GameTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("korvanta-game-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A blank data file of the full size: the start-up reads the cursor image and the effects
    // from it, the credits their font and picture.
    std::ofstream(dir_ / "KORVANTA.DAT").close();
    fs::resize_file(dir_ / "KORVANTA.DAT", kFullDataFileSize);
    settings_ = pc::MachineSettings{};
    settings_.directory = dir_.string();
  }
  void TearDown() override {
    pc::SetTheMachine(nullptr);
    machine_.reset();
    fs::remove_all(dir_);
  }
  pc::Machine& Start() {
    machine_ = std::make_unique<pc::Machine>(settings_);
    machine_->SetHost(&host_);
    pc::SetTheMachine(machine_.get());
    return *machine_;
  }
  void PressEverySecond(uint8_t character, uint8_t scan) {
    host_.keyChar = character;
    host_.keyScan = scan;
  }
  // Presses one key at `first` seconds and another at `second`.
  void PressLater(double first, uint8_t char1, uint8_t scan1, double second, uint8_t char2,
                  uint8_t scan2) {
    host_.actionTime = uint64_t(first * pc::kPitHz);
    host_.action = [=, this](pc::Machine& m) {
      m.PushKeystroke(char1, scan1);
      host_.actionTime = uint64_t(second * pc::kPitHz);
      host_.action = [=](pc::Machine& mm) { mm.PushKeystroke(char2, scan2); };
    };
  }
  // Runs the game; returns its exit status (0 when RunGame returns).
  int Run(const std::vector<std::string>& arguments = {}) {
    try {
      RunGame(arguments);
      return 0;
    } catch (const pc::ProgramHalt& halt) {
      return halt.code;
    }
  }
  Bytes ConfigFile() {
    std::ifstream in(dir_ / "korvanta.cfg", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static Bytes AsBytes(const ConfigRecord& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return Bytes(p, p + sizeof r);
  }

  fs::path dir_;
  pc::MachineSettings settings_;
  StepHost host_;
  std::unique_ptr<pc::Machine> machine_;
};

TEST_F(GameTest, LeavingTheMenuEndsNormallyWithConfigurationAndNotice) {
  pc::Machine& m = Start();
  // Esc during the credits skips the story; F10 once the menu is up leaves the game.
  PressLater(6, 0x1B, 0x01, 10, 0, 0x44);
  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(ConfigFile(), AsBytes(DefaultConfig()));
  EXPECT_EQ(ConfigFile().size(), 52u);
  EXPECT_EQ(m.VideoMode(), 3);
  const std::vector<std::string> lines = m.TextScreenLines();
  ASSERT_GE(lines.size(), 14u);
  EXPECT_GT(lines[0].size(), 10u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[5], "  Malo nawet istotne jest to, iz bedziesz wowczas w zgodzie z prawem,");
  EXPECT_EQ(lines[13], "                                                    Dziekujemy.");
  // The key was taken, the timer and its vector are the BIOS's again.
  EXPECT_EQ(m.Peek16(0x40, pc::kKbdHead), m.Peek16(0x40, pc::kKbdTail));
  EXPECT_EQ(m.GetVector(0x1C), nullptr);
}

TEST_F(GameTest, MenuWaitsOnTheClockUntilF10ComesAfterTheTitle) {
  pc::Machine& m = Start();
  PressLater(6, 0x1B, 0x01, 20, 0, 0x44);  // Esc in the credits, F10 in the menu
  EXPECT_EQ(Run(), 0);
  EXPECT_GE(m.Now(), 20 * uint64_t(pc::kPitHz));
  EXPECT_EQ(ConfigFile().size(), 52u);
}

TEST_F(GameTest, WindowCloseLeavesTheMenu) {
  pc::Machine& m = Start();
  host_.actionTime = uint64_t(pc::kPitHz);
  host_.action = [](pc::Machine& mm) { mm.RequestClose(); };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ConfigFile().size(), 52u);
  EXPECT_EQ(m.VideoMode(), 3);
}

TEST_F(GameTest, SecondCloseWhileWaitingEndsAtOnceButSavesTheConfiguration) {
  pc::Machine& m = Start();
  host_.actionTime = uint64_t(pc::kPitHz);
  host_.action = [](pc::Machine& mm) {
    config.duelCount = 9;  // as a settings screen would have changed it
    mm.RequestClose();
    mm.RequestClose();
    mm.Idle();  // the game's next wait
  };
  EXPECT_EQ(Run(), 0);
  const Bytes file = ConfigFile();
  ASSERT_EQ(file.size(), 52u);
  EXPECT_EQ(file[43], 9);
  // Ended at once: no way out through the exit notice.
  EXPECT_EQ(m.VideoMode(), 0x13);
}

TEST_F(GameTest, ExistingConfigurationAndArgumentsAreTaken) {
  ConfigRecord stored = DefaultConfig();
  stored.musicVolume = 35;
  stored.tankProgramA = {4, {'T', 'A', 'N', 'K', 0, 0, 0, 0}};
  {
    std::ofstream out(dir_ / "korvanta.cfg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(&stored), sizeof stored);
  }
  Start();
  PressEverySecond(0, 0x44);
  EXPECT_EQ(Run({"20", "3", "10", "60"}), 0);
  EXPECT_EQ(ConfigFile(), AsBytes(stored));
  EXPECT_EQ(idleLimit, 20);
  EXPECT_EQ(musicState.fmIndexDelay, 3);
  EXPECT_EQ(musicState.fmDataDelay, 10);
  EXPECT_EQ(timerState.sampleDivisorBase, 60);
  // The music player took its share of the settings.
  EXPECT_EQ(musicState.musicWorkVolume, 35);
  EXPECT_EQ(musicState.musicEnabledSwitch, &config.musicEnabled);
  EXPECT_EQ(musicState.musicTable[6].count, 5);
}

TEST_F(GameTest, ClosingSamplePlaysUnderTheNoticeOnlyWithASoundDevice) {
  struct Case {
    const char* what;
    uint8_t device;
    bool keyDuringSample;
    double minSeconds, maxSeconds;  // from the notice to the end
  };
  const Case cases[] = {
      {"no sound device", kSoundNone, false, 0, 0.01},
      {"Covox: two turns of the tick", kSoundCovox, false, 4.5, 4.8},
      {"Covox, a key cuts it off", kSoundCovox, true, 0.9, 1.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ConfigRecord stored = DefaultConfig();
    stored.soundDevice = c.device;
    stored.soundPort = 0x378;
    std::ofstream(dir_ / "korvanta.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(&stored), sizeof stored);
    pc::Machine& m = Start();
    PressLater(6, 0x1B, 0x01, 10, 0, 0x44);  // Esc in the credits, F10 in the menu
    // Watches for the notice, and for the sample playing while it is shown.
    uint64_t noticeAt = 0;
    bool playedUnderNotice = false, keySent = false;
    host_.watch = [&](pc::Machine& mm) {
      if (mm.VideoMode() != 3) return;
      if (noticeAt == 0) noticeAt = mm.Now();
      if (soundState.samplePlaying && mm.TextScreenLines().size() >= 14) playedUnderNotice = true;
      if (c.keyDuringSample && !keySent && mm.Now() >= noticeAt + pc::kPitHz) {
        keySent = true;
        mm.PushKeystroke(' ', 0x39);
      }
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m.VideoMode(), 3);
    // Without a sample nothing waits after the notice: the game ends at that instant.
    if (noticeAt == 0) noticeAt = m.Now();
    const double seconds = double(m.Now() - noticeAt) / pc::kPitHz;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    EXPECT_EQ(playedUnderNotice, c.device != kSoundNone);
    EXPECT_FALSE(timerState.sampleMode);
    EXPECT_EQ(m.GetVector(0x1C), nullptr) << "the timer restored after it";
  }
}

TEST_F(GameTest, FatalEndsBeforeTheMenu) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir, pc::MachineSettings& settings)> prepare;
    int status;
    std::string topRow;  // of the text screen at the end
  };
  const Case cases[] = {
      {"too little memory", [](const fs::path&, pc::MachineSettings& s) { s.freeMemory = 349999; },
       8, ""},
      {"no VGA", [](const fs::path&, pc::MachineSettings& s) { s.vga = false; }, 3,
       " Bez VGA ani rusz."},
      {"short configuration file",
       [](const fs::path& dir, pc::MachineSettings&) {
         std::ofstream(dir / "korvanta.cfg") << std::string(40, 'x');
       },
       6, " Blad przy otwarciu/odczycie/zapisie/zamknieciu pliku uzytkownika."},
      {"no data file",
       [](const fs::path& dir, pc::MachineSettings&) { fs::remove(dir / "KORVANTA.DAT"); }, 7, ""},
      // The effects bank is loaded at start-up, so a file cut short stops the game there.
      {"data file ending inside the last sample record",
       [](const fs::path& dir, pc::MachineSettings&) {
         fs::resize_file(dir / "KORVANTA.DAT", kFullDataFileSize - 1);
       },
       2, " Blad odczytu z pliku danych KORVANTA.DAT."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.prepare(dir_, settings_);
    pc::Machine& m = Start();
    m.PushKeystroke(27, 0x01);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run(), c.status);
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.status == 8) {
      EXPECT_EQ(out, "Potrzebujesz o 1 bajtow wolnej pamieci wiecej.\n");
    } else if (c.status == 7) {
      EXPECT_EQ(out, "Nieudana operacja odczytu pliku.\n");
    } else {
      EXPECT_EQ(out, "");
    }
    EXPECT_NE(m.VideoMode(), 0x13);
    const std::vector<std::string> lines = m.TextScreenLines();
    EXPECT_EQ(lines.empty() ? "" : lines[0], c.topRow);
    // The menu was never reached: the key still waits, nothing was saved.
    EXPECT_NE(m.Peek16(0x40, pc::kKbdHead), m.Peek16(0x40, pc::kKbdTail));
    if (c.status == 6) {
      EXPECT_EQ(ConfigFile().size(), 40u);
    } else {
      EXPECT_FALSE(fs::exists(dir_ / "korvanta.cfg"));
    }
  }
}

}  // namespace
