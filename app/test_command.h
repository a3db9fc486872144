// `korvanta test FILE.ktest`: a tank's own tests. Each line of the file names an opponent,
// a field and seeds, and what must hold over those duels (wins, the first shot, mines,
// handlers); the duels run headless, and a JUnit XML report can go to CI.
#pragma once

#include <optional>
#include <string>
#include <vector>

inline constexpr int kTestExitFailed = 1;

// One expectation of a .ktest file.
struct TestExpectation {
  enum Kind {
    kCount,           // wins|losses|draws|aborted OP N[%]
    kFirstShotBy,     // first shot by turn N
    kNeverMineHit,    // never hit by a mine
    kNeverDestroyed,  // never destroyed
    kHandlerEntered,  // handler RADAR|SHOT|SEE entered [by turn N]
  } kind = kCount;
  int what = 0;    // kCount: 0 wins, 1 losses, 2 draws, 3 aborted; kHandlerEntered: the event
  std::string op;  // kCount: >=, <=, >, <, ==
  double value = 0;
  bool percent = false;
  int turn = 0;  // kFirstShotBy, kHandlerEntered (0: any turn)
  // Per-duel expectations: in every duel, or in at least `atLeast` (a share when percent).
  double atLeast = -1;
  bool atLeastPercent = false;
};

struct TestCase {
  int line = 0;
  std::string text;  // the line as written, for the report
  std::string opponent, field;
  int firstSeed = 1, lastSeed = 1;
  int tank = 1;  // the side of the program under test
  int atoms = 5, maxTurns = 1000;
  TestExpectation expect;
};

struct TestFile {
  std::string program;  // from its `program` line; empty when none
  std::vector<TestCase> cases;
};

// Nothing, with "LINE: message", for a file that is not a test file.
std::optional<TestFile> ParseTestFile(const std::string& text, std::string& error);

int TestCommand(const std::vector<std::string>& args);
