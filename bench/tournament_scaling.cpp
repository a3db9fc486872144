// The tournament's use of the cores: the wall time of `korvanta tournament` of 6 programs
// (short and long duels mixed) with --jobs 1 against --jobs 15. Goal: at least 13.5 times
// faster. The machine's other load shows in the figure; it needs 15 idle cores. Beside it,
// what the cores did: the CPU time at 15 jobs against 1 (above 1 where the cores run slower
// when all of them are busy, or where the program wastes work) and how busy the 15 were.
#include <cstdio>
#include <string>

#include "process_bench.h"

using namespace bench;

int main(int, char** argv) {
  const std::vector<Build> builds = Builds(argv[0]);
  PlayFolder play;
  play.Write("LIMIT.prg", LimitProgram());
  play.Write("QUIET.prg", QuietProgram());
  play.Write("HUNTER.prg", kHunter);
  for (const char* f : {"DEMO.cod", "DEMOFOE.cod", "DEMO2.cod", "DEMO.fld"}) {
    fs::copy_file(builds.front().dir / "demo" / f, play.dir / f);
  }
  if (!Compile(builds.front(), play, {"LIMIT", "QUIET", "HUNTER"})) {
    std::fprintf(stderr, "cannot compile the programs\n");
    return 1;
  }
  std::vector<std::pair<std::string, std::string>> values, cores;
  bool met = false;
  for (const Build& b : builds) {
    struct Times {
      double wall = 0, cpu = 0;
    };
    auto wall = [&](const char* jobs) {
      std::vector<double> times, cpu;
      for (int i = 0; i < 3; ++i) {
        const RunResult r = Run(
            {b.Korvanta().string(), "tournament", "DEMO", "DEMOFOE", "DEMO2", "HUNTER", "QUIET",
             "LIMIT", "--field", "DEMO", "--duels", "20", "--max-turns", "20000", "--jobs", jobs},
            play.dir);
        if (r.status != 0) return Times{};
        times.push_back(r.wallSeconds);
        cpu.push_back(r.cpuSeconds);
      }
      return Times{Median(times), Median(cpu)};
    };
    const Times one = wall("1"), fifteen = wall("15");
    const double speedup = fifteen.wall > 0 ? one.wall / fifteen.wall : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2fx (%.3f/%.3f s)", speedup, one.wall, fifteen.wall);
    values.emplace_back(b.label, text);
    std::snprintf(text, sizeof text, "cpu %.2fx, %.0f %% busy",
                  one.cpu > 0 ? fifteen.cpu / one.cpu : 0,
                  fifteen.wall > 0 ? 100 * fifteen.cpu / fifteen.wall / 15 : 0);
    cores.emplace_back(b.label, text);
    if (&b == &builds.front()) met = speedup >= 13.5;
  }
  PrintFigure("tournament of 6, --jobs 15 against --jobs 1", ">= 13.5x", values, met);
  // What the cores did has no goal of its own: it says where the figure above lost.
  std::printf("%-58s %-21s", "  its CPU time at 15 jobs against 1; the 15 cores busy", "");
  for (const auto& [label, value] : cores) std::printf("  %s %-14s", label.c_str(), value.c_str());
  std::printf("\n");
  return 0;
}
