// The bundled campaign: every scenario file as built reads back with its names and start keys,
// every opponent is beaten by a reference program of ours in the arena on the scenario's field
// from its start keys, and the opponents grow stronger from the first to the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "field/field_file.h"
#include "lang/code_file.h"
#include "lang/compiler.h"
#include "lang/source_file.h"
#include "rules/arena.h"
#include "scenario/scenario_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuilt = fs::path(KORVANTA_BINARY_DIR) / "demo";
const fs::path kReference = fs::path(KORVANTA_SOURCE_DIR) / "tests/scenario/reference";

// In the order of their difficulty, each with the program of ours that beats it.
struct Entry {
  const char* scenario;
  const char* reference;
};
const Entry kCampaign[] = {
    {"KACZKA", "TROP"},   {"WLOCZEGA", "TROP"},  {"SAPER", "TROP"}, {"SNAJPER", "TROP"},
    {"PATROL", "LOWCA"},  {"ZABIJAKA", "TROP"},  {"RADAR", "TROP"}, {"BUDOWNIK", "TROP"},
    {"ZASADZKA", "TROP"}, {"LABIRYNT", "LOWCA"}, {"WILK", "TROP"},  {"MISTRZ", "TROP"},
};

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), {}};
}

ArenaProgram BuiltProgram(const std::string& name) {
  static CodeRecord area[kMaxCodeRecords];
  const int count = DecodeCodeFile(Bytes(kBuilt / (name + ".cod")), area);
  EXPECT_GT(count, 0) << name;
  return {name, std::vector<CodeRecord>(area, area + std::max(count, 0))};
}

ArenaProgram ReferenceProgram(const std::string& name) {
  ProgramText text;
  DecodeSourceFile(Bytes(kReference / (name + ".prg")), text);
  static CompiledProgram program;
  EXPECT_EQ(CompileRecords(text, program), 0) << name;
  return {name, std::vector<CodeRecord>(program.records, program.records + program.count)};
}

ArenaField BuiltField(const std::string& name) {
  ArenaField field;
  field.side = DecodeFieldFile(Bytes(kBuilt / (name + ".fld")), field.grid);
  EXPECT_GT(field.side, 0) << name;
  return field;
}

int16_t Open(uint8_t v) { return v == 255 ? int16_t(-1) : int16_t(v); }

TEST(CampaignTest, EveryScenarioNamesItsOwnFilesAndPlacesBothTanks) {
  for (const Entry& e : kCampaign) {
    const std::vector<uint8_t> bytes = Bytes(kBuilt / (std::string(e.scenario) + ".scn"));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 13) << e.scenario;
    const Scenario s = ParseScenario(bytes);
    EXPECT_EQ(s.program, e.scenario);
    EXPECT_EQ(s.field, e.scenario);
    EXPECT_GT(s.lines[0].length, 0) << e.scenario;
    const StartValues v = StartValuesOf(s.lines[10]);
    EXPECT_NE(v.x1, 255) << e.scenario;
    EXPECT_NE(v.y1, 255) << e.scenario;
    EXPECT_NE(v.x2, 255) << e.scenario;
    EXPECT_NE(v.y2, 255) << e.scenario;
    EXPECT_NE(v.atoms, 255) << e.scenario;
    // The description uses the page font only: ASCII and the Polish letters.
    for (const TextPageLine& line : s.lines) {
      for (int k = 0; k < line.length; ++k) {
        const uint8_t c = line.chars[k];
        EXPECT_TRUE((c >= 32 && c <= 126) || (c >= 128 && c <= 145)) << e.scenario;
      }
    }
  }
}

// At least 7 wins in 10 seeds, each seed one duel from the scenario's start keys.
TEST(CampaignTest, EachOpponentIsBeatenByItsReferenceOnItsOwnField) {
  for (const Entry& e : kCampaign) {
    const Scenario s = ParseScenario(Bytes(kBuilt / (std::string(e.scenario) + ".scn")));
    const StartValues v = StartValuesOf(s.lines[10]);
    const ArenaField field = BuiltField(s.field);
    const ArenaProgram opponent = BuiltProgram(s.program);
    const ArenaProgram reference = ReferenceProgram(e.reference);
    int wins = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      ArenaOptions o;
      o.atoms = v.atoms;
      o.seed = seed;
      const int16_t start1[3] = {Open(v.x1), Open(v.y1), Open(v.dir1)};
      const int16_t start2[3] = {Open(v.x2), Open(v.y2), Open(v.dir2)};
      std::copy(start1, start1 + 3, o.start1);
      std::copy(start2, start2 + 3, o.start2);
      wins += RunArenaSeries(field, reference, opponent, o).wins1;
    }
    EXPECT_GE(wins, 7) << e.scenario << " against " << e.reference;
  }
}

// A round robin of the opponents on open grass, ten duels each way for every pair: a later
// opponent wins at least as many duels as the one before it, less a margin of 10 of its 220.
TEST(CampaignTest, TheOpponentsGrowStrongerThroughTheCampaign) {
  std::vector<ArenaProgram> programs;
  for (const Entry& e : kCampaign) programs.push_back(BuiltProgram(e.scenario));
  std::vector<int> wins(programs.size(), 0);
  const ArenaField grass;
  ArenaOptions o;
  o.duels = 10;
  o.seed = 7;
  for (size_t a = 0; a < programs.size(); ++a) {
    for (size_t b = 0; b < programs.size(); ++b) {
      if (a == b) continue;
      const ArenaSeries series = RunArenaSeries(grass, programs[a], programs[b], o);
      wins[a] += series.wins1;
      wins[b] += series.wins2;
    }
  }
  constexpr int kMargin = 10;
  for (size_t k = 1; k < programs.size(); ++k) {
    EXPECT_GE(wins[k] + kMargin, wins[k - 1])
        << kCampaign[k].scenario << " " << wins[k] << " after " << kCampaign[k - 1].scenario << " "
        << wins[k - 1];
  }
  // And the last is clearly stronger than the first.
  EXPECT_GT(wins.back(), 3 * wins.front());
}

}  // namespace
