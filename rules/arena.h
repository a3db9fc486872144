// The headless arena: a series of duels between two programs with the rules only (no window,
// no sound, no waits), with an optional turn-by-turn trace of records for a writer to show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/battle_state.h"
#include "rules/results.h"

struct ArenaProgram {
  std::string name;
  std::vector<CodeRecord> code;
};

struct ArenaField {
  FieldGrid grid = {};  // all grass
  int side = 10;
};

struct ArenaOptions {
  int duels = 1;
  int atoms = 5;
  // Column, row, direction of each tank; -1 leaves a value to be chosen as the game does.
  int16_t start1[3] = {-1, -1, -1};
  int16_t start2[3] = {-1, -1, -1};
  uint32_t seed = 1;
  int maxTurns = 1000;
};

struct ArenaDuel {
  DuelEnd end = DuelEnd::kBrokenOff;
  int turns = 0;
};

struct ArenaSeries {
  std::vector<ArenaDuel> duels;
  int wins1 = 0;
  int wins2 = 0;
};

// Receives the trace's records: the state after each turn (turn 0 after placement) with the
// effects mixed and the explosions started in it, and the end of each duel.
struct TraceSink {
  using Pairs = std::vector<std::pair<int, int>>;
  std::function<void(const BattleState& s, int duel, const Pairs& effects, const Pairs& explosions)>
      turn;
  std::function<void(const BattleState& s, int duel, DuelEnd end, int turns)> end;
};

// Hooks of its own for a caller that watches the battle some other way than by its trace.
struct ArenaObserver {
  const BattleHooks* hooks = nullptr;
  void* context = nullptr;
};

// Runs the series; program a drives tank 1, b tank 2. With a sink, every turn (turn 0 after
// placement) and the end of every duel are written to it; an observer is used only without.
ArenaSeries RunArenaSeries(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                           const ArenaOptions& options, const TraceSink* trace = nullptr,
                           const ArenaObserver* observer = nullptr);

// The steps of a series that others repeat (the debugger): the seed and the start values of
// the series, then per duel the field, the two tanks loaded and placed (tank 2 first).
void BeginArenaSeries(BattleState& s, const ArenaOptions& options);
void StartArenaDuel(BattleState& s, const ArenaField& field, const ArenaProgram& a,
                    const ArenaProgram& b);

// The same series in parts, for running its duels side by side: the generator's state at the
// start of each duel (only the placements draw from it, so this plays no turns), and duels
// first .. first + count - 1 (1-based) started from the state of duel `first`. The parts'
// duels and wins add up to the whole series'.
int ArenaDuelCount(const ArenaOptions& options);
std::vector<uint32_t> ArenaDuelSeeds(const ArenaField& field, const ArenaOptions& options);
ArenaSeries RunArenaDuels(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                          const ArenaOptions& options, int first, int count, uint32_t seed,
                          const TraceSink* trace = nullptr,
                          const ArenaObserver* observer = nullptr);

// One battle state kept from one run of duels to the next, for a caller that runs many short
// ones (a worker of versus or of a tournament): a run pays only for what differs from the last
// run on it, a program a tank does not hold yet, another field, the cells the last duels
// changed. Its duels and trace are exactly RunArenaDuels' (and with first 1 and the whole
// count, RunArenaSeries'). One thread at a time.
class ArenaRunner {
 public:
  ArenaRunner();
  ~ArenaRunner();
  ArenaSeries Run(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                  const ArenaOptions& options, int first, int count, uint32_t seed,
                  const TraceSink* trace = nullptr);
  ArenaSeries Run(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                  const ArenaOptions& options);

 private:
  std::unique_ptr<BattleState> state_;
  ArenaField laid_;  // the field as the last run laid it
  bool hasLaid_ = false;
};

// "tank1", "tank2", "draw" or "aborted".
std::string_view DuelEndName(DuelEnd end);
