// The setup program on a headless machine: the card scan over the possible ports, the four
// options and which of them can be taken, the menu keys, and what reaches korvanta.cfg.
#include "setup/setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "settings/config.h"
#include "tests/common/scripted_host.h"

namespace {

namespace fs = std::filesystem;

// Drives the setup program from the card scan to the saved file on a machine built anew for each
// case. A test first adjusts settings and the host's script, then Start builds the machine from
// them, or Run does so and also scripts the keys and calls RunSetup. The outcome is read from the
// return status, the file in the scratch folder, the captured output or a copy of video memory.
// Cases in a loop share settings, host and folder, so each one must reset what the case before it
// left behind.
constexpr uint8_t kEnter = 13, kEsc = 27;
constexpr uint8_t kUp = 72, kDown = 80;

struct Key {
  uint8_t character, scan;
};
// Arrow keys come as character 0 and are told apart by their scan codes; Enter and Esc have a
// character as well.
constexpr Key kEnterKey{kEnter, 28}, kEscKey{kEsc, 1}, kUpKey{0, kUp}, kDownKey{0, kDown};

class SetupTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(KORVANTA_BINARY_DIR) / "test-scratch" /
           ("setup-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    settings.directory = dir_.string();
    // The game's own data file, for the interface sheet and its palette.
    settings.readOnlyDirs = {KORVANTA_BINARY_DIR};
  }
  void TearDown() override {
    pc::SetTheMachine(nullptr);
    machine_.reset();
    fs::remove_all(dir_);
  }

  // Settings have to be changed before this call, since it builds the machine from them; a second
  // call replaces the machine and leaves the folder's files in place.
  pc::Machine& Start() {
    machine_ = std::make_unique<pc::Machine>(settings);
    machine_->SetHost(&host);
    pc::SetTheMachine(machine_.get());
    // Set on each start because tests put a fresh ScriptedHost in place between cases, which loses
    // the earlier value.
    host.capSeconds = 60;
    return *machine_;
  }
  // Keys one every half second, from a second on: the scan is over by then (a key waiting
  // during the scan would be taken by its frame waits).
  int Run(const std::vector<Key>& keys) {
    Start();
    for (size_t i = 0; i < keys.size(); ++i) {
      const Key k = keys[i];
      // The first key comes at 1.0 s, the third at 2.0 s.
      host.At(1.0 + 0.5 * double(i),
              [k](pc::Machine& machine) { machine.PushKeystroke(k.character, k.scan); });
    }
    // Clears the choice an earlier case left in the global record.
    config = DefaultConfig();
    return RunSetup();
  }

  void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // setup program opens it.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Returns nothing if no file was saved. A file of the wrong length is reported as a failure, and
  // the copy is then limited to the shorter of the two sizes.
  std::optional<ConfigRecord> SavedConfig() {
    std::ifstream in(dir_ / "korvanta.cfg", std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes.size(), sizeof(ConfigRecord));
    ConfigRecord c;
    std::memcpy(&c, bytes.data(), std::min(bytes.size(), sizeof c));
    return c;
  }

  pc::MachineSettings settings;
  // The machine is given this object's address. Tests therefore assign a new value to it, which
  // drops the old script while the address stays the same.
  testing_common::ScriptedHost host;

 private:
  fs::path dir_;
  std::unique_ptr<pc::Machine> machine_;
};

TEST_F(SetupTest, ScanStopsAtTheFirstPortWhereTheCardAnswers) {
  struct Case {
    bool card;
    uint16_t cardPort, scanPort;
    bool offered;
  };
  // 270h is where the scan ends when nothing answers, so a card at that very port looks like no
  // card and is not offered.
  for (const Case& c : {Case{true, 0x220, 0x220, true}, Case{true, 0x1A0, 0x1A0, true},
                        Case{true, 0x240, 0x240, true}, Case{true, 0x260, 0x260, true},
                        Case{true, 0x270, 0x270, false}, Case{false, 0x220, 0x270, false}}) {
    SCOPED_TRACE(testing::Message() << std::hex << "card at " << c.cardPort << " " << c.card);
    settings.soundBlaster = c.card;
    settings.soundBlasterPort = c.cardPort;
    pc::Machine& m = Start();
    const uint64_t before = m.Now();
    const uint16_t port = ScanSoundBlaster();
    EXPECT_EQ(port, c.scanPort);
    EXPECT_EQ(MakeSetupOptions(port)[0].available, c.offered);
    // Each port tried costs the reset's wait for one frame: the card at 220h is found
    // after 1A0h..210h (nine ports) were tried, on the tenth frame.
    const uint64_t frames = (m.Now() - before) * 70 / pc::kPitHz;
    // A card at 1A0h gives 1 and one at 240h gives 0xA0 / 0x10 + 1 = 11; without a usable answer
    // all 14 ports from 1A0h to 270h are tried. The frame count is rounded down and the scan may
    // start in mid-frame, hence the tolerance of one.
    const uint64_t tried = c.card && c.cardPort < 0x270 ? (c.cardPort - 0x1A0) / 0x10 + 1 : 14;
    EXPECT_NEAR(double(frames), double(tried), 1.0);
  }
}

TEST_F(SetupTest, OptionsFollowTheMachine) {
  settings.lpt1 = false;
  Start();
  SetupOptions o = MakeSetupOptions(0x220);
  EXPECT_TRUE(o[0].available);
  EXPECT_FALSE(o[1].available);
  EXPECT_FALSE(o[2].available);  // the machine never has LPT2
  EXPECT_TRUE(o[3].available);
  EXPECT_EQ(o[3].device, kSoundNone);
  EXPECT_EQ(o[3].port, 0x220);

  settings.lpt1 = true;
  Start();
  // 270h stands for a scan that found nothing, which switches off the first option whatever the
  // printer port does.
  o = MakeSetupOptions(0x270);
  EXPECT_FALSE(o[0].available);
  EXPECT_TRUE(o[1].available);
  EXPECT_EQ(o[1].device, kSoundCovox);
  EXPECT_EQ(o[1].port, 0x378);
}

TEST_F(SetupTest, EachChoiceStoresItsDeviceAndPort) {
  struct Case {
    const char* what;
    bool card, lpt1;
    std::vector<Key> keys;
    uint8_t device;
    uint16_t port;
  };
  // The highlight starts on the second of four options, so one Up reaches the card and two Downs
  // reach no sound. An option that can't be taken can still be highlighted, but Enter on it leaves
  // the menu running. Without a card: Up to the first, Enter refused, three Downs to the fourth,
  // Enter taken. That row also shows that no sound stores 220h although the scan ended at 270h.
  const Case cases[] = {
      {"card at 220h", true, true, {kUpKey, kEnterKey}, kSoundBlaster, 0x220},
      {"Covox on LPT1 (the start)", true, true, {kEnterKey}, kSoundCovox, 0x378},
      {"no sound", true, true, {kDownKey, kDownKey, kEnterKey}, kSoundNone, 0x220},
      {"down stops at the last",
       true,
       true,
       {kDownKey, kDownKey, kDownKey, kEnterKey},
       kSoundNone,
       0x220},
      {"up stops at the first", true, true, {kUpKey, kUpKey, kEnterKey}, kSoundBlaster, 0x220},
      {"Esc and other keys do nothing",
       true,
       true,
       {kEscKey, Key{'1', 2}, Key{0, 59}, kEnterKey},
       kSoundCovox,
       0x378},
      {"no card: Enter on it is refused",
       false,
       true,
       {kUpKey, kEnterKey, kDownKey, kDownKey, kDownKey, kEnterKey},
       kSoundNone,
       0x220},
      {"no LPT1: Enter on it is refused, LPT2 neither",
       true,
       false,
       {kEnterKey, kDownKey, kEnterKey, kUpKey, kUpKey, kEnterKey},
       kSoundBlaster,
       0x220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Otherwise SavedConfig could read the file of the case before and hide that nothing was
    // written.
    fs::remove(fs::path(settings.directory) / "korvanta.cfg");
    settings.soundBlaster = c.card;
    settings.lpt1 = c.lpt1;
    // Drops the previous case's keys, which would otherwise be scripted for the new run too.
    host = testing_common::ScriptedHost{};
    EXPECT_EQ(Run(c.keys), kSetupSaved);
    const std::optional<ConfigRecord> saved = SavedConfig();
    // Stops the test here when there is no file, as the lines below dereference the optional.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->soundDevice, c.device);
    const uint16_t port = saved->soundPort;  // a packed field: copied, not referenced
    EXPECT_EQ(port, c.port);
  }
}

TEST_F(SetupTest, OnlyTheDeviceAndPortChange) {
  // Without a file: the game's defaults apart from the choice.
  EXPECT_EQ(Run({kUpKey, kEnterKey}), kSetupSaved);
  ConfigRecord expected = DefaultConfig();
  expected.soundDevice = kSoundBlaster;
  expected.soundPort = 0x220;
  std::optional<ConfigRecord> saved = SavedConfig();
  ASSERT_TRUE(saved);
  EXPECT_EQ(std::memcmp(&*saved, &expected, sizeof expected), 0);

  // With one: every other byte as it was.
  ConfigRecord mine = DefaultConfig();
  SetName(mine.tankProgramA, "SNIPER");
  mine.musicVolume = 7;
  mine.duelCount = 9;
  // Device and port both differ from what the choice below stores, so leaving either one unwritten
  // fails the comparison.
  mine.soundDevice = kSoundBlaster;
  mine.soundPort = 0x240;
  std::vector<uint8_t> bytes(sizeof mine);
  std::memcpy(bytes.data(), &mine, sizeof mine);
  PutFile("korvanta.cfg", bytes);
  host = testing_common::ScriptedHost{};
  EXPECT_EQ(Run({kDownKey, kDownKey, kEnterKey}), kSetupSaved);
  saved = SavedConfig();
  ASSERT_TRUE(saved);
  mine.soundDevice = kSoundNone;
  // Choosing no sound replaces the port too: the file's 240h becomes 220h.
  mine.soundPort = 0x220;
  EXPECT_EQ(std::memcmp(&*saved, &mine, sizeof mine), 0);
}

TEST_F(SetupTest, HighlightStartsOnTheSecondOptionEvenWithoutLpt1) {
  settings.lpt1 = false;
  std::vector<uint8_t> shown;
  // Taken 0.1 s before the first key of Run, so it shows the menu's starting state. The pixels are
  // copied because the screen goes on changing.
  host.At(0.9, [&shown](pc::Machine& m) { shown.assign(m.Vram(), m.Vram() + 64000); });
  EXPECT_EQ(Run({kDownKey, kDownKey, kEnterKey}), kSetupSaved);
  // Guards the indexing below: without the snapshot the vector would be empty.
  ASSERT_EQ(shown.size(), 64000u);
  // Options count from 1 here, not from 0 as in MakeSetupOptions. Each has a band of ten rows:
  // option 1 covers rows 85 to 94, option 4 rows 115 to 124.
  auto bandHas = [&shown](int option, uint8_t colour) {
    for (int y = 75 + 10 * option; y <= 84 + 10 * option; ++y) {
      for (int x = 97; x <= 222; ++x) {
        if (shown[y * 320 + x] == colour) return true;
      }
    }
    return false;
  };
  for (int option = 1; option <= 4; ++option) {
    SCOPED_TRACE(option);
    // Colour 237 has to appear in the highlighted band and nowhere in the other three, and 235 the
    // other way round.
    EXPECT_EQ(bandHas(option, 237), option == 2);
    EXPECT_EQ(bandHas(option, 235), option != 2);
  }
}

TEST_F(SetupTest, FailuresLeaveTheConfigurationAsItWas) {
  const std::vector<uint8_t> shortFile(10, 0x5A);
  struct Case {
    const char* what;
    bool vga, dataFile, shortConfig, failWrite;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"no VGA", false, true, false, false, kSetupNoVga, "Bez VGA ani rusz."},
      {"configuration cut short", true, true, true, false, kSetupFileError,
       "Blad przy odczycie/zapisie pliku."},
      {"no data file", true, false, false, false, kSetupFileError,
       "Blad przy odczycie/zapisie pliku."},
      {"write fails", true, true, false, true, kSetupFileError,
       "Blad przy odczycie/zapisie pliku."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path cfg = fs::path(settings.directory) / "korvanta.cfg";
    // Both the file's content at the start and what must still be there at the end.
    std::vector<uint8_t> before = shortFile;
    if (!c.shortConfig) {
      ConfigRecord old = DefaultConfig();
      // Not the default value, so a file rewritten with the defaults would be noticed.
      old.musicVolume = 3;
      before.resize(sizeof old);
      std::memcpy(before.data(), &old, sizeof old);
    }
    PutFile("korvanta.cfg", before);
    settings.vga = c.vga;
    settings.readOnlyDirs =
        c.dataFile ? std::vector<std::string>{KORVANTA_BINARY_DIR} : std::vector<std::string>{};
    host = testing_common::ScriptedHost{};
    // Run is not used here, because the write failure has to be set on the machine between its
    // start and RunSetup.
    pc::Machine& m = Start();
    if (c.failWrite) m.FailWritesAfter(0);
    testing::internal::CaptureStdout();
    config = DefaultConfig();
    // Takes the option the highlight starts on; the case with the failing write needs this to get
    // as far as saving.
    host.At(1.0, [](pc::Machine& machine) { machine.PushKeystroke(kEnter, 28); });
    const int status = RunSetup();
    // Compares the whole output, so the message must be printed once and with nothing around it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.message) + "\n");
    EXPECT_EQ(status, c.status);
    std::ifstream in(cfg, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), before);
    // Only korvanta.cfg may be in the folder; the data file is read from the build folder and does
    // not count.
    EXPECT_EQ(std::distance(fs::directory_iterator(settings.directory), fs::directory_iterator{}),
              1)
        << "a temporary file was left";
  }
}

}  // namespace
