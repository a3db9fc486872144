/*
 * Tests of whole arena series, checked by their results and by the text of their JSON trace, and
 * of how the two tanks get their start cells. The trace tests compile short programs, run a series
 * with a sink that collects its lines, and compare those lines with expected text. The runner test
 * sends one kept runner through a list of steps and holds each against a run on fresh state. The
 * placement tests go below the arena and prepare a battle state by hand: series, field, duel, then
 * the tanks.
 */
#include "rules/arena.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/trace_json.h"
#include "rules/setup.h"
#include "tests/rules/duel_fixture.h"

namespace {

ArenaProgram Program(std::string name, const std::vector<std::string>& lines) {
  return {std::move(name), Compile(lines)};
}

const std::vector<std::string> kIdle = {"L WAIT", "JMP L"};

// The sink writes into the local vector through a reference, so it must not outlive this call.
// Each view is turned into a string of its own.
std::vector<std::string> Trace(const ArenaField& field, const ArenaProgram& a,
                               const ArenaProgram& b, const ArenaOptions& o) {
  std::vector<std::string> lines;
  const TraceSink sink = JsonTrace([&](std::string_view l) { lines.emplace_back(l); });
  RunArenaSeries(field, a, b, o, &sink);
  return lines;
}

// A limit of two turns gives four lines: the state at turn 0, the states after turns 1 and 2, and
// the closing record, in which neither side has a win.
TEST(ArenaTrace, TurnRecordsAndTheEnd) {
  ArenaOptions o;
  o.maxTurns = 2;
  o.start1[0] = 2, o.start1[1] = 5, o.start1[2] = 1;
  o.start2[0] = 7, o.start2[1] = 7, o.start2[2] = 3;
  // Three source lines become five records, as codeCount says. MOV and WAIT take one each, so
  // FORWD 5 accounts for three, the last of them its LOOP. After one step east, from column 2 to
  // 3, the tank is at that LOOP, record 4.
  const std::vector<std::string> lines =
      Trace({}, Program("A", {"MOV C,-3", "FORWD 5", "WAIT"}), Program("B", kIdle), o);
  ASSERT_EQ(lines.size(), 4u);
  const std::string tank1At0 =
      "{\"x\":2,\"y\":5,\"hullDir\":1,\"turretDir\":1,\"atoms\":5,\"alive\":true,"
      "\"camouflaged\":false,\"inHandler\":false,\"ip\":1,\"codeCount\":5,\"X\":0,\"Y\":0,"
      "\"A\":0,\"B\":0,\"C\":0,\"D\":0,\"E\":0,\"Z\":0,\"carry\":false,\"zero\":false,"
      "\"shotVector\":0,\"radarVector\":0,\"seeVector\":0,\"shotPending\":false,"
      "\"radarPending\":false,\"seePending\":false,\"callTop\":0,\"dataTop\":0}";
  EXPECT_EQ(lines[0].rfind("{\"duel\":1,\"turn\":0,\"tanks\":[" + tank1At0 + ",{\"x\":7,", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find("],\"shells\":[],\"grid\":\"" + std::string(200, '0') +
                          "\",\"effects\":[],\"explosions\":[]}"),
            std::string::npos);
  EXPECT_EQ(lines[1].rfind("{\"duel\":1,\"turn\":1,\"tanks\":[{\"x\":3,\"y\":5,", 0), 0u)
      << lines[1];
  EXPECT_NE(lines[1].find("\"ip\":4,"), std::string::npos) << "past the FORWD, at its LOOP";
  EXPECT_NE(lines[1].find("\"C\":-3,"), std::string::npos) << "registers are signed";
  EXPECT_NE(lines[1].find("\"Z\":5,"), std::string::npos);
  EXPECT_NE(lines[1].find("\"effects\":[[2,0]],\"explosions\":[]}"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[3], "{\"duel\":1,\"end\":\"aborted\",\"turns\":2,\"wins1\":0,\"wins2\":0}");
}

// Tank 1 fires 4 cells east from 2,5. After turn 1 the shell is at 5,5, three cells out, and in
// turn 2 it goes off at 6,5, since 2 + 4 = 6. Tank 2 stands at 8,1, off that line, so the shell
// does not meet it on the way.
TEST(ArenaTrace, ShellsAndExplosionsOfATurn) {
  ArenaOptions o;
  o.start1[0] = 2, o.start1[1] = 5, o.start1[2] = 1;
  o.start2[0] = 8, o.start2[1] = 1, o.start2[2] = 0;
  const std::vector<std::string> lines =
      Trace({}, Program("A", {"FIRE 4", "L WAIT", "JMP L"}), Program("B", kIdle), o);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(lines[1].find("\"shells\":[{\"slot\":1,\"curX\":5,\"curY\":5,\"farX\":1,\"farY\":5,"
                          "\"dir\":1,\"kind\":1,\"turnNo\":1,\"lastTurn\":2,\"endFrame\":6,"
                          "\"hit\":false}]"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[1].find("\"effects\":[[15,0]],\"explosions\":[]"), std::string::npos);
  EXPECT_NE(lines[2].find("\"effects\":[[12,0]],\"explosions\":[[6,5]]"), std::string::npos)
      << lines[2];
}

TEST(ArenaSeries, EveryDuelIsCountedForTheSurvivor) {
  ArenaOptions o;
  o.duels = 3;
  o.start1[0] = 2, o.start1[1] = 5, o.start1[2] = 1;
  o.start2[0] = 7, o.start2[1] = 7;
  const ArenaSeries s = RunArenaSeries({}, Program("A", {"FIRE 1"}), Program("B", kIdle), o);
  ASSERT_EQ(s.duels.size(), 3u);
  for (const ArenaDuel& d : s.duels) {
    EXPECT_EQ(d.end, DuelEnd::kTank2Won);
    EXPECT_EQ(d.turns, 1);
  }
  EXPECT_EQ(s.wins1, 0);
  EXPECT_EQ(s.wins2, 3);
}

// An endless JMP never reaches an action and an empty program has nothing to run, so the turn
// limit has to end the duel. The turns reported are the limit itself.
TEST(ArenaSeries, ProgramsThatNeverActAreBrokenOffAtTheLimit) {
  ArenaOptions o;
  o.maxTurns = 30;
  const ArenaSeries s = RunArenaSeries({}, Program("A", {"L JMP L"}), Program("B", {}), o);
  EXPECT_EQ(s.duels[0].end, DuelEnd::kBrokenOff);
  EXPECT_EQ(s.duels[0].turns, 30);
}

// --- a battle state kept from one run to the next ---

// Runs one after another on the same runner, each traced against a fresh state's trace of
// the same duels: the field and programs change, and the duels before lay mines and blocks,
// blow up barrels and trees, and leave their shells in the slots.
TEST(ArenaRunner, EveryRunIsTheDuelsOfAFreshState) {
  const std::vector<std::string> rows = {"..b.~.b...", "....b..O..", "..~...s...", "..T...b...",
                                         ".....g....", "....O.....", ".b....~...", "......T...",
                                         "...s..b...", ".O........"};
  ArenaField mined{FieldFromRows(rows), 10};
  ArenaField other = mined;
  // Cell 5,5 is grass in the rows above and becomes rock here. The other 99 cells and the side
  // stay equal, so a runner comparing less than the whole grid could miss the change.
  other.grid.cell[5][5] = FieldFromRows({"R"}).cell[0][0];
  const ArenaField smaller{FieldFromRows({".....", ".T...", "..~..", "...O.", "....."}), 5};
  const ArenaProgram miner = Program(
      "MINER", {"L FORWD 1", "MINE", "RIGHT 1", "FORWD 2", "BLOCK", "FIRE 5", "LEFT 1", "JMP L"});
  const ArenaProgram blocker =
      Program("BLOCKER", {"L FORWD 1", "BLOCK", "FORWD 1", "LEFT 1", "MINE", "FIRE 4", "JMP L"});
  // As long as the miner, so that only the records tell them apart.
  const ArenaProgram shooter = Program("SHOOTER", {"L FIRE 3", "RIGHT 1", "FORWD 2", "FIRE 6",
                                                   "FORWD 1", "FILO 2", "TRGT 1", "JMP L"});
  ASSERT_EQ(shooter.code.size(), miner.code.size());
  struct Step {
    const char* name;
    const ArenaField& field;
    const ArenaProgram &a, &b;
    int duels, first, count, maxTurns;
  };
  // The order matters, because each step after the first starts from what the one before left in
  // the runner. The second step repeats the first, so that reuse without any change is covered
  // too.
  const Step steps[] = {
      {"first run", mined, miner, blocker, 3, 1, 3, 80},
      {"same programs and field", mined, miner, blocker, 3, 1, 3, 80},
      {"broken off mid-blast", mined, miner, blocker, 1, 1, 1, 7},
      {"tank 1's program changed", mined, shooter, blocker, 2, 1, 2, 80},
      {"sides swapped", mined, blocker, shooter, 2, 1, 2, 80},
      {"one cell of the field changed", other, blocker, shooter, 2, 1, 2, 80},
      {"a smaller field", smaller, miner, shooter, 2, 1, 2, 60},
      {"the first field again, from duel 3", mined, miner, blocker, 5, 3, 2, 80},
  };
  ArenaRunner runner;
  std::vector<std::string> kept, fresh;
  const TraceSink keptSink = JsonTrace([&](std::string_view l) { kept.emplace_back(l); });
  const TraceSink freshSink = JsonTrace([&](std::string_view l) { fresh.emplace_back(l); });
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ArenaOptions o;
    o.duels = step.duels;
    o.maxTurns = step.maxTurns;
    o.seed = 7;
    // Duels are numbered from 1 but their seeds are stored from 0, so a run that begins at duel 3
    // takes entry 2. The last step can therefore start there without playing duels 1 and 2.
    const uint32_t seed = ArenaDuelSeeds(step.field, o)[step.first - 1];
    kept.clear();
    fresh.clear();
    const ArenaSeries a =
        runner.Run(step.field, step.a, step.b, o, step.first, step.count, seed, &keptSink);
    const ArenaSeries b =
        RunArenaDuels(step.field, step.a, step.b, o, step.first, step.count, seed, &freshSink);
    ASSERT_EQ(kept.size(), fresh.size());
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], fresh[i]) << "line " << i;
    EXPECT_EQ(a.wins1, b.wins1);
    EXPECT_EQ(a.wins2, b.wins2);
  }
  // Without a trace the runner's duels are the same; its hooks were put back.
  ArenaOptions o;
  o.duels = 3;
  o.maxTurns = 80;
  const ArenaSeries quiet = runner.Run(mined, miner, blocker, o);
  const ArenaSeries whole = RunArenaSeries(mined, miner, blocker, o);
  ASSERT_EQ(quiet.duels.size(), whole.duels.size());
  for (size_t i = 0; i < quiet.duels.size(); ++i) {
    EXPECT_EQ(quiet.duels[i].end, whole.duels[i].end);
    EXPECT_EQ(quiet.duels[i].turns, whole.duels[i].turns);
  }
}

// --- placement ---

struct Placed {
  int x1, y1, d1, x2, y2, d2, atoms;
};

// Sets up one duel and returns where the tanks landed. The generator is seeded before anything is
// drawn, so equal seeds and options give equal results. Tank 2 is placed first, which makes tank 1
// the one to give way when both want the same cell. The checks before the return run for each
// caller of this helper.
Placed Place(const ArenaField& field, ArenaOptions o) {
  BattleState s;
  SeedRandom(s, o.seed);
  const int16_t args[7] = {static_cast<int16_t>(o.atoms),
                           o.start1[0],
                           o.start1[1],
                           o.start1[2],
                           o.start2[0],
                           o.start2[1],
                           o.start2[2]};
  BeginSeries(s, BattleSettings{}, args, 1);
  UseBattleField(s, field.grid, field.side);
  BeginDuel(s);
  InitTank(s.tank2, {});
  PlaceTank(s, s.tank2, 2);
  InitTank(s.tank1, {});
  PlaceTank(s, s.tank1, 1);
  EXPECT_EQ(s.tank1.turretDir, s.tank1.hullDir);
  EXPECT_EQ(s.tank2.turretDir, s.tank2.hullDir);
  EXPECT_EQ(s.tank1.atoms, s.tank2.atoms);
  return {s.tank1.x, s.tank1.y,       s.tank1.hullDir, s.tank2.x,
          s.tank2.y, s.tank2.hullDir, s.tank1.atoms};
}

TEST(Placement, RandomCellsLeaveOutTheLastRowAndColumn) {
  bool varied = false;
  Placed first{};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    ArenaOptions o;
    o.seed = seed;
    const Placed p = Place({}, o);
    EXPECT_TRUE(p.x1 <= 8 && p.y1 <= 8 && p.x2 <= 8 && p.y2 <= 8) << seed;
    EXPECT_FALSE(p.x1 == p.x2 && p.y1 == p.y2) << seed;
    EXPECT_EQ(p.atoms, 5);
    // Seed 1 becomes the reference before the comparison below, so it cannot count as a change
    // against the zeros that first starts with.
    if (seed == 1) first = p;
    varied |= p.x1 != first.x1 || p.y2 != first.y2 || p.d1 != first.d1;
  }
  EXPECT_TRUE(varied);
}

// The settings come with the series, never from whatever configuration is loaded.
TEST(Placement, OpenAtomsAndAskedCellsFollowTheSeriesSettings) {
  static int asked;
  static const BattleHooks hooks = [] {
    BattleHooks h;
    h.chooseStartCell = [](BattleState&, const TankState&, int number, int16_t& x, int16_t& y) {
      ++asked;
      x = static_cast<int16_t>(number);
      y = 3;
    };
    return h;
  }();
  auto state = std::make_unique<BattleState>();
  BattleState& s = *state;
  s.hooks = &hooks;
  // With all seven values open, the atoms come from the settings, and the cell is drawn unless the
  // settings say to ask the hook for it.
  const int16_t open[7] = {-1, -1, -1, -1, -1, -1, -1};
  for (const bool ask : {false, true}) {
    SCOPED_TRACE(ask);
    asked = 0;
    BattleSettings settings;
    settings.askStartPositions = ask;
    settings.defaultAtoms = 9;
    BeginSeries(s, settings, open, 1);
    UseBattleField(s, FieldGrid{}, 10);
    BeginDuel(s);
    InitTank(s.tank2, {});
    PlaceTank(s, s.tank2, 2);
    EXPECT_EQ(s.tank2.atoms, 9);
    EXPECT_EQ(asked, ask ? 1 : 0);
    if (ask) {
      EXPECT_EQ(s.tank2.x, 2);
      EXPECT_EQ(s.tank2.y, 3);
    }
  }
}

// With x given and y open, tank 1's cell is drawn as if neither had been given. Both runs share
// seed 7 and the same given heading, so they must land on the same cell. The heading counts by
// itself and stays 2.
TEST(Placement, ACellIsGivenOnlyWithBothCoordinates) {
  ArenaOptions open, half;
  open.seed = half.seed = 7;
  half.start1[0] = 3;
  half.start1[2] = 2;
  open.start1[2] = 2;
  const Placed a = Place({}, open), b = Place({}, half);
  EXPECT_EQ(a.x1, b.x1);
  EXPECT_EQ(a.y1, b.y1);
  EXPECT_EQ(b.d1, 2);
}

// Tank 1 is refused for three different reasons: a tree, the cell tank 2 already holds, and a
// column beyond the field. Each time it must be put somewhere else.
TEST(Placement, RefusedCellsAreChosenAgain) {
  ArenaField field;
  field.grid =
      FieldFromRows({"bT........", "R.........", "..........", "..........", "..........",
                     "..........", "..........", "..........", "..........", ".........."});
  ArenaOptions o;
  o.start2[0] = 0, o.start2[1] = 0;  // a branch: accepted
  o.start1[0] = 1, o.start1[1] = 0;  // a tree: refused
  Placed p = Place(field, o);
  EXPECT_EQ(p.x2, 0);
  EXPECT_EQ(p.y2, 0);
  EXPECT_FALSE(p.x1 == 1 && p.y1 == 0);
  EXPECT_FALSE(p.x1 == 0 && p.y1 == 0);
  o.start1[0] = 0;  // the other tank's cell
  p = Place(field, o);
  EXPECT_FALSE(p.x1 == 0 && p.y1 == 0);
  o.start1[0] = 30;  // outside the field
  p = Place(field, o);
  EXPECT_LT(p.x1, 10);
}

// Placement has to end even when no cell fits. Tank 2 goes first and takes 2,1, in the last
// column, which random draws skip. Tank 1 then finds nothing free but is still put on some cell,
// and on a field of side 1 both tanks share 0,0.
TEST(Placement, AFieldWithoutRoomStillEndsPlacement) {
  ArenaField rocks;
  rocks.grid = FieldFromRows({"RRR", "RR.", "RRR"});
  rocks.side = 3;
  const Placed p = Place(rocks, {});
  EXPECT_EQ(p.x2, 2) << "the only free cell, found although the draw leaves it out";
  EXPECT_EQ(p.y2, 1);
  EXPECT_FALSE(p.x1 == 2 && p.y1 == 1);
  ArenaField one;
  one.side = 1;
  const Placed q = Place(one, {});
  EXPECT_EQ(q.x1 + q.y1 + q.x2 + q.y2, 0);
}

}  // namespace
