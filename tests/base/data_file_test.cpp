// The data file: positioned reads, the failure codes, and the shared sheet buffer.
#include "base/data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/common/known_data_file.h"
#include "tests/common/scratch_machine.h"

namespace {

using testing_common::SlotColour;
using testing_common::SlotPaletteValue;

class DataFileTest : public testing::Test {
 protected:
  void SetUp() override { Start(); }

  // A fresh machine (a program that has ended cannot go on) in a fresh folder with the file.
  void Start() {
    scratch_.reset();
    scratch_ = std::make_unique<testing_common::ScratchMachine>("data-file");
    scratch_->Put("korvanta.dat", DataFile());
  }
  static const std::vector<uint8_t>& DataFile() {
    static const std::vector<uint8_t> data = testing_common::MakeDataFile();
    return data;
  }
  pc::Machine& M() { return scratch_->Machine(); }
  const std::filesystem::path& Dir() const { return scratch_->Dir(); }

  // The program's end: its status and the top text row.
  std::pair<int, std::string> EndOf(void (*read)()) {
    try {
      read();
    } catch (const pc::ProgramHalt& halt) {
      const auto lines = M().TextScreenLines();
      return {halt.code, lines.empty() ? "" : lines[0]};
    }
    return {-1, ""};
  }

  std::unique_ptr<testing_common::ScratchMachine> scratch_;
};

TEST_F(DataFileTest, ReadsEveryPieceFromItsPosition) {
  uint8_t picture[4], palette[3], cursor[18];
  ReadDataFile({{SlotPosition(kTankDataSlot) + 320 * 100 + 100, picture, sizeof picture},
                {SlotPalettePosition(kTankDataSlot), palette, sizeof palette},
                {kCursorImagePosition + 13 * 18, cursor, sizeof cursor}});
  EXPECT_EQ(picture[0], SlotColour(kTankDataSlot));
  EXPECT_EQ(palette[2], SlotPaletteValue(kTankDataSlot, 2));
  EXPECT_EQ(cursor[6], testing_common::CursorPixel(13, 6));
  EXPECT_EQ(cursor[9], 0x77);
}

TEST_F(DataFileTest, EachSheetReplacesTheOneBefore) {
  ReadDataFile(SlotPosition(kBigFontSlot), SheetBuffer, kBigFontSheetSize);
  EXPECT_EQ(SheetBuffer[0], '0');
  ReadDataFile(SlotPosition(kPageFontSlot), SheetBuffer, kPageFontSheetSize);
  EXPECT_EQ(SheetBuffer[0], ' ');
}

TEST_F(DataFileTest, FailuresEndWithTheirCodes) {
  // A file that ends inside the banner slots: the title reads, a banner does not.
  const auto& full = DataFile();
  scratch_->Put(
      "korvanta.dat",
      std::vector<uint8_t>(full.begin(), full.begin() + SlotPosition(kFirstBannerSlot) + 1000));
  uint8_t byte;
  EXPECT_EQ(TryReadDataFile({{SlotPosition(kTitleSlot), &byte, 1}}), kDataOk);
  EXPECT_EQ(TryReadDataFile({{SlotPosition(kFirstBannerSlot), SheetBuffer, 2000}}),
            kDataReadFailed);
  EXPECT_EQ(TryReadDataFile({{SlotPosition(kMenuSlot), &byte, 1}}), kDataReadFailed);
  auto [status, row] =
      EndOf([] { ReadDataFile(SlotPosition(kFirstBannerSlot), SheetBuffer, 2000); });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(row, " Blad odczytu z pliku danych KORVANTA.DAT.");

  std::filesystem::remove(Dir() / "korvanta.dat");
  EXPECT_EQ(TryReadDataFile({{0, &byte, 1}}), kDataOpenFailed);
  Start();
  std::filesystem::remove(Dir() / "korvanta.dat");
  std::tie(status, row) = EndOf([] {
    uint8_t b;
    ReadDataFile(0, &b, 1);
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(row, " Nie moge otworzyc pliku danych KORVANTA.DAT.");
}

TEST_F(DataFileTest, AFailedReadLeavesNoHandleOpen) {
  uint8_t buffer[16];
  // DOS has a handful of handles; a reader that leaked one per failure would run out.
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(TryReadDataFile({{uint32_t(DataFile().size()) - 8, buffer, 16}}), kDataReadFailed);
  }
  EXPECT_EQ(TryReadDataFile({{0, buffer, 16}}), kDataOk);
}

}  // namespace
