// How soon a command-line run of the programs is done, as whole processes: the version, a
// listing of a code file, a one-turn duel, the median of 30 runs each (a compile would measure
// its file's flush to disk instead). None of them opens a window, so none may pay for loading
// the window's libraries. Goal: 1.5 ms each, fork and exec of this process included.
#include <cstdio>
#include <string>
#include <vector>

#include "process_bench.h"

namespace {

using namespace bench;

double MedianSeconds(const std::vector<std::string>& args, const PlayFolder& play, int runs,
                     bool& ok) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const RunResult r = Run(args, play.dir);
    ok = ok && r.status == 0;
    times.push_back(r.wallSeconds);
  }
  return Median(times);
}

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
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> values;
    bool met = true;
    for (const Build& b : builds) {
      if (!Compile(b, play, {"SITTER"})) {
        std::fprintf(stderr, "%s: cannot compile the program\n", b.Korvanta().c_str());
        return 1;
      }
      std::vector<std::string> args{(b.dir / c.program).string()};
      args.insert(args.end(), c.args.begin(), c.args.end());
      bool ok = true;
      const double seconds = MedianSeconds(args, play, 30, ok);
      char text[32];
      std::snprintf(text, sizeof text, ok ? "%.2f ms" : "failed", seconds * 1000);
      values.emplace_back(b.label, text);
      if (&b == &builds.front()) met = ok && seconds <= kGoal;
    }
    PrintFigure(c.figure, "<= 1.5 ms", values, met);
  }
  return 0;
}
