// CPU of music playback: one second of a nine-voice module on the emulated chip at the
// timer's 50 Hz, with the chip rendered as the window host does (goal: well under 6 % of a
// core), and the player's own share without rendering.
#include "sys/music.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "pc/machine.h"
#include "tests/common/s3m_builder.h"

namespace {

using testing_common::Note;
using testing_common::S3mCell;
using testing_common::S3mModule;

// Every voice busy on every row: notes, slides, vibrato and portamento, the player's most
// expensive rows.
S3mModule BusyModule() {
  S3mModule m = testing_common::SmallTune();
  m.speed = 3;
  std::vector<S3mCell>& p = m.patterns[0];
  for (int row = 0; row < 64; ++row) {
    for (int c = 5; c < 9; ++c) {
      const int command = (row + c) % 4 == 0   ? 7
                          : (row + c) % 4 == 1 ? 8
                          : (row + c) % 4 == 2 ? 4
                                               : 6;
      p.push_back({row, c, row % 2 ? Note(3 + c % 3, (row * 5 + c) % 12) : testing_common::kNone,
                   row % 2 ? 1 + c % 3 : 0, testing_common::kNone, command, 0x23});
    }
  }
  return m;
}

void Tick() { MusicTimerWork(); }

void Play(benchmark::State& state, bool render) {
  pc::Machine m;
  pc::SetTheMachine(&m);
  size_t frames = 0;
  if (render) m.SetAudioSink([&frames](const int16_t*, size_t n) { frames += n; });
  m.Out(0x43, 0x36);  // the timer at 50 Hz, the music tick on its interrupt
  m.Out(0x40, 0x34);
  m.Out(0x40, 0x5D);
  m.SetVector(0x1C, Tick);
  InitMusicPlayer();
  const std::vector<uint8_t> module = BusyModule().Build();
  StartMusicFromMemory(module.data(), module.size());
  for (auto _ : state) {
    m.AdvanceTo(m.Now() + pc::kPitHz);
    benchmark::DoNotOptimize(frames);
  }
  StopMusic();
  pc::SetTheMachine(nullptr);
  // Percent of one core per second of music.
  state.counters["core%"] =
      benchmark::Counter(double(state.iterations()) / 100.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MusicOneSecondRendered(benchmark::State& state) { Play(state, true); }
BENCHMARK(BM_MusicOneSecondRendered)->Unit(benchmark::kMillisecond);

void BM_MusicOneSecondPlayerOnly(benchmark::State& state) { Play(state, false); }
BENCHMARK(BM_MusicOneSecondPlayerOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
