// The tournament's use of the cores: the wall time of `korvanta tournament` of 6 programs
// (short and long duels mixed) with --jobs 1 against --jobs 15. Goal: at least 12 times
// faster. The machine's other load shows in the figure; it needs 15 idle cores.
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
  std::vector<std::pair<std::string, std::string>> values;
  bool met = false;
  for (const Build& b : builds) {
    auto wall = [&](const char* jobs) {
      std::vector<double> times;
      for (int i = 0; i < 3; ++i) {
        const RunResult r = Run(
            {b.Korvanta().string(), "tournament", "DEMO", "DEMOFOE", "DEMO2", "HUNTER", "QUIET",
             "LIMIT", "--field", "DEMO", "--duels", "20", "--max-turns", "20000", "--jobs", jobs},
            play.dir);
        if (r.status != 0) return 0.0;
        times.push_back(r.wallSeconds);
      }
      return Median(times);
    };
    const double one = wall("1"), fifteen = wall("15");
    const double speedup = fifteen > 0 ? one / fifteen : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2fx (%.2f/%.2f s)", speedup, one, fifteen);
    values.emplace_back(b.label, text);
    if (&b == &builds.front()) met = speedup >= 12;
  }
  PrintFigure("tournament of 6, --jobs 15 against --jobs 1", ">= 12x", values, met);
  return 0;
}
