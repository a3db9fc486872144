/*
 * Plays series of tank duels without display and reports each duel's end, its turn count and the
 * win totals. A series seeds the battle state once; each duel then lays the field, loads and
 * places both tanks, and runs turns until the duel is over. The one-off entry points build a fresh
 * state, while the runner keeps its own and remembers the field on it, yet both go through the
 * same duel loop. When a trace is wanted, battle hooks gather a turn's effects and explosions in a
 * recorder, which passes them to the sink.
 */
#include "rules/arena.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "rules/setup.h"
#include "rules/turn.h"

namespace {

// Collects what a turn does for its trace record.
struct Recorder {
  const TraceSink* sink = nullptr;
  int duel = 0;
  std::vector<std::pair<int, int>> effects;
  std::vector<std::pair<int, int>> explosions;

  // Hands over what has gathered since the last flush, then empties the lists so that the next
  // record starts clean. The sink must be set, so this is called only while tracing.
  void Flush(const BattleState& s) {
    sink->turn(s, duel, effects, explosions);
    effects.clear();
    explosions.clear();
  }
};

// Valid only while kTraceHooks is installed, when hookContext points to a Recorder.
Recorder& RecorderOf(BattleState& s) { return *static_cast<Recorder*>(s.hookContext); }

// The hooks are plain function pointers, so the lambdas capture nothing and find their recorder
// through the state. Being constant and static, one table can serve several states.
const BattleHooks kTraceHooks = [] {
  BattleHooks h;
  h.mixEffect = [](BattleState& s, uint8_t effect, int16_t start) {
    RecorderOf(s).effects.emplace_back(effect, start);
  };
  h.explosionStarted = [](BattleState& s, int x, int y) {
    RecorderOf(s).explosions.emplace_back(x, y);
  };
  h.turnEnded = [](BattleState& s) { RecorderOf(s).Flush(s); };
  return h;
}();

}  // namespace

std::string_view DuelEndName(DuelEnd end) {
  switch (end) {
    case DuelEnd::kTank1Won:
      return "tank1";
    case DuelEnd::kTank2Won:
      return "tank2";
    case DuelEnd::kDraw:
      return "draw";
    default:
      return "aborted";
  }
}

void BeginArenaSeries(BattleState& s, const ArenaOptions& options) {
  SeedRandom(s, options.seed);
  // The order is that of BattleState::arguments. A start value of -1 has the low byte 255, which
  // leaves it open.
  const int16_t arguments[7] = {static_cast<int16_t>(options.atoms),
                                options.start1[0],
                                options.start1[1],
                                options.start1[2],
                                options.start2[0],
                                options.start2[1],
                                options.start2[2]};
  BattleSettings settings;
  settings.defaultAtoms = static_cast<uint8_t>(options.atoms);
  BeginSeries(s, settings, arguments, options.duels);
}

namespace {

// The duel's start on the field as it has been laid: the tanks loaded and placed.
void LoadAndPlaceTanks(BattleState& s, const ArenaProgram& a, const ArenaProgram& b) {
  BeginDuel(s);
  // Tank 2 is placed first.
  InitTank(s.tank2, b.code);
  // Placement may draw from the generator, so swapping the tanks would give other positions for
  // the same seed.
  PlaceTank(s, s.tank2, 2);
  InitTank(s.tank1, a.code);
  PlaceTank(s, s.tank1, 1);
}

// The next duel of a series on the same field, which the caller still holds as it was.
void StartNextArenaDuel(BattleState& s, const ArenaField& field, const ArenaProgram& a,
                        const ArenaProgram& b) {
  UseBattleFieldAgain(s, field.grid, field.side);
  LoadAndPlaceTanks(s, a, b);
}

}  // namespace

void StartArenaDuel(BattleState& s, const ArenaField& field, const ArenaProgram& a,
                    const ArenaProgram& b) {
  UseBattleField(s, field.grid, field.side);
  LoadAndPlaceTanks(s, a, b);
}

// Keeps the count within the uint8_t duelsLeft: 0 gives 1 duel, 300 gives 255.
int ArenaDuelCount(const ArenaOptions& options) { return std::clamp(options.duels, 1, 255); }

std::vector<uint32_t> ArenaDuelSeeds(const ArenaField& field, const ArenaOptions& options) {
  auto state = std::make_unique<BattleState>();
  BattleState& s = *state;
  BeginArenaSeries(s, options);
  const ArenaProgram none;
  std::vector<uint32_t> seeds;
  for (int duel = 1; duel <= ArenaDuelCount(options); ++duel) {
    // Taken before the placement draws, so entry i is the state from which duel i + 1 starts.
    seeds.push_back(s.randomSeed);
    (duel == 1 ? StartArenaDuel : StartNextArenaDuel)(s, field, none, none);
  }
  return seeds;
}

namespace {

// Duels first .. first + count - 1 on s, written to the trace if there is one; the first duel
// lays the field whole unless `laid` says s still holds it as the last duel left it.
ArenaSeries PlayArenaDuels(BattleState& s, bool laid, const ArenaField& field,
                           const ArenaProgram& a, const ArenaProgram& b,
                           const ArenaOptions& options, int first, int count, uint32_t seed,
                           const TraceSink* trace) {
  Recorder recorder;
  if (trace) {
    recorder.sink = trace;
    s.hooks = &kTraceHooks;
    s.hookContext = &recorder;
  }
  ArenaOptions part = options;
  part.seed = seed;
  part.duels = count;
  BeginArenaSeries(s, part);

  ArenaSeries series;
  // duelsLeft ends the loop; `duel` only numbers the records, so first 5 with count 3 reports
  // duels 5, 6 and 7.
  for (int duel = first; s.duelsLeft > 0; ++duel) {
    (duel == first && !laid ? StartArenaDuel : StartNextArenaDuel)(s, field, a, b);
    recorder.duel = duel;
    // The record of turn 0, after placement and before any turn has run.
    if (trace) recorder.Flush(s);

    const int turns = RunDuelTurns(s, options.maxTurns);
    FinishExplosions(s);
    --s.duelsLeft;
    CountDuel(s);
    const DuelEnd end = DuelOutcome(s);
    series.duels.push_back({end, turns});
    if (trace) trace->end(s, duel, end, turns);
  }
  series.wins1 = s.wins1;
  series.wins2 = s.wins2;
  return series;
}

}  // namespace

ArenaSeries RunArenaDuels(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                          const ArenaOptions& options, int first, int count, uint32_t seed,
                          const TraceSink* trace, const ArenaObserver* observer) {
  auto state = std::make_unique<BattleState>();
  // A trace takes the hooks and their context for itself, so the observer is installed only
  // without one.
  if (!trace && observer) {
    state->hooks = observer->hooks;
    state->hookContext = observer->context;
  }
  return PlayArenaDuels(*state, false, field, a, b, options, first, count, seed, trace);
}

ArenaRunner::ArenaRunner() = default;
ArenaRunner::~ArenaRunner() = default;

ArenaSeries ArenaRunner::Run(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                             const ArenaOptions& options, int first, int count, uint32_t seed,
                             const TraceSink* trace) {
  if (!state_) state_ = std::make_unique<BattleState>();
  // The same field only when every cell is: a fresh state holds the whole grid, the cells
  // past the side included.
  const bool laid = hasLaid_ && laid_.side == field.side &&
                    std::memcmp(&laid_.grid, &field.grid, sizeof field.grid) == 0;
  // A copy is kept because the caller may change or drop its field before the next run.
  if (!laid) {
    laid_ = field;
    hasLaid_ = true;
  }
  ArenaSeries series =
      PlayArenaDuels(*state_, laid, field, a, b, options, first, count, seed, trace);
  // The recorder was local to the finished run, so a kept hookContext would dangle.
  state_->hooks = &BattleState::kNoHooks;
  state_->hookContext = nullptr;
  return series;
}

ArenaSeries ArenaRunner::Run(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                             const ArenaOptions& options) {
  // The whole series is the part that starts at duel 1 from the series' own seed.
  return Run(field, a, b, options, 1, ArenaDuelCount(options), options.seed);
}

ArenaSeries RunArenaSeries(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                           const ArenaOptions& options, const TraceSink* trace,
                           const ArenaObserver* observer) {
  return RunArenaDuels(field, a, b, options, 1, ArenaDuelCount(options), options.seed, trace,
                       observer);
}
