// The configuration file: defaults, the 52-byte record on disk, and the fatal end on a file
// that cannot be read or written.
#include "settings/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "tests/common/halt_code.h"

namespace {

using testing_common::HaltCode;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The game's defaults as they stand in the file.
const Bytes kDefaultBytes = [] {
  // The tail's 13 bytes go to offsets 39 to 51 and so end exactly with the record; what is not set
  // here stays 0.
  Bytes b(52, 0);
  b[1] = 0x20, b[2] = 0x02;  // port 220h, little-endian
  const uint8_t tail[] = {9, 100, 50, 5, 1, 1, 0, 1, 0, 0, 1, 1, 1};
  std::copy(std::begin(tail), std::end(tail), b.begin() + 39);
  return b;
}();

// Takes the record's whole memory, so comparing the result with 52 expected bytes also checks its
// size.
Bytes AsBytes(const ConfigRecord& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return Bytes(p, p + sizeof record);
}

class ConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    // Test name and process id keep tests that run at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() /
           ("korvanta-config-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    pc::MachineSettings settings;
    settings.directory = dir_.string();
    machine_ = std::make_unique<pc::Machine>(settings);
    pc::SetTheMachine(machine_.get());
    // config is a global that outlives the test. The filler makes a field that LoadConfig fails to
    // set show up as 0xEE.
    std::memset(&config, 0xEE, sizeof config);
  }
  void TearDown() override {
    // The global pointer is cleared before the machine goes, so it never points at a destroyed
    // one.
    pc::SetTheMachine(nullptr);
    machine_.reset();
    fs::remove_all(dir_);
  }
  // Opening truncates, so a second call in the same test replaces the file's content entirely.
  void WriteFile(const Bytes& bytes) {
    std::ofstream out(dir_ / "korvanta.cfg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Gives an empty vector when the file is missing as well as when it is empty.
  Bytes ReadFile() {
    std::ifstream in(dir_ / "korvanta.cfg", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  std::unique_ptr<pc::Machine> machine_;
};

TEST_F(ConfigTest, DefaultRecordHasTheGameDefaultsAtTheirOffsets) {
  EXPECT_EQ(AsBytes(DefaultConfig()), kDefaultBytes);
}

TEST_F(ConfigTest, MissingFileGivesTheDefaultsAndCreatesNothing) {
  LoadConfig();
  EXPECT_EQ(AsBytes(config), kDefaultBytes);
  EXPECT_FALSE(fs::exists(dir_ / "korvanta.cfg"));
}

TEST_F(ConfigTest, SavedDefaultsAreExactlyOneRecord) {
  LoadConfig();
  SaveConfig();
  EXPECT_EQ(ReadFile(), kDefaultBytes);
}

TEST_F(ConfigTest, RecordIsReadAndWrittenByteForByte) {
  // Names with bytes behind their length, including an empty name with leftovers: kept as
  // they are, never tidied.
  Bytes record(52);
  // Gives each of the 52 bytes a different value, so a shifted or swapped byte is noticed.
  for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i * 7 + 3);
  // Name lengths stand 9 bytes apart, each before its 8 characters. They must be set to 8 or less,
  // as the pattern would put 87 at offset 12 and loading would cut it.
  record[3] = 5;
  record[12] = 0;  // tankProgramA empty, its 8 characters still there
  record[21] = 8;
  record[30] = 1;
  // With length 5 the name is ALPHA, and XYZ are the leftovers that have to survive.
  std::memcpy(&record[4], "ALPHAXYZ", 8);
  WriteFile(record);
  LoadConfig();
  EXPECT_EQ(AsBytes(config), record);
  EXPECT_EQ(config.tankProgramA.length, 0);
  EXPECT_EQ(config.editorProgram.length, 5);
  const uint16_t port = config.soundPort;  // a packed field: copied, not referenced
  // The shift binds before the OR: bytes 10 and 17 give 17 * 256 + 10 = 4362.
  EXPECT_EQ(port, record[1] | record[2] << 8);
  SaveConfig();
  EXPECT_EQ(ReadFile(), record);
}

TEST_F(ConfigTest, NameLongerThanItsFieldIsCutToTheField) {
  Bytes record = kDefaultBytes;
  // One over the limit here and the largest possible byte below; tankProgramA keeps its 0 to show
  // that valid lengths are untouched.
  record[3] = 9;
  record[21] = 255;
  WriteFile(record);
  LoadConfig();
  EXPECT_EQ(config.editorProgram.length, 8);
  EXPECT_EQ(config.tankProgramB.length, 8);
  EXPECT_EQ(config.tankProgramA.length, 0);
}

TEST_F(ConfigTest, LongerFileUsesItsFirstRecordAndIsCutOnSave) {
  Bytes longer = kDefaultBytes;
  longer[0] = kSoundBlaster;
  longer[43] = 7;  // duels
  Bytes file = longer;
  // Adds 28 bytes of 0xAB behind the record, none of which may be left after the save.
  file.resize(80, 0xAB);
  WriteFile(file);
  LoadConfig();
  EXPECT_EQ(config.soundDevice, kSoundBlaster);
  EXPECT_EQ(config.duelCount, 7);
  SaveConfig();
  EXPECT_EQ(ReadFile(), longer);
}

TEST_F(ConfigTest, ShortFileEndsTheGameWithTheUserFileMessage) {
  // An empty file counts as too short, unlike a missing one, which gives the defaults; 51 is one
  // byte under the record.
  for (size_t size : {0, 40, 51}) {
    SCOPED_TRACE(size);
    WriteFile(Bytes(size, 1));
    EXPECT_EQ(HaltCode([] { LoadConfig(); }), 6);
    EXPECT_EQ(machine_->TextScreenLines().at(0),
              " Blad przy otwarciu/odczycie/zapisie/zamknieciu pliku uzytkownika.");
    // The short file is left alone.
    EXPECT_EQ(ReadFile().size(), size);
  }
}

TEST_F(ConfigTest, FailedSaveEndsTheGameWithTheUserFileMessage) {
  // A folder of that name cannot be replaced by the record.
  fs::create_directories(dir_ / "korvanta.cfg");
  // Replaces the 0xEE filler with a valid record, so the folder in the way is the one obstacle to
  // the save.
  config = DefaultConfig();
  EXPECT_EQ(HaltCode([] { SaveConfig(); }), 6);
  EXPECT_EQ(machine_->TextScreenLines().at(0),
            " Blad przy otwarciu/odczycie/zapisie/zamknieciu pliku uzytkownika.");
  EXPECT_TRUE(fs::is_directory(dir_ / "korvanta.cfg"));
}

}  // namespace
