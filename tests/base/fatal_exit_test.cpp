// The fatal ends: the message on a fresh text screen, the registered restoring done, the exit
// status.
#include "base/fatal_exit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "tests/common/halt_code.h"

namespace {

using testing_common::HaltCode;

// The restoring the timer unit registers, counted; it must come while graphics mode is on.
int restores = 0;
int restoreMode = -1;
void CountRestore() {
  ++restores;
  restoreMode = pc::TheMachine().VideoMode();
}

class FatalExitTest : public testing::Test {
 protected:
  void SetUp() override {
    machine_ = std::make_unique<pc::Machine>();
    pc::SetTheMachine(machine_.get());
    // As the game runs: graphics mode, the timer unit's restoring registered.
    pc::Regs regs;
    regs.ax = 0x0013;
    machine_->Interrupt(0x10, regs);
    restores = 0;
    restoreMode = -1;
    SetExitRestore(CountRestore);
  }
  void TearDown() override {
    SetExitRestore(nullptr);
    pc::SetTheMachine(nullptr);
    machine_.reset();
  }

  std::unique_ptr<pc::Machine> machine_;
};

TEST_F(FatalExitTest, EachCodeShowsItsMessageInTheTopRowAndEndsWithThatStatus) {
  // The whole text screen each code leaves: its fixed message from the second column of the
  // top row, nothing else.
  struct Case {
    uint8_t code;
    const char* screen;
  };
  const Case cases[] = {
      {1, " Nie moge otworzyc pliku danych KORVANTA.DAT."},
      {2, " Blad odczytu z pliku danych KORVANTA.DAT."},
      {3, " Bez VGA ani rusz."},
      {4, " Thanx for playing Vomb."},
      {5, " Za malo wolnej pamieci."},
      {6, " Blad przy otwarciu/odczycie/zapisie/zamknieciu pliku uzytkownika."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    SetUp();
    EXPECT_EQ(HaltCode([&c] { FatalExit(c.code); }), c.code);
    EXPECT_EQ(machine_->VideoMode(), 3);
    EXPECT_EQ(machine_->TextScreenLines(), std::vector<std::string>{c.screen});
    const uint8_t* cells = machine_->TextCells();
    EXPECT_EQ(cells[0], ' ');  // column 0 stays blank, not merely trimmed
    for (int cell = 0; cell < 80 * 25; ++cell) {
      ASSERT_EQ(cells[2 * cell + 1], 0x07) << "attribute of cell " << cell;
    }
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(restoreMode, 0x13);  // before the switch to text mode
  }
}

TEST_F(FatalExitTest, UnknownCodeShowsNothingAndStillFails) {
  for (int code : {0, 7, 200}) {
    SCOPED_TRACE(code);
    SetUp();
    EXPECT_EQ(HaltCode([code] { FatalExit(uint8_t(code)); }), 255);
    EXPECT_EQ(machine_->VideoMode(), 3);
    EXPECT_TRUE(machine_->TextScreenLines().empty());
    EXPECT_EQ(restores, 1);
  }
}

TEST_F(FatalExitTest, NothingRegisteredPutsNothingBack) {
  SetExitRestore(nullptr);
  EXPECT_EQ(HaltCode([] { FatalExit(6); }), 6);
  EXPECT_EQ(restores, 0);
}

TEST_F(FatalExitTest, SoundFileExitPrintsItsLineAndRestoresTheTimerOnlyWhenAsked) {
  for (bool restore : {false, true}) {
    SCOPED_TRACE(restore);
    SetUp();
    testing::internal::CaptureStdout();
    const int code =
        HaltCode([restore] { SoundFileExit(restore, "korvanta.dat: cannot be read"); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Nieudana operacja odczytu pliku.\n");
    EXPECT_EQ(code, 7);
    EXPECT_EQ(machine_->VideoMode(), 3);
    EXPECT_EQ(restores, restore ? 1 : 0);
  }
}

}  // namespace
