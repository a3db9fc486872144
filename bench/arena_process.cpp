// The arena's speed as whole processes of `korvanta duel`: two programs at the language's
// limit (50 instructions a tank a turn, 6 shells in flight) and a busy pair (an action every
// turn, sensing between). Goals: 1 000 000 and 5 000 000 turns a second.
#include <cstdio>
#include <string>

#include "process_bench.h"

namespace {

using namespace bench;

// Turns a second of one `korvanta duel` process, the median of `runs`.
double TurnsPerSecond(const Build& b, const PlayFolder& play, const std::vector<std::string>& args,
                      int runs, long& turns) {
  std::vector<double> rates;
  for (int i = 0; i < runs; ++i) {
    std::vector<std::string> full{b.Korvanta().string(), "duel"};
    full.insert(full.end(), args.begin(), args.end());
    full.push_back("--json");
    const RunResult r = Run(full, play.dir);
    turns = TurnsIn(r.out);
    if (r.status != 0 || turns == 0) return 0;
    rates.push_back(turns / r.wallSeconds);
  }
  return Median(rates);
}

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

  struct Case {
    const char* figure;
    double goal;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"arena at the limit (50 instructions, 6 shells), turns/s",
       1e6,
       {"LIMIT", "LIMIT", "--start1", "2,5,0", "--start2", "7,5,0", "--max-turns", "400000"}},
      {"arena, two busy programs, turns/s",
       5e6,
       {"BUSY1", "BUSY2", "--duels", "100", "--atoms", "0", "--max-turns", "5000"}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> values;
    bool met = true;
    for (const Build& b : builds) {
      if (!Compile(b, play, {"LIMIT", "BUSY1", "BUSY2"})) {
        std::fprintf(stderr, "%s: cannot compile the programs\n", b.Korvanta().c_str());
        return 1;
      }
      long turns = 0;
      const double rate = TurnsPerSecond(b, play, c.args, 5, turns);
      values.emplace_back(b.label, Rate(rate));
      if (&b == &builds.front()) met = rate >= c.goal;
    }
    char goal[32];
    std::snprintf(goal, sizeof goal, ">= %.0f/s", c.goal);
    PrintFigure(c.figure, goal, values, met);
  }
  return 0;
}
