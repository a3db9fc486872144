// The battle rules' speed: turns of two busy programs (moving, turning, firing, sensing) on
// one core, and a tournament's pairings spread over several threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "compiled_program.h"
#include "rules/arena.h"

namespace {

const ArenaProgram& Hunter() {
  // Compiled once, on the first call; C++ makes the initialisation of a local static thread-safe,
  // so the workers of the tournament benchmark can share the one program.
  static const ArenaProgram p = BenchProgram(
      "HUNTER", {"IFSHT H", "S SEEK F,TANK", "JZ SHOOT", "RADAR",       "JNZ AIM", "TOUCH F,USED",
                 "JZ TURN", "FORWD 2",       "LOOK R,2", "CMP X,4",     "JNZ S",   "TRGT 1",
                 "JMP S",   "TURN RIGHT 1",  "JMP S",    "AIM ABS A,X", "SGN B,Y", "FIRE 3",
                 "JMP S",   "SHOOT FILO X",  "JMP S",    "H LEFT 1",    "IRET"});
  return p;
}

const ArenaProgram& Wanderer() {
  static const ArenaProgram p = BenchProgram(
      "WANDER", {"IFRAD H", "S MOV C,3", "L FORWD 1", "TOUCH R,EMPTY", "JNZ N", "RIGHT 1",
                 "N SEEK L,BARREL", "JNZ M", "TLFT 1", "FILO 4", "TRGT 1", "M LOOP L,C", "MINE",
                 "BACK 2", "JMP S", "H PUSH A", "RADAR", "POP A", "IRET"});
  return p;
}

ArenaField Field() {
  ArenaField f;
  const char* rows[10] = {"..T...O...", ".....R....", "..~~......", "....T..g..", "O.....s...",
                          "...R....T.", ".T........", "......O...", "..s....R..", "........~."};
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const char c = rows[y][x];
      // The grid is indexed column first, the text row first: the T in row 0 at position 2 sets
      // cell[2][0] to 13. A character outside the list, such as a dot, gives 0.
      f.grid.cell[x][y] = c == 'T'   ? 13
                          : c == 'O' ? 12
                          : c == 'R' ? 11
                          : c == '~' ? 5
                          : c == 'g' ? 6
                          : c == 's' ? 7
                                     : 0;
    }
  }
  return f;
}

long PlaySeries(uint32_t seed, int duels) {
  static const ArenaField field = Field();
  ArenaOptions o;
  o.seed = seed;
  o.duels = duels;
  o.atoms = 20;
  o.maxTurns = 2000;
  const ArenaSeries s = RunArenaSeries(field, Hunter(), Wanderer(), o);
  long turns = 0;
  for (const ArenaDuel& d : s.duels) turns += d.turns;
  return turns;
}

void BM_DuelTurns(benchmark::State& state) {
  long turns = 0;
  uint32_t seed = 1;
  // Each iteration takes the next seed, starting from 1 whenever the function is entered, so the
  // sequence of series is repeatable.
  for (auto _ : state) turns += PlaySeries(seed++, 1);
  state.SetItemsProcessed(turns);
  state.counters["turns/duel"] =
      benchmark::Counter(static_cast<double>(turns) / state.iterations());
}
BENCHMARK(BM_DuelTurns);

// 56 pairings of 5 duels each, spread over `jobs` threads as the tournament does.
void BM_TournamentJobs(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  long turns = 0;
  for (auto _ : state) {
    std::atomic<int> next{0};
    std::atomic<long> total{0};
    auto work = [&] {
      // fetch_add hands each k from 0 to 55 to just one worker; a worker that draws 56 or more
      // stops. k is also the seed, so the same 56 series are played for any number of jobs.
      for (int k; (k = next.fetch_add(1)) < 56;) total += PlaySeries(static_cast<uint32_t>(k), 5);
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread does a share itself: 8 jobs make 7 new threads, 1 job
    // makes none. The joins must come before total is read and before the captured locals go out
    // of scope.
    for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    turns += total;
  }
  state.SetItemsProcessed(turns);
}
BENCHMARK(BM_TournamentJobs)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
