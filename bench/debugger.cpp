// The debugger's time travel on a long duel: one turn back from turn 900 (a jump to the
// nearest copy of the state and the turns after it played again), a jump across the duel,
// a step by instruction, and the whole picture drawn.
#include "debug/debugger.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "compiled_program.h"
#include "debug/debug_view.h"

namespace {

// Two busy programs on the largest field, far apart: a thousand turns of sensing, counting
// and moving, each turn near the budget of instant instructions.
const DebugDuel& LongDuel() {
  static const DebugDuel duel = [] {
    DebugDuel d;
    d.a = BenchProgram("SPINNER", {"S MOV C,20", "L SEEK F,TANK", "LOOK R,3", "TOUCH L,USED",
                                   "LOOP L,C", "RADAR", "RIGHT 1", "JMP S"});
    d.b = BenchProgram("PACER", {"S MOV C,15", "L INC A", "PUSH A", "POP B", "LOOP L,C", "FORWD 1",
                                 "LEFT 1", "JMP S"});
    d.field.side = 50;
    d.options.start1[0] = 5, d.options.start1[1] = 5, d.options.start1[2] = 1;
    d.options.start2[0] = 30, d.options.start2[1] = 30, d.options.start2[2] = 0;
    d.options.maxTurns = 1000;
    return d;
  }();
  return duel;
}

Debugger& Session() {
  static Debugger d(LongDuel());
  return d;
}

void BM_StepBackAtTurn900(benchmark::State& state) {
  Debugger& d = Session();
  if (d.timeline().turns() < 1000) state.SkipWithError("the duel ended early");
  for (auto _ : state) {
    state.PauseTiming();
    d.SeekTurn(900);
    state.ResumeTiming();
    d.StepTurn(-1);
    benchmark::DoNotOptimize(d.state().tank1.x);
  }
}
BENCHMARK(BM_StepBackAtTurn900)->Unit(benchmark::kMicrosecond);

void BM_StepBackInstructionAtTurn900(benchmark::State& state) {
  Debugger& d = Session();
  for (auto _ : state) {
    state.PauseTiming();
    d.Seek({900, 5});
    state.ResumeTiming();
    d.StepInstruction(-1);
    benchmark::DoNotOptimize(d.state().tank1.x);
  }
}
BENCHMARK(BM_StepBackInstructionAtTurn900)->Unit(benchmark::kMicrosecond);

void BM_JumpAcrossTheDuel(benchmark::State& state) {
  Debugger& d = Session();
  int turn = 0;
  for (auto _ : state) {
    turn = (turn + 337) % 1000;
    d.SeekTurn(turn);
    benchmark::DoNotOptimize(d.state().tank1.x);
  }
}
BENCHMARK(BM_JumpAcrossTheDuel)->Unit(benchmark::kMicrosecond);

void BM_OpenTheDuel(benchmark::State& state) {
  for (auto _ : state) {
    DebugTimeline timeline(LongDuel());
    benchmark::DoNotOptimize(timeline.turns());
  }
}
BENCHMARK(BM_OpenTheDuel)->Unit(benchmark::kMillisecond);

void BM_DrawThePicture(benchmark::State& state) {
  Debugger& d = Session();
  d.SeekTurn(900);
  DebugArt art;
  art.sprites.assign(64000, 1);
  art.cells.assign(320 * 30, 2);
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    RenderDebugView(d, art, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_DrawThePicture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
