// CPU time to render one second of FM audio through the machine, one voice playing, the
// timer at the game's 50 Hz so that rendering is split at every interrupt as in play.
#include <benchmark/benchmark.h>

#include "pc/machine.h"

namespace {

void Opl(pc::Machine& m, uint8_t reg, uint8_t value) {
  m.Out(0x388, reg);
  m.Out(0x389, value);
}

void OneVoice(pc::Machine& m) {
  const uint8_t setup[][2] = {{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x10}, {0x43, 0x00},
                              {0x60, 0xF2}, {0x63, 0xF2}, {0x80, 0x24}, {0x83, 0x24},
                              {0xC0, 0x06}, {0xA0, 0x44}, {0xB0, 0x32}};
  for (auto& rv : setup) Opl(m, rv[0], rv[1]);
}

void BM_RenderOneSecondOneVoice(benchmark::State& state) {
  pc::Machine m;
  size_t frames = 0;
  m.SetAudioSink([&frames](const int16_t*, size_t n) { frames += n; });
  m.Out(0x43, 0x36);
  m.Out(0x40, 0x34);
  m.Out(0x40, 0x5D);
  OneVoice(m);
  for (auto _ : state) {
    m.AdvanceTo(m.Now() + pc::kPitHz);
    benchmark::DoNotOptimize(frames);
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderOneSecondOneVoice)->Unit(benchmark::kMillisecond);

// The same second with no sink: what a headless run without audio pays.
void BM_AdvanceOneSecondNoSink(benchmark::State& state) {
  pc::Machine m;
  m.Out(0x43, 0x36);
  m.Out(0x40, 0x34);
  m.Out(0x40, 0x5D);
  OneVoice(m);
  for (auto _ : state) m.AdvanceTo(m.Now() + pc::kPitHz);
}
BENCHMARK(BM_AdvanceOneSecondNoSink)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
