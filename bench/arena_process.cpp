// The arena's speed as whole processes of `korvanta duel`: two programs at the language's
// limit (50 instructions a tank a turn, 6 shells in flight) and a busy pair (an action every
// turn, sensing between). Goals: 1 000 000 and 5 000 000 turns a second.
#include <cstdio>
#include <string>

#include "process_bench.h"

namespace {

using namespace bench;

// 49 instant instructions, a FILO over 9 cells and the JMP back: every turn runs the full
// budget of 50 and fires, so each tank always has 3 shells in the air. The tanks stand in
// different columns facing north and never hit each other.
std::string LimitProgram() {
  const char* block[7] = {"SEEK F,ROCK", "LOOK R,A", "TOUCH B,USED", "ADD A,3",
                          "CMP A,B",     "SEEK L,TANK", "MOV B,X"};
  std::string text;
  for (int i = 0; i < 49; ++i) {
    text += (i == 0 ? "TOP      " : "         ");
    text += block[i % 7];
    text += '\n';
  }
  text += "         FILO 9\n         JMP TOP\n";
  return text;
}

// A hunter and a wanderer: move, turn, sense, fire and lay mines, turn after turn.
const char* kHunter =
    "         IFSHT H\n"
    "S        SEEK F,TANK\n"
    "         JZ SHOOT\n"
    "         RADAR\n"
    "         JNZ AIM\n"
    "         TOUCH F,USED\n"
    "         JZ TURN\n"
    "         FORWD 2\n"
    "         LOOK R,2\n"
    "         CMP X,4\n"
    "         JNZ S\n"
    "         TRGT 1\n"
    "         JMP S\n"
    "TURN     RIGHT 1\n"
    "         JMP S\n"
    "AIM      ABS A,X\n"
    "         SGN B,Y\n"
    "         FIRE 3\n"
    "         JMP S\n"
    "SHOOT    FILO X\n"
    "         JMP S\n"
    "H        LEFT 1\n"
    "         IRET\n";
const char* kWanderer =
    "         IFRAD H\n"
    "S        MOV C,3\n"
    "L        FORWD 1\n"
    "         TOUCH R,EMPTY\n"
    "         JNZ N\n"
    "         RIGHT 1\n"
    "N        SEEK L,BARREL\n"
    "         JNZ M\n"
    "         TLFT 1\n"
    "         FILO 4\n"
    "         TRGT 1\n"
    "M        LOOP L,C\n"
    "         MINE\n"
    "         BACK 2\n"
    "         JMP S\n"
    "H        PUSH A\n"
    "         RADAR\n"
    "         POP A\n"
    "         IRET\n";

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
  play.Write("HUNTER.prg", kHunter);
  play.Write("WANDER.prg", kWanderer);

  struct Case {
    const char* figure;
    double goal;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"arena at the limit (50 instructions, 6 shells), turns/s", 1e6,
       {"LIMIT", "LIMIT", "--start1", "2,5,0", "--start2", "7,5,0", "--max-turns", "400000"}},
      {"arena, two busy programs, turns/s", 5e6,
       {"HUNTER", "WANDER", "--duels", "255", "--atoms", "20", "--max-turns", "2000"}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> values;
    bool met = true;
    for (const Build& b : builds) {
      if (!Compile(b, play, {"LIMIT", "HUNTER", "WANDER"})) {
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
