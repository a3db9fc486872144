// The demo files the build writes: both idle demos, fought by the rules with the menu's
// start values, end with a destroyed tank in a time worth watching.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "field/field_file.h"
#include "lang/code_file.h"
#include "rules/arena.h"
#include "shell/main_menu.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDemoDir = fs::path(KORVANTA_BINARY_DIR) / "demo";

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

ArenaProgram LoadProgram(const std::string& name) {
  const std::vector<uint8_t> bytes = ReadBytes(kDemoDir / (name + ".cod"));
  EXPECT_FALSE(bytes.empty()) << name;
  std::array<CodeRecord, kMaxCodeRecords> area{};
  const int count = DecodeCodeFile(bytes, area);
  EXPECT_GT(count, 0) << name;
  return {name, std::vector<CodeRecord>(area.begin(), area.begin() + std::max(count, 0))};
}

// Shells each tank fired, from the arena's trace: a shell in its first turn has flown 3 cells
// from the cell of the tank that fired it, which stood still to fire.
std::array<int, 2> CountShots(const std::vector<std::string>& trace) {
  static const std::regex tankRe(R"re(\{"x":(\d+),"y":(\d+),)re");
  static const std::regex shellRe(
      R"re("curX":(\d+),"curY":(\d+),"farX":\d+,"farY":\d+,"dir":(\d),"kind":\d,"turnNo":1,)re");
  constexpr int kStepX[4] = {0, 1, 0, -1}, kStepY[4] = {-1, 0, 1, 0};
  std::array<int, 2> shots{};
  for (const std::string& line : trace) {
    std::vector<std::pair<int, int>> tanks;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), tankRe);
         it != std::sregex_iterator() && tanks.size() < 2; ++it) {
      tanks.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    }
    if (tanks.size() != 2) continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), shellRe);
         it != std::sregex_iterator(); ++it) {
      const int dir = std::stoi((*it)[3]);
      const std::pair<int, int> from{(std::stoi((*it)[1]) - 3 * kStepX[dir] + 30) % 10,
                                     (std::stoi((*it)[2]) - 3 * kStepY[dir] + 30) % 10};
      for (int t = 0; t < 2; ++t) shots[t] += tanks[t] == from;
    }
  }
  return shots;
}

TEST(DemoFiles, BothDemosEndWithADestroyedTank) {
  // Both tanks of the second demo trade shots; in the first, the patrol fires at least.
  const std::array<int, 2> minShots[2] = {{1, 0}, {1, 1}};
  for (int k = 0; k < 2; ++k) {
    // The names and start values exactly as the menu passes them to the battle.
    const DemoBattle& demo = kDemoBattles[k];
    const std::string fieldName(demo.fieldName);
    SCOPED_TRACE(fieldName);
    ArenaField field;
    field.side = DecodeFieldFile(ReadBytes(kDemoDir / (fieldName + ".fld")), field.grid);
    // The battle view shows 10 x 10 cells.
    ASSERT_EQ(field.side, 10);
    ArenaOptions options;
    options.atoms = demo.arguments[0];
    std::copy(demo.arguments + 1, demo.arguments + 4, options.start1);
    std::copy(demo.arguments + 4, demo.arguments + 7, options.start2);
    options.maxTurns = 300;
    std::vector<std::string> trace;
    const TraceSink sink = [&](std::string_view line) { trace.emplace_back(line); };
    const ArenaSeries series =
        RunArenaSeries(field, LoadProgram(std::string(demo.tankProgramA)),
                       LoadProgram(std::string(demo.tankProgramB)), options, &sink);
    ASSERT_EQ(series.duels.size(), 1u);
    EXPECT_TRUE(series.duels[0].end == DuelEnd::kTank1Won ||
                series.duels[0].end == DuelEnd::kTank2Won)
        << DuelEndName(series.duels[0].end);
    // Long enough to show the programs at work, short enough to watch: 8 to 32 seconds.
    EXPECT_GE(series.duels[0].turns, 20);
    EXPECT_LE(series.duels[0].turns, 80);
    const std::array<int, 2> shots = CountShots(trace);
    EXPECT_GE(shots[0], minShots[k][0]) << demo.tankProgramA;
    EXPECT_GE(shots[1], minShots[k][1]) << demo.tankProgramB;
  }
}

TEST(DemoFiles, EveryTerrainIsOnTheDemoFields) {
  std::vector<bool> seen(kCellCodeCount, false);
  for (const char* name : {"DEMO", "DEMO2"}) {
    FieldGrid grid{};
    const int side = DecodeFieldFile(ReadBytes(kDemoDir / (std::string(name) + ".fld")), grid);
    ASSERT_GT(side, 0) << name;
    for (int x = 0; x < side; ++x)
      for (int y = 0; y < side; ++y) seen[grid.cell[x][y]] = true;
  }
  // Grass, water, gravel, sand, and rock, barrel, tree and branch on some ground.
  for (int ground : {kCellGrass, kCellWater, kCellGravel, kCellSand}) EXPECT_TRUE(seen[ground]);
  for (int obstacle = 0; obstacle < 4; ++obstacle) {
    bool any = false;
    for (int base : {kCellOnGrass, kCellOnSand, kCellOnGravel, kCellInWater}) {
      any = any || seen[base + obstacle];
    }
    EXPECT_TRUE(any) << "obstacle " << obstacle;
  }
}

}  // namespace
