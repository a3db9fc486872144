// The story of a duel against what the turn-by-turn trace shows, and its words for the
// ends that matter.
#include "app/duel_story.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/trace_json.h"
#include "lang/compiler.h"

namespace {

// Checks the told story of a duel in two ways. Three pairings of small programs are fought once
// with a JSON trace and once through RunDuelStories, and the shots, blasts, mines and ends counted
// from the trace must equal the story's. Both runs need the same field, options and seed, or they
// would be different duels. Then short duels with fixed starts and a known ending are told by
// TellDuelStory and compared word for word. Program() compiles the source lines for both parts.
ArenaProgram Program(const std::string& name, const std::vector<std::string>& lines) {
  ProgramText text;
  ClearProgramText(text);
  for (size_t i = 0; i < lines.size(); ++i) SetProgramLine(text, static_cast<int>(i), lines[i]);
  auto out = std::make_unique<CompiledProgram>();
  EXPECT_EQ(CompileRecords(text, *out), 0) << name;
  return {name, {out->records, out->records + out->count}};
}

// Turns and drives on until the jump after RADAR leads to F, which fires and starts over.
const ArenaProgram kHunter =
    Program("HUNTER", {"S RADAR", "JNZ F", "RIGHT 1", "FORWD 2", "JMP S", "F FIRE 2", "JMP S"});
// Lays a mine on every round of its loop, so this program supplies the mines to compare. R is
// entered through IFRAD and returns with IRET.
const ArenaProgram kMiner = Program("MINER", {"         IFRAD R", "L MINE", "FORWD 1", "FORWD 1",
                                              "RIGHT 1", "JMP L", "R FILO 5", "IRET"});
// Turns its turret and hull step by step until SEEK finds the tank, then fires FILO at the
// distance in X.
const ArenaProgram kSniper =
    Program("SNIPER", {"S SEEK F,TANK", "JZ F", "TRGT 1", "RIGHT 1", "JMP S", "F FILO X", "JMP S"});

// Over many duels, the story's shots, explosions, mines and ends are the trace's.
TEST(DuelStory, AgreesWithTheTrace) {
  ArenaField field;
  const CellCode barrel =
      static_cast<CellCode>(kCellOnGrass) + static_cast<CellCode>(kObstacleBarrel);
  // Sets barrels at x 0, 3, 6 and 9, with two free cells between neighbours.
  for (int x = 0; x < 10; x += 3) field.grid.cell[x][4] = barrel;
  int shotsSeen = 0, blastsSeen = 0, minesSeen = 0;
  // Each program fights once as tank 1 and once as tank 2.
  for (const auto& [a, b] : {std::pair{&kHunter, &kMiner}, std::pair{&kMiner, &kSniper},
                             std::pair{&kSniper, &kHunter}}) {
    ArenaOptions o;
    o.duels = 8;
    o.seed = 11;
    o.maxTurns = 300;
    std::vector<nlohmann::json> lines;
    const TraceSink sink =
        JsonTrace([&](std::string_view l) { lines.push_back(nlohmann::json::parse(l)); });
    const ArenaSeries series = RunArenaSeries(field, *a, *b, o, &sink);
    const std::vector<DuelStory> stories = RunDuelStories(field, *a, *b, o);
    ASSERT_EQ(stories.size(), 8u);
    for (int duel = 1; duel <= 8; ++duel) {
      // Duels are numbered from 1 in the trace, while the vectors start at 0.
      const DuelStory& story = stories[duel - 1];
      EXPECT_EQ(story.end, series.duels[duel - 1].end) << duel;
      EXPECT_EQ(story.turns, series.duels[duel - 1].turns) << duel;
      int shots = 0, fires = 0, blasts = 0, mines = 0, destroyed[2] = {0, 0};
      std::vector<std::pair<int, int>> centres;
      std::string grid;
      for (const auto& l : lines) {
        // Skips other duels' lines and those that describe no turn.
        if (l["duel"] != duel || !l.contains("turn")) continue;
        for (const auto& sh : l["shells"]) {
          // A shell in flight appears in the lines of several turns; counting it only in its first
          // turn counts each shot once.
          if (sh["turnNo"] == 1) {
            ++shots;
            fires += sh["kind"] == kShellFire;
          }
        }
        for (const auto& e : l["explosions"]) centres.emplace_back(e[0], e[1]);
        for (int k = 0; k < 2; ++k) {
          // Keeps the first turn in which the tank is no longer alive; 0 means it survived.
          if (!l["tanks"][k]["alive"] && destroyed[k] == 0) destroyed[k] = l["turn"];
        }
        // A mine code appearing under a living tank's cell: laid.
        const std::string g = l["grid"];
        // The first turn has no earlier grid to compare with, so nothing is counted there. The
        // string starts empty for every duel.
        for (int k = 0; k < 2 && !grid.empty(); ++k) {
          const auto& t = l["tanks"][k];
          // The grid is text with two hex digits per cell, row by row, ten cells to a row: x 3, y
          // 2 starts at 2 * (2 * 10 + 3) = 46.
          const size_t at = 2 * (t["y"].get<int>() * 10 + t["x"].get<int>());
          const int now = std::stoi(g.substr(at, 2), nullptr, 16);
          const int before = std::stoi(grid.substr(at, 2), nullptr, 16);
          // The cell must not have held a mine the turn before, or a tank staying on its own mine
          // would count it again.
          mines += t["alive"] && IsMine(static_cast<CellCode>(now)) &&
                   !IsMine(static_cast<CellCode>(before));
        }
        grid = g;
      }
      blasts = static_cast<int>(centres.size());
      // Takes the story's FIRE shots off the trace's count, so 0 below means that both agree.
      for (const StoryShot& s : story.shots) fires -= s.fire;
      EXPECT_EQ(story.shots.size(), static_cast<size_t>(shots)) << duel;
      EXPECT_EQ(fires, 0) << duel;
      // Fatal, because the loop below indexes the story's blasts by the trace's count. Their order
      // must agree as well.
      ASSERT_EQ(story.blasts.size(), static_cast<size_t>(blasts)) << duel;
      for (int i = 0; i < blasts; ++i) {
        EXPECT_EQ(std::pair(story.blasts[i].x, story.blasts[i].y), centres[i]) << duel;
      }
      EXPECT_EQ(story.mines.size(), static_cast<size_t>(mines)) << duel;
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(story.destroyedTurn[k], destroyed[k]) << duel;
        if (destroyed[k]) {
          // Whoever was destroyed must have a known cause; a negative value would mean none was
          // found.
          EXPECT_GE(story.destroyedBy[k], 0) << duel;
        }
      }
      shotsSeen += shots;
      blastsSeen += blasts;
      minesSeen += mines;
    }
  }
  // The duels were eventful enough to tell something.
  EXPECT_GT(shotsSeen, 20);
  EXPECT_GT(blastsSeen, 5);
  EXPECT_GT(minesSeen, 5);
}

TEST(DuelStory, NamesTheCauseOfTheEnd) {
  // One staged duel: the starts are x, y and direction, told is the first line expected without
  // its "duel 1: " prefix, and what only labels a failure.
  struct Case {
    const char* what;
    ArenaProgram a, b;
    int16_t start1[3], start2[3];
    const char* told;
  };
  const ArenaProgram idle = Program("IDLE", {"L WAIT", "JMP L"});
  // The turns follow from one instruction per turn. The miner lays its mine at 2,2 in turn 1,
  // drives off in turn 2 and backs onto it in turn 3. The sniper's FILO 4 from 1,5 heading east
  // comes down at 5,5, where IDLE stands.
  const Case cases[] = {
      {"a FIRE shell on the next cell takes its own tank too",
       Program("SHOOTER", {"FIRE 1"}),
       idle,
       {2, 5, 1},
       {3, 5, 0},
       "draw in 1 turn: both were destroyed in turn 1, SHOOTER by its own FIRE shell fired in "
       "turn 1, IDLE by SHOOTER's FIRE shell fired in turn 1"},
      {"a low shell down the row",
       Program("SNIPER", {"FILO 4"}),
       idle,
       {1, 5, 1},
       {5, 5, 0},
       "SNIPER (tank 1) won in 2 turns: IDLE was destroyed in turn 2 by SNIPER's FILO shell fired "
       "in turn 1"},
      {"driving back onto its own mine",
       Program("MINER", {"MINE", "FORWD 1", "BACK 1"}),
       idle,
       {2, 2, 1},
       {7, 7, 0},
       "IDLE (tank 2) won in 3 turns: MINER was destroyed in turn 3 by a mine laid by MINER at "
       "2,2, "
       "which MINER drove onto"},
  };
  for (const Case& c : cases) {
    ArenaOptions o;
    std::copy(std::begin(c.start1), std::end(c.start1), o.start1);
    std::copy(std::begin(c.start2), std::end(c.start2), o.start2);
    const std::vector<DuelStory> stories = RunDuelStories(ArenaField{}, c.a, c.b, o);
    const std::string told = TellDuelStory(stories[0], 1, c.a.name, c.b.name);
    // Only the text up to the first line break is compared, as the story goes on with details of
    // each tank.
    EXPECT_EQ(told.substr(0, told.find('\n')), std::string("duel 1: ") + c.told) << c.what;
  }
  // The shot's line says where it landed and that it was the hit.
  ArenaOptions o;
  // The same duel as the sniper's case above, now for the lines below the first.
  o.start1[0] = 1, o.start1[1] = 5, o.start1[2] = 1;
  o.start2[0] = 5, o.start2[1] = 5, o.start2[2] = 0;
  const std::string told = TellDuelStory(
      RunDuelStories(ArenaField{}, Program("SNIPER", {"FILO 4"}), idle, o)[0], 1, "SNIPER", "IDLE");
  EXPECT_NE(told.find("1 shot (0 FIRE, 1 FILO), 1 hit\n    shots: turn 1 FILO east from 1,5 "
                      "exploded at 5,5, the hit\n"),
            std::string::npos)
      << told;
}

}  // namespace
