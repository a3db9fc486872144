// The debugger against the arena: the same duel, moment for moment, and its breakpoints and
// sensing records checked against the arena's own trace.
#include "debug/debugger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/trace_json.h"
#include "battle/display.h"
#include "debug/breakpoints.h"
#include "debug/debug_view.h"
#include "rules/arena.h"
#include "tests/rules/duel_fixture.h"

namespace {

using Json = nlohmann::json;

struct DuelSetup {
  std::vector<std::string> prog1, prog2;
  int16_t start1[3], start2[3];
  std::vector<std::string> rows;  // 10 x 10 grass when empty
  int maxTurns = 200;
};

DebugDuel MakeDuel(const DuelSetup& s) {
  DebugDuel d;
  d.a = {"ONE", Compile(s.prog1)};
  d.b = {"TWO", Compile(s.prog2)};
  if (!s.rows.empty()) {
    d.field.grid = FieldFromRows(s.rows);
    d.field.side = static_cast<int>(s.rows.size());
  }
  std::copy(s.start1, s.start1 + 3, d.options.start1);
  std::copy(s.start2, s.start2 + 3, d.options.start2);
  d.options.maxTurns = s.maxTurns;
  return d;
}

// The arena's trace of the same duel, one parsed record a turn (index = turn).
std::vector<std::string> TraceLines(const DebugDuel& d) {
  std::vector<std::string> lines;
  const TraceSink sink = JsonTrace([&lines](std::string_view line) { lines.emplace_back(line); });
  RunArenaSeries(d.field, d.a, d.b, d.options, &sink);
  lines.pop_back();  // the duel's end record
  return lines;
}

std::string Record(const Debugger& d) {
  std::string line;
  AppendTurnRecord(line, d.state(), 1, d.record().effects, d.record().explosions);
  return line;
}

std::vector<uint8_t> Bytes(const BattleState& s) {
  auto copy = std::make_unique<BattleState>();
  std::memset(static_cast<void*>(copy.get()), 0, sizeof(BattleState));
  CopyBattleState(s, *copy);
  const auto* p = reinterpret_cast<const uint8_t*>(copy.get());
  return {p, p + sizeof(BattleState)};
}

// A hunter that sweeps its radar and fires at what it finds, against a tank that answers
// shots in a handler (A := -60 there) and otherwise walks a square.
const DuelSetup kHunt = {
    {"S RADAR", "JNZ F", "RIGHT 1", "JMP S", "F FIRE 2", "JMP S"},
    {"IFSHT H", "L FORWD 2", "RIGHT 1", "MOV A,5", "JMP L", "H MOV A,-60", "FORWD 1", "IRET"},
    {2, 2, 1},
    {6, 2, 2},
};

TEST(DebuggerTimeline, EveryTurnIsTheArenasTurn) {
  const DebugDuel duel = MakeDuel(kHunt);
  const std::vector<std::string> trace = TraceLines(duel);
  Debugger d(duel);
  ASSERT_EQ(d.timeline().turns() + 1, static_cast<int>(trace.size()));
  // Forward turn by turn, then jumping back to every turn (from snapshots), both the trace.
  for (int turn = 1; turn <= d.timeline().turns(); ++turn) {
    d.StepTurn(1);
    ASSERT_EQ(Record(d), trace[turn]) << "stepping to turn " << turn;
  }
  for (int turn = d.timeline().turns(); turn >= 1; turn -= 7) {
    d.SeekTurn(turn);
    ASSERT_EQ(Record(d), trace[turn]) << "seeking turn " << turn;
  }
}

TEST(DebuggerTimeline, FortyForwardAndFortyBackIsTheSameState) {
  DuelSetup long_ = kHunt;
  long_.maxTurns = 1000;
  Debugger d(MakeDuel(long_));
  ASSERT_GT(d.timeline().turns(), 90);
  d.SeekTurn(13);
  const std::vector<uint8_t> start = Bytes(d.state());
  for (int i = 0; i < 40; ++i) d.StepTurn(1);
  EXPECT_EQ(MomentTurn(d.moment()), 53);
  EXPECT_NE(Bytes(d.state()), start);
  for (int i = 0; i < 40; ++i) d.StepTurn(-1);
  EXPECT_EQ(Bytes(d.state()), start);
  // By instructions, across turn ends, the same.
  for (int i = 0; i < 40; ++i) d.StepInstruction(1);
  EXPECT_GT(d.moment().turn, 13);
  for (int i = 0; i < 40; ++i) d.StepInstruction(-1);
  EXPECT_EQ(d.moment(), (DebugMoment{13, -1}));
  EXPECT_EQ(Bytes(d.state()), start);
}

// A duel far longer than the time line keeps copies of (they thin out as it grows) still
// lands every turn where the arena's trace has it.
TEST(DebuggerTimeline, LongDuelsKeepEveryTurn) {
  DuelSetup spin = {{"L RADAR", "INC A", "RIGHT 1", "JMP L"}, {"L RADAR", "INC A", "RIGHT 1", "JMP L"},
                    {2, 2, 1}, {6, 6, 0}, {}, 20000};
  const DebugDuel duel = MakeDuel(spin);
  Debugger d(duel);
  ASSERT_EQ(d.timeline().turns(), 20000);
  for (const int turn : {17001, 16384, 19999, 3}) {
    DebugDuel part = duel;
    part.options.maxTurns = turn;
    std::string last;
    const TraceSink sink = JsonTrace([&](std::string_view line) {
      if (line.find("\"end\"") == std::string_view::npos) last = line;
    });
    RunArenaSeries(part.field, part.a, part.b, part.options, &sink);
    d.SeekTurn(turn);
    EXPECT_EQ(Record(d), last) << turn;
  }
}

TEST(DebuggerTimeline, InstructionStepsWalkTheProgram) {
  // Tank 1 counts in instant instructions; every point shows the instruction about to run.
  const DuelSetup count = {
      {"L INC A", "INC A", "FORWD 1", "JMP L"}, {"W WAIT", "JMP W"}, {2, 2, 1}, {6, 6, 0}};
  Debugger d(MakeDuel(count));
  d.SeekTurn(0);
  // The first step of a turn already runs its first instruction.
  d.StepInstruction(1);
  EXPECT_EQ(d.moment(), (DebugMoment{0, 1}));
  EXPECT_EQ(d.state().tank1.ip, 2);
  EXPECT_EQ(d.state().tank1.A, 1);
  d.StepInstruction(1);  // both programs ran: the actions come next
  EXPECT_EQ(d.state().tank1.A, 2);
  EXPECT_EQ(d.state().tank1.x, 2);
  d.StepInstruction(1);
  EXPECT_EQ(d.moment(), (DebugMoment{1, -1}));
  EXPECT_EQ(d.state().tank1.x, 3);
  d.StepInstruction(-1);
  EXPECT_EQ(d.moment(), (DebugMoment{0, 2}));
  EXPECT_EQ(d.state().tank1.x, 2);
  d.StepInstruction(-1);
  d.StepInstruction(-1);
  EXPECT_EQ(d.moment(), (DebugMoment{0, -1}));  // back over point 0, the same state
  // Every step of a turn's instructions changes the state, a handler's start included.
  Debugger h(MakeDuel(kHunt));
  h.SeekTurn(0);
  for (int i = 0; i < 200 && h.moment().turn < h.timeline().turns(); ++i) {
    const std::vector<uint8_t> before = Bytes(h.state());
    const DebugMoment was = h.moment();
    h.StepInstruction(1);
    EXPECT_NE(Bytes(h.state()), before) << "step from turn " << was.turn << " point " << was.point;
  }
}

// The first turn of the trace at which a tank is in its handler, having not been before.
std::vector<int> HandlerEntries(const std::vector<std::string>& trace, int tank) {
  std::vector<int> turns;
  bool was = false;
  for (size_t t = 0; t < trace.size(); ++t) {
    const bool in = Json::parse(trace[t])["tanks"][tank - 1]["inHandler"].get<bool>();
    if (in && !was) turns.push_back(static_cast<int>(t));
    was = in;
  }
  return turns;
}

TEST(DebuggerBreakpoints, HandlerStopsOnTheTurnTheTraceEntersIt) {
  const DebugDuel duel = MakeDuel(kHunt);
  const std::vector<int> entries = HandlerEntries(TraceLines(duel), 2);
  ASSERT_GE(entries.size(), 2u);
  Debugger d(duel);
  ASSERT_TRUE(d.AddBreakpoint("2:shot"));
  for (int entry : entries) {
    d.Run(1);
    ASSERT_GE(d.stoppedAt(), 0);
    EXPECT_EQ(MomentTurn(d.moment()), entry);
    EXPECT_TRUE(d.state().tank2.inHandler);
    EXPECT_EQ(d.state().tank2.ip, d.state().tank2.shotVector);  // its first instruction next
  }
  // Backward from the end: the last entry first.
  d.SeekTurn(d.timeline().turns());
  d.Run(-1);
  EXPECT_EQ(MomentTurn(d.moment()), entries.back());
  // A hit count skips the first entries; tank 1 has no shot handler at all.
  Debugger counted(duel);
  ASSERT_TRUE(counted.AddBreakpoint("2:shot hits 2"));
  ASSERT_TRUE(counted.AddBreakpoint("1:shot"));
  counted.Run(1);
  EXPECT_EQ(MomentTurn(counted.moment()), entries[1]);
  EXPECT_EQ(counted.hits().size(), entries.size() - 1);
}

// Both tanks entering a handler at one moment: a stop for each, forward and back.
TEST(DebuggerBreakpoints, TwoHandlerEntriesAtOneMomentStopTwice) {
  const std::vector<std::string> sweeper = {"IFRAD H", "L RADAR", "JMP L", "H FIRE 1", "IRET"};
  Debugger d(MakeDuel({sweeper, sweeper, {2, 2, 1}, {4, 2, 3}, {}, 30}));
  ASSERT_TRUE(d.AddBreakpoint("radar"));
  const std::vector<BreakHit>& hits = d.hits();
  size_t pair = 0;
  while (pair + 1 < hits.size() && hits[pair].at != hits[pair + 1].at) ++pair;
  ASSERT_LT(pair + 1, hits.size()) << "no moment with two handler entries";
  d.Seek(hits[pair].at);
  d.StepInstruction(-1);
  d.Run(1);
  EXPECT_EQ(d.stoppedAt(), static_cast<int>(pair));
  d.Run(1);
  EXPECT_EQ(d.stoppedAt(), static_cast<int>(pair + 1));
  EXPECT_EQ(d.moment(), hits[pair].at);
  EXPECT_NE(hits[pair].tank, hits[pair + 1].tank);
  d.Run(-1);
  EXPECT_EQ(d.stoppedAt(), static_cast<int>(pair));
}

// Breakpoints by source line and by label stop where the tank comes onto the line: once for
// a counted line (three instructions), again each time the program comes back to it.
TEST(DebuggerBreakpoints, SourceLinesAndLabels) {
  DebugDuel duel = MakeDuel({{"; walks and turns", "L FORWD 3", "  RIGHT 1", "  JMP L"},
                             {"W WAIT", "JMP W"}, {2, 2, 1}, {7, 7, 0}, {}, 40});
  // The source as `korvanta debug` finds it: records 1..3 are line 2, 4 line 3, 5 line 4.
  duel.source1.text = {"L FORWD 3", "L FORWD 3", "L FORWD 3", "  RIGHT 1", "  JMP L"};
  duel.source1.lines = {2, 2, 2, 3, 4};
  duel.source1.labels = {{"L", 2}};
  Debugger d(duel);
  ASSERT_TRUE(d.AddBreakpoint("1:line 2"));
  ASSERT_TRUE(d.AddBreakpoint("1:l"));
  ASSERT_TRUE(d.AddBreakpoint("1:line 3"));
  // Each pass of the loop takes four turns (three steps, a turn) and comes onto each line
  // once; the label's line is line 2.
  std::vector<int> turns[3];
  for (const BreakHit& h : d.hits()) {
    turns[h.breakpoint].push_back(MomentTurn(h.at));
    EXPECT_EQ(h.tank, 1);
  }
  ASSERT_GE(turns[2].size(), 5u);
  EXPECT_EQ(turns[0], turns[1]);
  EXPECT_LE(turns[0].size() - turns[2].size(), 1u);
  for (const std::vector<int>& t : turns) {
    for (size_t i = 1; i < t.size(); ++i) EXPECT_EQ(t[i] - t[i - 1], 4) << i;
  }
  // Running stops at the line's first instruction, the MOV of its count.
  d.SeekTurn(0);
  d.Run(1);
  EXPECT_EQ(d.state().tank1.ip, 1);
  struct Bad {
    const char* text;
    const char* error;
  };
  for (const Bad& b : {Bad{"1:line 1", "line 1 of tank 1 holds no instruction"},
                       Bad{"1:NOWHERE", "no label NOWHERE in tank 1's program"},
                       Bad{"2:line 1", "tank 2 has no source"}, Bad{"line 300", "no line 300"}}) {
    EXPECT_FALSE(d.AddBreakpoint(b.text)) << b.text;
    EXPECT_NE(d.message().find(b.error), std::string::npos) << b.text << ": " << d.message();
  }
}

// What a script's log says at each stop: the moment, the tank, the reason and the watches.
TEST(DebuggerBreakpoints, StopsAndWatches) {
  Debugger d(MakeDuel(kHunt));
  ASSERT_TRUE(d.AddBreakpoint("2:shot"));
  ASSERT_TRUE(d.Command("watch 2:A"));
  ASSERT_TRUE(d.Command("watch cell"));
  for (const char* bad : {"watch Q", "watch 3:A", "watch"}) EXPECT_FALSE(d.Command(bad)) << bad;
  EXPECT_EQ(d.watches(), (std::vector<std::string>{"2:A", "1:CELL", "2:CELL"}));
  d.Run(1);
  const Debugger::Stop stop = d.LastStop();
  EXPECT_EQ(stop.turn, MomentTurn(d.moment()));
  EXPECT_EQ(stop.tank, 2);
  EXPECT_EQ(stop.reason, "break 1 2:shot");
  const auto values = d.WatchValues();
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].second, std::to_string(d.state().tank2.A));
  EXPECT_EQ(values[2].second, std::to_string(d.state().tank2.x) + ":" + std::to_string(d.state().tank2.y));
  d.ClearBreakpoints();
  d.Run(1);
  EXPECT_EQ(d.LastStop().reason, "the end of the duel");
  EXPECT_EQ(d.LastStop().tank, 0);
}

TEST(DebuggerBreakpoints, ConditionLineAndSensingStopWhereTheyBecomeTrue) {
  const DebugDuel duel = MakeDuel(kHunt);
  Debugger d(duel);
  ASSERT_TRUE(d.AddBreakpoint("2:A < -50"));
  d.Run(1);
  ASSERT_GE(d.stoppedAt(), 0);
  EXPECT_EQ(d.state().tank2.A, -60);
  Debugger before(duel);
  before.Seek(before.timeline().StepPoint(d.moment(), -1));
  EXPECT_NE(before.state().tank2.A, -60);

  // At an action: after both runs, with the action next.
  int fire = 0;
  for (size_t i = 0; i < duel.a.code.size(); ++i) {
    if (duel.a.code[i].opcode == kOpFire) fire = static_cast<int>(i) + 1;
  }
  Debugger line(duel);
  ASSERT_TRUE(line.AddBreakpoint("1:" + std::to_string(fire)));
  line.Run(1);
  ASSERT_GE(line.stoppedAt(), 0);
  EXPECT_EQ(line.state().tank1.ip, fire);
  EXPECT_EQ(line.moment().point + 1, line.timeline().PointsIn(line.moment().turn));

  Debugger sense(duel);
  ASSERT_TRUE(sense.AddBreakpoint("sense"));
  sense.Run(1);
  ASSERT_GE(sense.stoppedAt(), 0);
  const BreakHit& hit = sense.hits()[sense.stoppedAt()];
  auto at = std::make_unique<BattleState>(), prev = std::make_unique<BattleState>();
  sense.timeline().StateAfter(hit.at.turn, *at);
  sense.timeline().StateAfter(hit.at.turn - 1, *prev);
  EXPECT_TRUE(EnemyInSensingLine(*at, hit.tank));
  EXPECT_FALSE(EnemyInSensingLine(*prev, hit.tank));
}

TEST(DebuggerBreakpoints, Parsing) {
  struct Case {
    const char* text;
    bool ok;
    BreakKind kind;
    int tank;
  };
  const Case cases[] = {
      {"12", true, BreakKind::kLine, 0},
      {"2:7", true, BreakKind::kLine, 2},
      {"shot", true, BreakKind::kHandler, 0},
      {"1:Radar", true, BreakKind::kHandler, 1},
      {"2:seen", true, BreakKind::kHandler, 2},
      {"handler hits 3", true, BreakKind::kHandler, 0},
      {"A < -50", true, BreakKind::kCondition, 0},
      {"1:depth>8", true, BreakKind::kCondition, 1},
      {"2:calls >= 3", true, BreakKind::kCondition, 2},
      {"2:sense", true, BreakKind::kSensing, 2},
      {"", false, BreakKind::kLine, 0},
      {"0", false, BreakKind::kLine, 0},
      {"251", false, BreakKind::kLine, 0},
      {"Q < 3", false, BreakKind::kLine, 0},
      {"A < x", false, BreakKind::kLine, 0},
      {"A ! 3", false, BreakKind::kLine, 0},
      {"shot hits 0", false, BreakKind::kLine, 0},
      {"fire", false, BreakKind::kLine, 0},
  };
  for (const Case& c : cases) {
    Breakpoint b;
    std::string error;
    EXPECT_EQ(ParseBreakpoint(c.text, b, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(b.kind, c.kind) << c.text;
    EXPECT_EQ(b.tank, c.tank) << c.text;
  }
  Breakpoint b;
  std::string error;
  ASSERT_TRUE(ParseBreakpoint("1:A <= -50 hits 4", b, error));
  EXPECT_EQ(b.operand, 2);
  EXPECT_EQ(b.comparison, "<=");
  EXPECT_EQ(b.value, -50);
  EXPECT_EQ(b.hitCount, 4);
}

// Sensing: the cells each look went along, against the value the arena's trace shows.
struct LookCase {
  const char* name;
  int16_t start[3];
  std::vector<std::string> program;
  int kind;
  size_t cells;
  std::pair<int, int> last;
  const char* what;
};

TEST(DebuggerSensing, LooksMatchTheTrace) {
  const std::vector<std::string> rows = {"..........", "..........", "..........", "..........",
                                         "..........", "..R......T", "..........", "..........",
                                         "..........", ".........."};
  const LookCase cases[] = {
      // East from (6,5): the tree at (9,5) is three cells on.
      {"seek stops at a tree",
       {6, 5, 1},
       {"S SEEK F,ROCK", "WAIT", "JMP S"},
       kLookSeek,
       3,
       {9, 5},
       "TREE"},
      // West from (0,5) the row wraps to the tree at (9,5).
      {"seek wraps round the field",
       {0, 5, 3},
       {"S SEEK F,TREE", "WAIT", "JMP S"},
       kLookSeek,
       1,
       {9, 5},
       "TREE"},
      // North from (2,9) the enemy stands two cells on.
      {"seek finds the enemy",
       {2, 9, 0},
       {"S SEEK F,TANK", "WAIT", "JMP S"},
       kLookSeek,
       2,
       {2, 7},
       "ENEMY"},
      {"look at a distance",
       {5, 5, 3},
       {"S MOV C,3", "LOOK F,C", "WAIT", "JMP S"},
       kLookLook,
       1,
       {2, 5},
       "ROCK"},
      {"touch the next cell",
       {3, 5, 3},
       {"S TOUCH F,ROCK", "WAIT", "JMP S"},
       kLookTouch,
       1,
       {2, 5},
       "ROCK"},
  };
  for (const LookCase& c : cases) {
    DuelSetup s;
    s.prog1 = c.program;
    s.prog2 = {"W WAIT", "JMP W"};
    std::copy(c.start, c.start + 3, s.start1);
    s.start2[0] = 2, s.start2[1] = 7, s.start2[2] = 0;
    s.rows = rows;
    s.maxTurns = 3;
    const DebugDuel duel = MakeDuel(s);
    const std::vector<std::string> trace = TraceLines(duel);
    Debugger d(duel);
    d.SeekTurn(1);
    ASSERT_FALSE(d.record().looks.empty()) << c.name;
    const DebugLook& look = d.record().looks.front();
    EXPECT_EQ(look.kind, c.kind) << c.name;
    EXPECT_EQ(look.tank, 1) << c.name;
    ASSERT_EQ(look.cells.size(), c.cells) << c.name;
    EXPECT_EQ(look.cells.back(), (std::pair<uint8_t, uint8_t>(c.last.first, c.last.second)))
        << c.name;
    EXPECT_EQ(look.last, c.what) << c.name;
    const Json tank = Json::parse(trace[1])["tanks"][0];
    if (c.kind == kLookSeek) {
      EXPECT_EQ(tank["X"].get<int>(), static_cast<int>(look.cells.size())) << c.name;
    }
    if (c.kind != kLookTouch) {
      EXPECT_EQ(tank["X"].get<int>(), look.X) << c.name;
    }
    EXPECT_EQ(tank["zero"].get<bool>(), look.zero) << c.name;
  }
}

TEST(DebuggerSensing, RadarWindowIsRecorded) {
  Debugger d(MakeDuel(kHunt));
  d.SeekTurn(1);
  const DebugLook* radar = nullptr;
  for (const DebugLook& l : d.record().looks) {
    if (l.kind == kLookRadar) radar = &l;
  }
  ASSERT_NE(radar, nullptr);
  EXPECT_EQ(radar->cells.size(), 49u);
  // (2,2) sweeping: the window runs from (9,9) round to (5,5).
  EXPECT_EQ(radar->cells.front(), (std::pair<uint8_t, uint8_t>(9, 9)));
  EXPECT_EQ(radar->cells.back(), (std::pair<uint8_t, uint8_t>(5, 5)));
}

}  // namespace

namespace {

TEST(DebuggerFrames, AnExplosionPlaysOutFrameByFrame) {
  Debugger d(MakeDuel(kHunt));
  int turn = 0;
  for (int t = 1; t <= d.timeline().turns() && !turn; ++t) {
    if (d.timeline().marks()[t] & kMarkHit) turn = t;
  }
  ASSERT_GT(turn, 0);
  d.SeekTurn(turn);
  ASSERT_FALSE(d.record().explosions.empty());
  const auto [x, y] = d.record().explosions.front();
  const int atEnd = d.state().explosionGrid[x][y];
  const std::string endRecord = Record(d);
  std::vector<int> pictures;
  for (int f = kFramesPerTurn - 1; f > 0; --f) {
    d.StepFrame(-1);
    ASSERT_EQ(d.frame(), f - 1);
    pictures.push_back(d.state().explosionGrid[x][y]);
  }
  // Going back through the frames the explosion shrinks to before it went off.
  EXPECT_NE(pictures.back(), atEnd);
  EXPECT_TRUE(std::is_sorted(pictures.rbegin(), pictures.rend()));
  // And forward again to the turn's end: the arena's state.
  for (int f = 1; f < kFramesPerTurn; ++f) d.StepFrame(1);
  EXPECT_EQ(d.frame(), kFramesPerTurn - 1);
  EXPECT_EQ(Record(d), endRecord);
}

}  // namespace

namespace {

// Odd duels still draw: a program without instructions, the largest field (the view follows
// tank 1 across its edges), every key of the window, the key list.
TEST(DebuggerView, OddDuelsDrawWithinThePicture) {
  DebugArt art;
  art.sprites.assign(64000, 3);
  art.cells.assign(320 * 30, 4);
  for (int i = 0; i < 768; ++i) art.palette[i] = static_cast<uint8_t>(i % 64);
  struct Case {
    const char* name;
    DuelSetup setup;
    int side;
  };
  const Case cases[] = {
      {"hunt", kHunt, 10},
      {"empty program", {{"WAIT"}, {}, {1, 1, 0}, {5, 5, 0}, {}, 20}, 10},
      {"largest field", {kHunt.prog1, kHunt.prog2, {49, 0, 3}, {0, 49, 1}, {}, 60}, 50},
  };
  for (const Case& c : cases) {
    DebugDuel duel = MakeDuel(c.setup);
    duel.field.side = c.side;
    Debugger d(duel);
    d.AddBreakpoint("handler");
    std::vector<uint8_t> pixels;
    for (const char* key : {"F10", "F10", "F11", "F11", "F7", "F5", "PageDown", "O", "B", "F1"}) {
      for (bool shift : {false, true, false}) {
        d.Command(shift ? "back" : "step");
        if (std::string(key) == "F1") d.ToggleHelp();
        if (std::string(key) == "F11") d.StepInstruction(shift ? -1 : 1);
        if (std::string(key) == "F7") d.StepFrame(shift ? -1 : 1);
        if (std::string(key) == "F5") d.Run(shift ? -1 : 1);
        RenderDebugView(d, art, pixels);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kDebugWidth * kDebugHeight)) << c.name;
      }
    }
    EXPECT_EQ(DebugTimelineTurn(d, 0), 0) << c.name;
    EXPECT_EQ(DebugTimelineTurn(d, kDebugWidth), d.timeline().turns()) << c.name;
    EXPECT_FALSE(d.Command("step 2000000000") && d.moment().turn != d.timeline().turns()) << c.name;
  }
}

// A field between 10 and 20 cells is shown whole and exactly once: each cell as large as the
// view allows, the first and last cells at the view's corners, nothing repeated.
TEST(DebuggerView, MidSizedFieldsShowEveryCellOnce) {
  DebugArt art;
  art.sprites.assign(64000, 3);
  art.cells.assign(320 * 30, 4);
  for (int i = 0; i < 768; ++i) art.palette[i] = static_cast<uint8_t>(i % 64);
  // The rock's and the tree's pictures in colours of their own.
  for (const auto& [code, colour] : {std::pair{CellCode(kCellOnGrass), 7}, std::pair{CellCode(kCellOnGrass + 2), 9}}) {
    const SheetCell p = TerrainPicture(code);
    for (int r = 0; r < 20; ++r) {
      for (int c = 0; c < 20; ++c) art.sprites[(20 * p.row + r) * 320 + 20 * p.column + c] = uint8_t(colour);
    }
  }
  for (const int side : {11, 14, 19, 20}) {
    DuelSetup setup{{"W WAIT", "JMP W"}, {"W WAIT", "JMP W"}, {3, 5, 0}, {6, 2, 0}, {}, 5};
    setup.rows.assign(side, std::string(side, '.'));
    setup.rows[0][0] = 'R';
    setup.rows[side - 1][side - 1] = 'T';
    Debugger d(MakeDuel(setup));
    d.ToggleOverlay();
    std::vector<uint8_t> pixels;
    RenderDebugView(d, art, pixels);
    const int cell = 400 / side;
    for (const auto& [colour, at] : {std::pair{7, 0}, std::pair{9, side - 1}}) {
      int count = 0, minX = kDebugWidth, minY = kDebugHeight;
      for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
          if (pixels[y * kDebugWidth + x] != colour) continue;
          ++count;
          minX = std::min(minX, x);
          minY = std::min(minY, y);
        }
      }
      EXPECT_EQ(count, cell * cell) << side << " colour " << colour;
      EXPECT_EQ(minX, at * cell) << side;
      EXPECT_EQ(minY, at * cell) << side;
    }
  }
}

}  // namespace
