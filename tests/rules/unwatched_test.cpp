// A battle nobody watches skips the animation frames and tests a shell only at the cells it
// enters; it must end every turn exactly as a watched one does, its SEEK lines in step with
// the field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/trace_json.h"
#include "rules/arena.h"
#include "rules/setup.h"
#include "rules/turn.h"
#include "tests/rules/duel_fixture.h"

namespace {

// What the hooks heard during one turn, in the order of the calls: effect number with its
// position, and explosion cell as x, y.
struct Record {
  std::vector<std::pair<int, int>> effects, explosions;
};

// hookContext is an untyped pointer, so it must point at a live Record before a hook can fire.
Record& RecordOf(BattleState& s) { return *static_cast<Record*>(s.hookContext); }

// The lambdas capture nothing and reach their Record through the state they are handed. Both
// variants record alike and differ in wantsFrames only, so a difference between the traces comes
// from skipping frames.
BattleHooks RecordingHooks(bool watched) {
  BattleHooks h;
  h.mixEffect = [](BattleState& s, uint8_t e, int16_t at) {
    RecordOf(s).effects.emplace_back(e, at);
  };
  h.explosionStarted = [](BattleState& s, int x, int y) {
    RecordOf(s).explosions.emplace_back(x, y);
  };
  h.wantsFrames = watched;
  return h;
}

// One duel on a square field, played once watched and once unwatched.
struct Case {
  const char* name;
  std::vector<std::string> rows;  // the field, side = rows
  std::vector<std::string> prog1, prog2;
  Start start1, start2;
};

// Shells into rocks, barrels, trees, mines and tanks, on fields small enough that a shell's
// three cells wrap onto each other.
const Case kCases[] = {
    {"rocks barrels trees",
     {"..T.O....R", "..........", "...M......", "T.........", "..........", "..........",
      "..R.......", ".....T....", "......O...", "...b......"},
     {"L FILO 9", "RIGHT 1", "FILO 4", "FIRE 7", "TRGT 1", "FILO 2", "JMP L"},
     {"L FIRE 5", "FILO 1", "LEFT 1", "FORWD 1", "FILO 8", "JMP L"},
     {2, 5, 0},
     {7, 2, 1}},
    {"side 3",
     {"T.O", ".R.", "M.T"},
     {"L FILO 9", "TRGT 1", "FILO 3", "JMP L"},
     {"L FIRE 2", "FORWD 1", "FILO 5", "JMP L"},
     {0, 1, 1},
     {2, 1, 0}},
    {"side 2",
     {"TO", ".."},
     {"L FILO 2", "FIRE 1", "TRGT 1", "JMP L"},
     {"L FILO 9", "RIGHT 1", "JMP L"},
     {0, 1, 0},
     {1, 1, 1}},
    {"side 1", {"."}, {"L FILO 3", "FIRE 9", "JMP L"}, {"L FILO 1", "JMP L"}, {0, 0, 0}, {0, 0, 2}},
    {"mines blocks branches",
     {"..b.~.b...", "....b.....", "..~...s...", "......b...", ".....g....", "..........",
      ".b....~...", "..........", "...s..b...", ".........."},
     {"L FORWD 1", "MINE", "RIGHT 1", "FORWD 2", "BLOCK", "FILO 5", "LEFT 1", "JMP L"},
     {"L FORWD 1", "BLOCK", "FORWD 1", "LEFT 1", "MINE", "FIRE 4", "JMP L"},
     {2, 0, 2},
     {6, 6, 3}},
};

class Unwatched : public testing::TestWithParam<Case> {};

// Plays the same duel twice, writes one line of trace per turn, and compares the two texts at the
// end.
TEST_P(Unwatched, EndsEveryTurnAsAWatchedBattle) {
  const Case& c = GetParam();
  const int side = static_cast<int>(c.rows.size());
  const FieldGrid grid = FieldFromRows(c.rows);
  const std::vector<CodeRecord> a = Compile(c.prog1), b = Compile(c.prog2);
  const BattleHooks watchedHooks = RecordingHooks(true), unwatchedHooks = RecordingHooks(false);
  std::string traces[2];
  int shotsSeen = 0;
  for (int k = 0; k < 2; ++k) {
    // A new state for each pass, so nothing of the watched duel reaches the unwatched one.
    auto state = std::make_unique<BattleState>();
    BattleState& s = *state;
    Record record;
    s.hooks = k == 0 ? &watchedHooks : &unwatchedHooks;
    s.hookContext = &record;
    const int16_t arguments[7] = {9,
                                  int16_t(c.start1.x),
                                  int16_t(c.start1.y),
                                  int16_t(c.start1.dir),
                                  int16_t(c.start2.x),
                                  int16_t(c.start2.y),
                                  int16_t(c.start2.dir)};
    BeginSeries(s, {}, arguments, 1);
    UseBattleField(s, grid, side);
    BeginDuel(s);
    InitTank(s.tank2, b);
    PlaceTank(s, s.tank2, 2);
    InitTank(s.tank1, a);
    PlaceTank(s, s.tank1, 1);
    // A duel stops after 40 turns or at the first dead tank. Should the passes stop on different
    // turns, their traces differ in length and the final comparison fails.
    for (int turn = 0; turn < 40 && s.tank1.alive && s.tank2.alive; ++turn) {
      PlayDuelTurn(s);
      // Counts the active slots left after each turn, over both passes; a shell in flight for
      // three turns adds 3.
      for (const ShellSlot& sl : s.shells) shotsSeen += sl.active;
      // SEEK's lines follow every cell the turn changed.
      for (int line = 0; line < side; ++line) {
        ASSERT_TRUE(SightLineMatches(s, true, line)) << "row " << line << " turn " << turn;
        ASSERT_TRUE(SightLineMatches(s, false, line)) << "column " << line << " turn " << turn;
      }
      AppendTurnRecord(traces[k], s, 1, record.effects, record.explosions);
      traces[k] += '\n';
      // Emptied in place: hookContext keeps pointing at this object, and the next line of trace
      // holds its own turn's events only.
      record = {};
    }
  }
  // Without a shell in flight the equal traces would say nothing about how shells are tested.
  EXPECT_GT(shotsSeen, 0);
  EXPECT_EQ(traces[0], traces[1]);
}

INSTANTIATE_TEST_SUITE_P(Shells, Unwatched, testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  // gtest takes only letters, digits and underscores in these names, so "side 3" becomes "side_3".
  // The cast keeps a negative char out of isalnum, where it is undefined.
  for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

}  // namespace
