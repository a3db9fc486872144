// Field files: the side from the length, the cell order, and the game's reader and writer.
#include "field/field_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pc/machine.h"
#include "settings/config.h"
#include "tests/common/halt_code.h"
#include "tests/common/scratch_machine.h"

namespace {

using testing_common::HaltCode;

// Pattern(403) begins with the same 400 bytes as Pattern(400). The period 251 is a prime above the
// largest side, so swapping x and y changes the value of every cell off the diagonal: the two
// offsets differ by (side - 1) * (x - y), which for sides 2 to 50 is not a multiple of 251.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i % 251);
  return b;
}

// The length has 64 bits because the last cases go past 2^40.
struct SideCase {
  uint64_t length;
  int side;
};

class FieldSide : public testing::TestWithParam<SideCase> {};

TEST_P(FieldSide, IsTheRoundedRoot) {
  EXPECT_EQ(FieldSideForLength(GetParam().length), GetParam().side);
}

// The root rounds up just above n * n + n, as (n + 0.5)^2 is n * n + n + 0.25. For n = 10, 110
// still gives 10 and 111 gives 11. The last two cases put the same edge at n = 2^20, where an int
// length would overflow.
INSTANTIATE_TEST_SUITE_P(FieldFile, FieldSide,
                         testing::Values(SideCase{0, 0}, SideCase{1, 1}, SideCase{2, 1},
                                         SideCase{3, 2}, SideCase{90, 9}, SideCase{91, 10},
                                         SideCase{99, 10}, SideCase{100, 10}, SideCase{110, 10},
                                         SideCase{111, 11}, SideCase{2500, 50}, SideCase{2550, 50},
                                         SideCase{2551, 51}, SideCase{1ull << 40, 1 << 20},
                                         SideCase{(1ull << 40) + (1 << 20), 1 << 20},
                                         SideCase{(1ull << 40) + (1 << 20) + 1, (1 << 20) + 1}));

struct DecodeCase {
  size_t length;
  int side;  // -1: the reader fails
};

class FieldDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(FieldDecode, SideAndCells) {
  const DecodeCase& c = GetParam();
  std::vector<uint8_t> bytes = Pattern(c.length);
  FieldGrid grid;
  // Marks every cell, so that a write outside the side x side corner shows up below.
  std::memset(&grid, 0xEE, sizeof grid);
  ASSERT_EQ(DecodeFieldFile(bytes, grid), c.side);
  // After a refusal the grid's contents are left unchecked.
  if (c.side < 0) return;
  for (int y = 0; y < kFieldMaxSide; ++y) {
    for (int x = 0; x < kFieldMaxSide; ++x) {
      // The file runs row by row while the grid is indexed by column first, hence y * side + x
      // against cell[x][y].
      uint8_t want = x < c.side && y < c.side ? bytes[size_t(y * c.side + x)] : 0xEE;
      ASSERT_EQ(grid.cell[x][y], want) << x << "," << y;
    }
  }
}

// Short files read past their end; long ones leave their extra bytes unread; a side above
// the grid's 50 is refused.
INSTANTIATE_TEST_SUITE_P(FieldFile, FieldDecode,
                         testing::Values(DecodeCase{0, -1}, DecodeCase{1, 1}, DecodeCase{99, -1},
                                         DecodeCase{100, 10}, DecodeCase{101, 10},
                                         DecodeCase{2500, 50}, DecodeCase{2550, 50},
                                         DecodeCase{2551, -1}, DecodeCase{2601, -1}));

// Byte 12 is 1 * 10 + 2, so row 1, column 2. A reader with its axes swapped would fill cell[1][2]
// instead.
TEST(FieldFile, ByteTwelveOfATenByTenIsCellTwoOne) {
  std::vector<uint8_t> bytes(100, 0);
  bytes[12] = 13;
  FieldGrid grid{};
  ASSERT_EQ(DecodeFieldFile(bytes, grid), 10);
  EXPECT_EQ(grid.cell[2][1], 13);
}

TEST(FieldFile, EncodeDecodeRoundTrip) {
  FieldGrid grid{}, back{};
  for (int x = 0; x < kFieldMaxSide; ++x) {
    // The weights 3 and 5 differ so that most cells change value when x and y are swapped.
    for (int y = 0; y < kFieldMaxSide; ++y) grid.cell[x][y] = uint8_t((x * 3 + y * 5) % 34);
  }
  for (int side : {1, 7, 50}) {
    std::vector<uint8_t> bytes = EncodeFieldFile(grid, side);
    ASSERT_EQ(bytes.size(), size_t(side * side));
    // The round trip alone would pass if reader and writer both swapped the axes; this pins the
    // writer's order by the last cell of the top row.
    EXPECT_EQ(bytes[size_t(side - 1)], grid.cell[side - 1][0]) << "rows run left to right";
    ASSERT_EQ(DecodeFieldFile(bytes, back), side);
    for (int x = 0; x < side; ++x) {
      for (int y = 0; y < side; ++y) ASSERT_EQ(back.cell[x][y], grid.cell[x][y]);
    }
  }
}

// --- through the machine ---

class FieldFiles : public testing::Test {
 protected:
  // ReadFieldFile changes this global, so each test starts from 9, and a 9 afterwards means the
  // size was left alone.
  FieldFiles() { config.fieldLastIndex = 9; }
  void Put(const std::string& name, const std::vector<uint8_t>& b) { scratch_.Put(name, b); }
  std::vector<uint8_t> Get(const std::string& name) { return scratch_.Get(name); }

  testing_common::ScratchMachine scratch_{"fields"};
};

TEST_F(FieldFiles, ReadSetsTheSize) {
  // 403 bytes round to side 20 and the last 3 are ignored. The last index is the side less one,
  // 19.
  Put("ARENA.fld", Pattern(20 * 20 + 3));
  FieldGrid grid{};
  EXPECT_TRUE(ReadFieldFile("ARENA", grid));
  EXPECT_EQ(config.fieldLastIndex, 19);
  EXPECT_EQ(grid.cell[19][19], Pattern(400)[399]);
}

TEST_F(FieldFiles, AbsentFieldsTouchNothing) {
  FieldGrid grid{};
  grid.cell[0][0] = 7;
  EXPECT_FALSE(ReadFieldFile("NOSUCH", grid));
  EXPECT_FALSE(ReadFieldFile("", grid));
  EXPECT_FALSE(ReadFieldFile("../ARENA", grid));
  EXPECT_EQ(grid.cell[0][0], 7);
  EXPECT_EQ(config.fieldLastIndex, 9);
}

// Unlike an absent file, which only returns false, a file that is there but cannot be decoded
// halts with code 6. The lengths give side 0, a side of 10 with one byte short, and side 51.
TEST_F(FieldFiles, UnreadableFieldsEndTheGame) {
  FieldGrid grid{};
  for (size_t length : {size_t(0), size_t(99), size_t(2551)}) {
    Put("BAD.fld", Pattern(length));
    EXPECT_EQ(HaltCode([&] { ReadFieldFile("BAD", grid); }), 6) << length;
  }
}

TEST_F(FieldFiles, WriteThenReadGivesTheSameField) {
  FieldGrid grid{}, back{};
  for (int x = 0; x < 12; ++x) {
    for (int y = 0; y < 12; ++y)
      grid.cell[x][y] = uint8_t(x == y ? kCellWater : kCellOnSand + x % 4);
  }
  WriteFieldFile("SAVED", grid, 12);
  EXPECT_EQ(Get("SAVED.fld"), EncodeFieldFile(grid, 12));
  EXPECT_TRUE(ReadFieldFile("SAVED", back));
  EXPECT_EQ(config.fieldLastIndex, 11);
  // Comparing the encoded forms limits the check to the 12 x 12 corner that was saved.
  EXPECT_EQ(EncodeFieldFile(back, 12), EncodeFieldFile(grid, 12));
  // Writing under an empty name halts, while reading one just returns false.
  EXPECT_EQ(HaltCode([&] { WriteFieldFile("", grid, 12); }), 6);
}

}  // namespace
