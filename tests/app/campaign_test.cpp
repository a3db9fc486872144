// The bundled campaign measured: a ladder of reference players of rising skill (kept here, never
// shipped) fights every scenario as the game's scenario menu prepares it, and the win rate must
// fall from the first scenario to the last; a few-line program wins only the first ones; the
// last three hold every demo program under half its duels; every scenario can be won.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "app/scenario_duel.h"
#include "lang/code_file.h"
#include "lang/compiler.h"
#include "lang/source_file.h"
#include "rules/arena.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuilt = fs::path(KORVANTA_BINARY_DIR) / "demo";
const fs::path kLadder = fs::path(KORVANTA_SOURCE_DIR) / "tests/app/ladder";

// In playing order, as the chooser lists them.
const char* const kCampaign[] = {"01KACZKA", "02TARCZA", "03RADAR", "04SAPER",
                                 "05ZAULEK", "06WILK",   "07ALARM", "08CIEN",
                                 "09STRZEL", "10BASTIO", "11MUR",   "12MISTRZ"};
constexpr int kScenarios = std::size(kCampaign);
// From a beginner's first program to a hunter that sees hidden tanks, lobs over cover and
// dodges, in the order of their wins over the whole campaign.
const char* const kLadderNames[] = {"NOWY", "LOWCA", "UCZEN", "TROP", "MYSLIWY"};
const char* const kDemos[] = {"DEMO", "DEMO2", "DEMOFOE", "DEMO2FOE"};
constexpr int kDuels = 20;

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), {}};
}

ArenaProgram LadderProgram(const std::string& name) {
  ProgramText text;
  DecodeSourceFile(Bytes(kLadder / (name + ".prg")), text);
  CompiledProgram program;
  EXPECT_EQ(CompileRecords(text, program), 0) << name;
  return {name, std::vector<CodeRecord>(program.records, program.records + program.count)};
}

// Wins of `player` (the player's tank 1) in kDuels duels of the scenario.
int Wins(const ScenarioDuel& duel, const ArenaProgram& player) {
  ArenaOptions o;
  o.duels = kDuels;
  ApplyScenarioStarts(duel.scenario, o);
  return RunArenaSeries(duel.field, player, duel.opponent, o).wins1;
}

ScenarioDuel Load(const char* name) {
  return LoadScenarioDuel((kBuilt / (std::string(name) + ".scn")).string());
}

// Spearman's rank correlation, ties sharing their mean rank.
double RankCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
  auto ranks = [](const std::vector<double>& v) {
    std::vector<double> r(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      double less = 0, same = 0;
      for (double w : v) less += w < v[i], same += w == v[i];
      r[i] = less + (same + 1) / 2;
    }
    return r;
  };
  const std::vector<double> ra = ranks(a), rb = ranks(b);
  const double ma = std::accumulate(ra.begin(), ra.end(), 0.0) / ra.size();
  const double mb = std::accumulate(rb.begin(), rb.end(), 0.0) / rb.size();
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < ra.size(); ++i) {
    sab += (ra[i] - ma) * (rb[i] - mb);
    saa += (ra[i] - ma) * (ra[i] - ma);
    sbb += (rb[i] - mb) * (rb[i] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

TEST(CampaignTest, EveryScenarioNamesItsOwnFilesInPlayingOrder) {
  std::vector<std::string> names(std::begin(kCampaign), std::end(kCampaign));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const char* name : kCampaign) {
    SCOPED_TRACE(name);
    EXPECT_LE(std::string(name).size(), 8u);
    const ScenarioDuel duel = Load(name);
    EXPECT_EQ(duel.scenario.program, name);
    EXPECT_EQ(duel.scenario.field, name);
    EXPECT_TRUE(duel.opponentFound);
    EXPECT_TRUE(duel.fieldFound);
    // The opponent's start is fixed, and the page's title carries the scenario's number.
    const StartValues v = StartValuesOf(duel.scenario.lines[kDescriptionLines - 1]);
    EXPECT_NE(v.x2, 255);
    EXPECT_NE(v.y2, 255);
    EXPECT_NE(v.atoms, 255);
    const TextPageLine& title = duel.scenario.lines[0];
    const std::string number = std::to_string(std::stoi(std::string(name, 2))) + ".";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title.chars), number.size()), number);
  }
}

TEST(CampaignTest, TheLadderWinsLessAndLessFromTheFirstScenarioToTheLast) {
  std::vector<ArenaProgram> ladder;
  for (const char* name : kLadderNames) ladder.push_back(LadderProgram(name));
  std::vector<double> index, rate;
  std::vector<std::vector<int>> wins(kScenarios);
  std::string table = "scenario   ";
  for (const char* name : kLadderNames)
    table += std::string(name) + std::string(9 - std::string(name).size(), ' ');
  table += "rate\n";
  for (int k = 0; k < kScenarios; ++k) {
    const ScenarioDuel duel = Load(kCampaign[k]);
    int total = 0;
    table += kCampaign[k] + std::string(11 - std::string(kCampaign[k]).size(), ' ');
    for (const ArenaProgram& player : ladder) {
      wins[k].push_back(Wins(duel, player));
      total += wins[k].back();
      const std::string cell = std::to_string(wins[k].back()) + "/" + std::to_string(kDuels);
      table += cell + std::string(9 - cell.size(), ' ');
    }
    index.push_back(k);
    rate.push_back(double(total) / (kDuels * ladder.size()));
    table += std::to_string(int(std::lround(100 * rate.back()))) + " %\n";
  }
  SCOPED_TRACE(table);

  // The rate falls with the scenario's number, from nearly every duel to few.
  EXPECT_LT(RankCorrelation(index, rate), -0.8);
  EXPECT_GE(rate.front(), 0.9);
  const double firstThree = (rate[0] + rate[1] + rate[2]) / 3;
  const double lastThree = (rate[kScenarios - 3] + rate[kScenarios - 2] + rate[kScenarios - 1]) / 3;
  EXPECT_GT(firstThree, 4 * lastThree);
  for (int k = kScenarios - 3; k < kScenarios; ++k) EXPECT_LT(rate[k], 0.2) << kCampaign[k];

  // The ladder rises: each player wins at least as many duels over the campaign as the one
  // before it.
  for (size_t p = 1; p < ladder.size(); ++p) {
    int before = 0, now = 0;
    for (int k = 0; k < kScenarios; ++k) before += wins[k][p - 1], now += wins[k][p];
    EXPECT_GE(now, before) << kLadderNames[p] << " after " << kLadderNames[p - 1];
  }

  // The beginner's few lines win the first scenario and none from the sixth on.
  EXPECT_EQ(wins[0][0], kDuels);
  for (int k = 5; k < kScenarios; ++k) EXPECT_LT(2 * wins[k][0], kDuels) << kCampaign[k];

  // Every scenario can be won: some player of the ladder wins at least a tenth of its duels.
  for (int k = 0; k < kScenarios; ++k) {
    EXPECT_GE(10 * *std::max_element(wins[k].begin(), wins[k].end()), kDuels) << kCampaign[k];
  }
}

TEST(CampaignTest, TheLastThreeHoldEveryDemoUnderHalfItsDuels) {
  for (const char* demo : kDemos) {
    const ArenaProgram player = [&] {
      CodeRecord area[kMaxCodeRecords];
      const int count = DecodeCodeFile(Bytes(kBuilt / (std::string(demo) + ".cod")), area);
      EXPECT_GT(count, 0) << demo;
      return ArenaProgram{demo, std::vector<CodeRecord>(area, area + std::max(count, 0))};
    }();
    for (int k = kScenarios - 3; k < kScenarios; ++k) {
      EXPECT_LT(2 * Wins(Load(kCampaign[k]), player), kDuels) << demo << " in " << kCampaign[k];
    }
  }
}

}  // namespace
