// The arena's speed as whole processes of `korvanta duel`, start-up included:
//  - the ceiling: two programs at the language's limit (50 instructions a tank a turn, half of
//    them sensing, and a FILO every turn, so 6 shells are in flight);
//  - the same budget without shells (each turn's full budget, then a WAIT);
//  - a light busy pair (an action every turn, a little sensing between);
//  - the demo pair's 255 duels, where start-up and each duel's set-up count.
// With KORVANTA_OLD_BUILD the builds take turns run by run, so both see the same load; each
// figure is the median of the runs.
#include <cstdio>
#include <string>

#include "process_bench.h"

namespace {

using namespace bench;

std::string Rate(double perSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f/s", perSecond);
  return text;
}

}  // namespace

int main(int, char** argv) {
  const std::vector<Build> builds = Builds(argv[0]);
  PlayFolder play;
  play.Write("LIMIT.prg", LimitProgram());
  play.Write("QUIET.prg", QuietProgram());
  // The busy pair without a way to kill: FIRE without shells is refused, blocks for mines.
  auto harmless = [](std::string text) {
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"FILO", "FIRE"}, {"MINE", "BLOCK"}}) {
      for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, 4, to);
    }
    return text;
  };
  play.Write("BUSY1.prg", harmless(kHunter));
  play.Write("BUSY2.prg", harmless(kWanderer));
  for (const char* f : {"DEMO.cod", "DEMOFOE.cod"}) {
    fs::copy_file(builds.front().dir / "demo" / f, play.dir / f);
  }

  struct Case {
    const char* figure;
    double goal;
    std::vector<std::string> args;
    int runs;
  };
  const Case cases[] = {
      {"ceiling: 50 instructions and a FILO a tank a turn, turns/s",
       2.5e6,
       {"LIMIT", "LIMIT", "--start1", "2,5,0", "--start2", "7,5,0", "--max-turns", "400000"},
       9},
      {"the full budget then WAIT, no shells, turns/s",
       3e6,
       {"QUIET", "QUIET", "--start1", "2,5,0", "--start2", "7,5,0", "--max-turns", "400000"},
       9},
      {"light busy pair, 100 duels, turns/s",
       15e6,
       {"BUSY1", "BUSY2", "--duels", "100", "--atoms", "0", "--max-turns", "5000"},
       15},
      {"demo pair DEMO/DEMOFOE, 255 duels, turns/s",
       4e6,
       {"DEMO", "DEMOFOE", "--duels", "255"},
       31},
  };
  for (const Build& b : builds) {
    if (!Compile(b, play, {"LIMIT", "QUIET", "BUSY1", "BUSY2"})) {
      std::fprintf(stderr, "%s: cannot compile the programs\n", b.Korvanta().c_str());
      return 1;
    }
  }
  for (const Case& c : cases) {
    std::vector<std::vector<double>> rates(builds.size());
    const bool failed = !TakeTurns(builds.size(), c.runs, [&](size_t k, int) {
      std::vector<std::string> full{builds[k].Korvanta().string(), "duel"};
      full.insert(full.end(), c.args.begin(), c.args.end());
      full.push_back("--json");
      const RunResult r = Run(full, play.dir);
      const long turns = TurnsIn(r.out);
      if (r.status != 0 || turns == 0) return false;
      rates[k].push_back(turns / r.wallSeconds);
      return true;
    });
    std::vector<std::pair<std::string, std::string>> values;
    for (size_t k = 0; k < builds.size(); ++k) {
      values.emplace_back(builds[k].label, failed ? "failed" : Rate(Median(rates[k])));
    }
    char goal[32];
    std::snprintf(goal, sizeof goal, ">= %.0f/s", c.goal);
    PrintFigure(c.figure, goal, values, !failed && Median(rates[0]) >= c.goal);
  }
  return 0;
}
