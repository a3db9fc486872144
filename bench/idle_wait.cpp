// CPU time of a screen that waits on the 50 Hz tick in the window host, per second of
// emulated (here: wall-clock) time. Runs on SDL's dummy video and audio drivers, so it needs
// no display; the goal is under 2 % of one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "host/sdl/sdl_host.h"

namespace {

volatile uint32_t gTicks = 0;
void Tick() { gTicks = gTicks + 1; }

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Arg 0: with the audio device; 1: muted.
void BM_IdleWaitOnTick(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::ostringstream err;
  host::SdlOptions options;
  options.mute = state.range(0) != 0;
  host::SdlHost host(options, err);
  std::string error;
  if (!host.Open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  pc::Machine machine;
  host.Attach(machine);
  pc::SetTheMachine(&machine);
  machine.SetHost(&host);
  pc::Regs r;
  r.ax = 0x13;
  machine.Interrupt(0x10, r);
  machine.SetVector(0x1C, &Tick);
  const uint16_t divisor = pc::kPitHz / 50;
  machine.Out(0x43, 0x36);
  machine.Out(0x40, divisor & 0xFF);
  machine.Out(0x40, divisor >> 8);

  double cpu = 0, emulated = 0;
  for (auto _ : state) {
    double c0 = ProcessCpuSeconds();
    uint64_t t0 = machine.Now();
    uint32_t target = gTicks + 50;
    while (gTicks < target) machine.Idle();  // a screen waiting for the next tick
    cpu += ProcessCpuSeconds() - c0;
    emulated += double(machine.Now() - t0) / pc::kPitHz;
  }
  state.counters["cpu_percent_of_core"] = 100 * cpu / emulated;
  state.counters["emulated_seconds"] = emulated;
  host.Detach(machine);
  machine.SetHost(nullptr);
  pc::SetTheMachine(nullptr);
}
BENCHMARK(BM_IdleWaitOnTick)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
