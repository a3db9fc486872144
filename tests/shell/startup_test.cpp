// The start-up frame: memory and VGA checks, the command-line tunables, the exit notice.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "sys/music.h"
#include "sys/timer.h"
#include "tests/common/halt_code.h"

namespace {

using testing_common::HaltCode;

// Holds one emulated machine per test and registers it as the global one, because the start-up
// functions under test take no machine argument. A test that needs other settings calls
// MakeMachine again midway.
class StartupTest : public testing::Test {
 protected:
  void MakeMachine(const pc::MachineSettings& settings = {}) {
    // The global pointer is cleared first because the assignment below destroys the previous
    // machine, and the pointer must not outlive it. TearDown keeps the same order.
    pc::SetTheMachine(nullptr);
    machine_ = std::make_unique<pc::Machine>(settings);
    pc::SetTheMachine(machine_.get());
  }
  void SetUp() override { MakeMachine(); }
  void TearDown() override {
    pc::SetTheMachine(nullptr);
    machine_.reset();
  }

  std::unique_ptr<pc::Machine> machine_;
};

TEST_F(StartupTest, TooLittleMemoryPrintsWhatIsMissingAndFails) {
  struct Case {
    uint32_t freeBytes;
    const char* missing;
  };
  // The message gives the shortfall against 350000 bytes: with 100000 free, 250000 are missing.
  for (const Case& c : {Case{349999, "1"}, Case{0, "350000"}, Case{100000, "250000"}}) {
    SCOPED_TRACE(c.freeBytes);
    machine_->SetFreeMemory(c.freeBytes);
    const int before = machine_->VideoMode();
    testing::internal::CaptureStdout();
    // CheckMemory ends the program here, so it runs inside HaltCode, which hands back the exit
    // code for comparison.
    const int code = HaltCode([] { CheckMemory(); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Potrzebujesz o ") + c.missing + " bajtow wolnej pamieci wiecej.\n");
    EXPECT_EQ(code, 8);
    EXPECT_EQ(machine_->VideoMode(), before);
  }
}

TEST_F(StartupTest, EnoughMemoryTurnsCtrlBreakCheckingOff) {
  // Switched on beforehand, so that finding it off afterwards proves CheckMemory did it. 350000 is
  // the smallest amount that passes.
  machine_->DosSetCtrlBreak(true);
  machine_->SetFreeMemory(350000);
  testing::internal::CaptureStdout();
  CheckMemory();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(machine_->DosCtrlBreak());
}

TEST_F(StartupTest, NoVgaEndsWithMessageThree) {
  pc::MachineSettings settings;
  settings.vga = false;
  MakeMachine(settings);
  EXPECT_EQ(HaltCode([] { CheckVga(); }), 3);
  EXPECT_EQ(machine_->TextScreenLines().at(0), " Bez VGA ani rusz.");
  MakeMachine();
  CheckVga();  // returns
}

TEST_F(StartupTest, CommandLineTunables) {
  struct Case {
    std::vector<std::string> arguments;
    int idle, fmIndex, fmData, divisor;
  };
  // Each argument is judged by its position alone, and a rejected one leaves its default while
  // later ones still count: in {"2", "3"} the 2 is below the idle minimum of 3, yet the 3 is taken
  // as the index delay. The accepted ranges are 3 to 250, 1 to 6, 1 to 36 and 50 to 250. 65556
  // would wrap to 20 in 16 bits, a valid idle limit, so the expected 100 shows that it is rejected
  // rather than wrapped. One leading plus sign is accepted.
  const Case cases[] = {
      {{}, 100, 6, 36, 115},
      {{"20", "3", "10", "60"}, 20, 3, 10, 60},
      {{"2", "3"}, 100, 3, 36, 115},
      {{"7x", "5"}, 100, 5, 36, 115},
      {{"300", "2", "7x", "250"}, 100, 2, 36, 250},
      // Every range's ends are taken, the values just beyond them are not.
      {{"3", "1", "1", "50"}, 3, 1, 1, 50},
      {{"250", "6", "36", "250"}, 250, 6, 36, 250},
      {{"251", "7", "37", "49"}, 100, 6, 36, 115},
      {{"0", "0", "0", "251"}, 100, 6, 36, 115},
      // Not whole numbers in 16 bits: ignored.
      {{"", " 20", "4 ", "1e2"}, 100, 6, 36, 115},
      {{"65556", "-3", "+12", "0x50"}, 100, 6, 12, 115},
      {{"+20", "+-3", "--3", "100.0"}, 20, 6, 36, 115},
      // Arguments after the fourth are ignored.
      {{"10", "2", "20", "200", "99", "junk"}, 10, 2, 20, 200},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.arguments) label += "[" + a + "]";
    SCOPED_TRACE(label);
    // These are globals that keep the previous case's values, so the defaults are restored before
    // each parse.
    idleLimit = 100;
    musicState.fmIndexDelay = 6;
    musicState.fmDataDelay = 36;
    timerState.sampleDivisorBase = 115;
    ParseCommandLine(c.arguments);
    EXPECT_EQ(idleLimit, c.idle);
    EXPECT_EQ(musicState.fmIndexDelay, c.fmIndex);
    EXPECT_EQ(musicState.fmDataDelay, c.fmData);
    EXPECT_EQ(timerState.sampleDivisorBase, c.divisor);
  }
}

// The text screen as two 80 x 25 planes.
struct TextPlanes {
  // Both planes are indexed by row, then column.
  std::vector<std::string> chars;
  std::vector<std::string> attributes;
};
TextPlanes ReadText(const pc::Machine& m) {
  TextPlanes t;
  const uint8_t* cells = m.TextCells();
  for (int row = 0; row < 25; ++row) {
    std::string c, a;
    for (int col = 0; col < 80; ++col) {
      // Character and attribute bytes alternate in memory: row 2, column 3 is cell 163, with its
      // character at byte 326 and its attribute at 327.
      c += char(cells[(row * 80 + col) * 2]);
      a += char(cells[(row * 80 + col) * 2 + 1]);
    }
    t.chars.push_back(c);
    t.attributes.push_back(a);
  }
  return t;
}

TEST_F(StartupTest, ExitNoticeWritesOnlyCharactersOfItsRowsFromColumnOne) {
  // Paint the screen so that every byte the notice must not touch shows.
  uint8_t* cells = machine_->Mem(pc::kTextBuffer);
  for (int i = 0; i < 80 * 25; ++i) {
    cells[2 * i] = '.';
    cells[2 * i + 1] = 0x1E;
  }
  ShowExitNotice();
  const TextPlanes t = ReadText(*machine_);

  const std::string dots(80, '.');
  for (int row : {1, 3, 4, 14, 15, 20, 24}) EXPECT_EQ(t.chars[row], dots) << "row " << row;
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(t.attributes[row], std::string(80, '\x1E')) << "row " << row;
    EXPECT_EQ(t.chars[row][0], '.') << "column 0 of row " << row;
  }
  // Expects the text from column 1 on and untouched dots after it, so a row padded with blanks to
  // its full width would fail.
  auto written = [&](int row, const std::string& text) {
    EXPECT_EQ(t.chars[row].substr(1, text.size()), text) << "row " << row;
    EXPECT_EQ(t.chars[row].substr(1 + text.size()), dots.substr(1 + text.size())) << "row " << row;
  };
  written(2, " ");
  written(5, " Malo nawet istotne jest to, iz bedziesz wowczas w zgodzie z prawem,");
  written(6, "ale dostaniesz kupe drobiazgow - od instrukcji po ladne pudelko,");
  written(7, "ktorymi bedziesz sie mogl pochwalic.");
  written(8, " Jednak ponad wszystko dasz zarobic ludziom, ktorzy te gre napisali i");
  written(9, "wydali, a wiec umozliwisz im dalsza egzystencje (na czczo sie umiera),");
  written(10, "przekonasz, ze warto robic gry miast pluskiewek (warto = oplaca),");
  written(11, "umozliwisz robienie dalszych gier (sprzet uzywany przy produkcji gry");
  written(12, "kosztuje jakby wiecej niz podobny do grania).");
  written(13, "                                                   Dziekujemy.");
  // The title line is ours: plain printable ASCII that fits the row.
  const std::string title = t.chars[0].substr(1, t.chars[0].find_last_not_of('.'));
  EXPECT_GT(title.size(), 10u);
  for (char ch : title) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << int(ch);
}

TEST_F(StartupTest, TextRowNeverRunsPastItsRow) {
  uint8_t* cells = machine_->Mem(pc::kTextBuffer);
  // Clears 512 bytes past the 4000 of the visible screen too, so that a write running off the end
  // shows up in the last loop.
  std::memset(cells, 0, 80 * 25 * 2 + 512);
  // Column 0 is skipped, so 79 of the 255 characters fit and the rest must be dropped instead of
  // spilling into row 6.
  WriteTextRow(5, std::string(255, 'x'));
  const TextPlanes t = ReadText(*machine_);
  EXPECT_EQ(t.chars[5], std::string(1, '\0') + std::string(79, 'x'));
  EXPECT_EQ(t.chars[6], std::string(80, '\0'));
  // Rows run from 0 to 24; row 25 would start at byte 4000, where the watched area begins.
  WriteTextRow(25, "beyond the screen");
  WriteTextRow(255, "beyond the screen");
  for (int i = 80 * 25 * 2; i < 80 * 25 * 2 + 512; ++i) ASSERT_EQ(cells[i], 0) << i;
}

}  // namespace
