// CPU time of a battle in normal mode in the window host, on the wall clock, with the sound
// effects off, at half rate and at full rate (the timer then interrupts 5 188 or 10 375 times
// a second). Runs on SDL's dummy video and audio drivers, so it needs no display, and on
// the korvanta.dat the build wrote beside this program. The goal is under 5 % of one core.
#include "battle/battle_sound.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/run_battle.h"
#include "field/field_file.h"
#include "host/common/session.h"
#include "host/sdl/sdl_host.h"
#include "lang/code_file.h"
#include "lang/compiler.h"
#include "settings/config.h"
#include "sys/effects.h"
#include "sys/sound.h"
#include "sys/timer.h"

namespace {

namespace fs = std::filesystem;

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double WallSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteProgram(const fs::path& path, const std::vector<const char*>& lines) {
  ProgramText text;
  ClearProgramText(text);
  for (size_t i = 0; i < lines.size(); ++i) SetProgramLine(text, static_cast<int>(i), lines[i]);
  static CompiledProgram out;
  CompileRecords(text, out);
  WriteBytes(path, EncodeCodeFile(std::span<const CodeRecord>(out.records, out.count)));
}

// A busy field: trees, barrels, rocks, water, so that most turns make a sound.
FieldGrid BusyField() {
  FieldGrid g{};
  const char* rows[10] = {"..T...O...", ".....R....", "..~~......", "....T..g..", "O.....s...",
                          "...R....T.", ".T........", "......O...", "..s....R..", "........~."};
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const char c = rows[y][x];
      g.cell[x][y] = static_cast<CellCode>(c == 'T'   ? 13
                                           : c == 'O' ? 12
                                           : c == 'R' ? 11
                                           : c == '~' ? 5
                                           : c == 'g' ? 6
                                           : c == 's' ? 7
                                                      : 0);
    }
  }
  return g;
}

// The window host that measures the battle's stretch of wall-clock time, then ends the
// series with Escape, which also takes the outcome banner away.
class MeasuringHost : public host::SdlHost {
 public:
  using SdlHost::SdlHost;
  void Idle(pc::Machine& m) override {
    const double t = double(m.Now()) / pc::kPitHz;
    if (!started && t >= kFrom) {
      started = true;
      cpu0 = ProcessCpuSeconds();
      wall0 = WallSeconds();
      emulated0 = t;
    }
    if (started && !finished && t >= kFrom + kSeconds) {
      finished = true;
      cpu = ProcessCpuSeconds() - cpu0;
      wall = WallSeconds() - wall0;
      emulated = t - emulated0;
      nextKey = t;
    }
    // Escape again until the series is over: one that comes between two duels is thrown
    // away with the keys waiting there.
    if (finished && t >= nextKey) {
      m.PushKeystroke(27, 0x01);
      nextKey = t + 0.5;
    }
    SdlHost::Idle(m);
  }

  static constexpr double kFrom = 3, kSeconds = 10;
  bool started = false, finished = false;
  double cpu0 = 0, wall0 = 0, emulated0 = 0, cpu = 0, wall = 0, emulated = 0, nextKey = 0;
};

// Arg: 0 effects off, 1 half rate, 2 full rate.
void BM_BattleWithEffects(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  const fs::path data = exe.parent_path() / "korvanta.dat";
  if (!fs::exists(data)) {
    state.SkipWithError("korvanta.dat has not been built");
    return;
  }
  const fs::path dir =
      fs::temp_directory_path() / ("korvanta-bench-sound-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(data, dir / "korvanta.dat");
  WriteProgram(dir / "HUNTER.cod", {"L RADAR", "JNZ S", "FORWD 2", "TRGT 1", "FILO 5", "RIGHT 1",
                                    "JMP L", "S FIRE 3", "JMP L"});
  WriteProgram(dir / "RUNNER.cod",
               {"L FORWD 3", "LEFT 1", "FILO 9", "TLFT 1", "BACK 2", "FIRE 6", "JMP L"});
  WriteBytes(dir / "BUSY.fld", EncodeFieldFile(BusyField(), 10));
  const int mode = static_cast<int>(state.range(0));

  for (auto _ : state) {
    std::ostringstream err, out;
    // The smallest window: the dummy video driver scales in software, which would swamp the
    // figure with what a real renderer does on the graphics card.
    host::SdlOptions options;
    options.scale = 1;
    MeasuringHost host(options, err);
    std::string error;
    if (!host.Open(error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    pc::MachineSettings settings;
    settings.directory = dir.string();
    settings.startTime = 800000000;
    pc::Machine machine(settings);
    host.Attach(machine);
    host::RunSession(
        machine, host,
        [mode] {
          InitTimerUnit();
          ResetSoundUnit();
          InitEffectsUnit();
          config = DefaultConfig();
          SetName(config.tankProgramA, "HUNTER");
          SetName(config.tankProgramB, "RUNNER");
          SetName(config.fieldName, "BUSY");
          config.battleIntro = 0;
          config.duelCount = 99;
          config.soundDevice = kSoundBlaster;
          config.effectsEnabled = mode != 0;
          config.qualityEffects = mode == 2;
          soundState.sampleDevice = config.soundDevice;
          soundState.samplePort = config.soundPort;
          InitSoundDevice();
          RunBattle(5, 1, 1, 1, 8, 8, 3);
        },
        out);
    host.Detach(machine);
    state.counters["cpu_percent_of_core"] = 100 * host.cpu / host.wall;
    state.counters["emulated_per_wall"] = host.emulated / host.wall;
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_BattleWithEffects)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
