// How soon a command-line run of the programs is done, as whole processes: the version, a
// listing of a code file, a one-turn duel, the median of 30 runs each after 5 unmeasured ones,
// the builds taking turns run by run (a compile would measure its file's flush to disk
// instead). None of them opens a window, so none may pay for loading the window's libraries.
// Goal: 1.5 ms each, fork and exec of this process included.
#include <cstdio>
#include <string>
#include <vector>

#include "process_bench.h"

namespace {

using namespace bench;

// A few runs first, so neither build pays for the page cache or a core waking up.
constexpr int kWarmUpRuns = 5;
constexpr int kRuns = 30;

}  // namespace

int main(int, char** argv) {
  const std::vector<Build> builds = Builds(argv[0]);
  PlayFolder play;
  play.Write("SITTER.prg", "S        WAIT\n         JMP S\n");

  struct Case {
    const char* figure;
    std::string program;  // beside korvanta
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"korvanta --version, start to end", "korvanta", {"--version"}},
      {"korvanta disasm of a small code file", "korvanta", {"disasm", "SITTER.cod"}},
      {"korvanta duel of one turn", "korvanta", {"duel", "SITTER", "SITTER", "--max-turns", "1"}},
      {"korvanta-setup --version, start to end", "korvanta-setup", {"--version"}},
  };
  constexpr double kGoal = 0.0015;
  for (const Build& b : builds) {
    if (!Compile(b, play, {"SITTER"})) {
      std::fprintf(stderr, "%s: cannot compile the program\n", b.Korvanta().c_str());
      return 1;
    }
  }
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> args;
    for (const Build& b : builds) {
      args.push_back({(b.dir / c.program).string()});
      args.back().insert(args.back().end(), c.args.begin(), c.args.end());
    }
    std::vector<std::vector<double>> times(builds.size());
    std::vector<bool> ok(builds.size(), true);
    TakeTurns(builds.size(), kWarmUpRuns + kRuns, [&](size_t k, int round) {
      const RunResult r = Run(args[k], play.dir);
      ok[k] = ok[k] && r.status == 0;
      if (round >= kWarmUpRuns) times[k].push_back(r.wallSeconds);
      return true;
    });
    std::vector<std::pair<std::string, std::string>> values;
    bool met = true;
    for (size_t k = 0; k < builds.size(); ++k) {
      const double seconds = Median(times[k]);
      char text[32];
      std::snprintf(text, sizeof text, ok[k] ? "%.2f ms" : "failed", seconds * 1000);
      values.emplace_back(builds[k].label, text);
      if (k == 0) met = ok[k] && seconds <= kGoal;
    }
    PrintFigure(c.figure, "<= 1.5 ms", values, met);
  }
  return 0;
}
