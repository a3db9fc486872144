// The demo files the build writes: both idle demos, fought by the rules with the menu's
// start values, show shots from their first seconds and end with a destroyed tank in a time
// worth watching, each side winning one.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/trace_json.h"
#include "field/field_file.h"
#include "lang/code_file.h"
#include "rules/arena.h"
#include "rules/battle_state.h"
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

// Shells each tank fired up to turn `lastTurn`, from the arena's trace: a shell in its first
// turn has flown 3 cells from the cell of the tank that fired it, which stood still to fire.
std::array<int, 2> CountShots(const std::vector<std::string>& trace, int lastTurn) {
  static const std::regex turnRe(R"re("turn":(\d+),)re");
  static const std::regex tankRe(R"re(\{"x":(\d+),"y":(\d+),)re");
  static const std::regex shellRe(
      R"re("curX":(\d+),"curY":(\d+),"farX":\d+,"farY":\d+,"dir":(\d),"kind":\d,"turnNo":1,)re");
  constexpr int kStepX[4] = {0, 1, 0, -1}, kStepY[4] = {-1, 0, 1, 0};
  std::array<int, 2> shots{};
  for (const std::string& line : trace) {
    std::smatch turn;
    if (!std::regex_search(line, turn, turnRe) || std::stoi(turn[1]) > lastTurn) continue;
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

// The field of each turn record, as cell codes, up to turn `lastTurn`.
std::vector<std::vector<int>> Grids(const std::vector<std::string>& trace, int lastTurn) {
  static const std::regex re(R"re("turn":(\d+),.*"grid":"([0-9a-f]+)")re");
  std::vector<std::vector<int>> grids;
  for (const std::string& line : trace) {
    std::smatch m;
    if (!std::regex_search(line, m, re) || std::stoi(m[1]) > lastTurn) continue;
    const std::string hex = m[2];
    std::vector<int> cells;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      cells.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    grids.push_back(std::move(cells));
  }
  return grids;
}

TEST(DemoFiles, BothDemosFightFromTheStartAndEndWithADestroyedTank) {
  // Tank 1 wins the first, tank 2 the second.
  const DuelEnd winners[2] = {DuelEnd::kTank1Won, DuelEnd::kTank2Won};
  // The opening: the first 12 turns, under five seconds of battle.
  constexpr int kOpening = 12;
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
    const TraceSink sink = JsonTrace([&](std::string_view line) { trace.emplace_back(line); });
    const ArenaSeries series =
        RunArenaSeries(field, LoadProgram(std::string(demo.tankProgramA)),
                       LoadProgram(std::string(demo.tankProgramB)), options, &sink);
    ASSERT_EQ(series.duels.size(), 1u);
    EXPECT_EQ(series.duels[0].end, winners[k]) << DuelEndName(series.duels[0].end);
    // A turn is 0.4 seconds: 30 to 60 seconds of battle.
    EXPECT_GE(series.duels[0].turns, 75);
    EXPECT_LE(series.duels[0].turns, 150);
    // Both tanks shoot in the opening and miss each other: the shells fell trees, stop on
    // rocks or set off a mine, and both tanks are still there after it.
    const std::array<int, 2> shots = CountShots(trace, kOpening);
    EXPECT_GE(shots[0], 1) << demo.tankProgramA;
    EXPECT_GE(shots[1], 1) << demo.tankProgramB;
    const std::vector<std::vector<int>> grids = Grids(trace, kOpening);
    ASSERT_GE(grids.size(), 2u);
    int felled = 0, minesGone = 0;
    for (size_t t = 1; t < grids.size(); ++t)
      for (size_t i = 0; i < grids[t].size() && i < grids[t - 1].size(); ++i) {
        const int before = grids[t - 1][i], after = grids[t][i];
        felled += IsTree(static_cast<CellCode>(before)) && !IsTree(static_cast<CellCode>(after));
        minesGone += IsMine(static_cast<CellCode>(before)) && !IsMine(static_cast<CellCode>(after));
      }
    EXPECT_GE(felled, 1);
    EXPECT_GE(minesGone, 1);
    EXPECT_GT(series.duels[0].turns, kOpening);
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
