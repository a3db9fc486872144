// `korvanta test`: the .ktest lines it reads and refuses. What it says and exits with, its
// JUnit report and the README's examples are in arena_tools_test.cpp, on real files.
#include "app/test_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads one file that mixes all forms and then checks the cases by their position. The fourth test
// line ends in \r\n and the others in \n, so both line ends must be accepted side by side.
TEST(TestFile, ReadsEachKindOfLine) {
  std::string error;
  const auto file = ParseTestFile(
      "# a comment\n"
      "program HUNTER   # the tank under test\n"
      "vs WILK on WILK.fld seeds 1..20: wins >= 15\n"
      "vs WILK seed 7 as tank 2 atoms 3 max-turns 500: first shot by turn 5\n"
      "vs SAPER seeds 1..50: never hit by a mine in at least 90%\n"
      "vs DEMOFOE seeds 3..4: handler RADAR entered by turn 40 in at least 1 duel\r\n"
      "vs DEMOFOE seeds 3..4: losses < 50%\n"
      "vs DEMOFOE: never destroyed\n",
      error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->program, "HUNTER");
  ASSERT_EQ(file->cases.size(), 6u);
  const TestCase& wins = file->cases[0];
  EXPECT_EQ(wins.line, 3);
  EXPECT_EQ(wins.opponent, "WILK");
  EXPECT_EQ(wins.field, "WILK.fld");
  EXPECT_EQ(wins.firstSeed, 1);
  EXPECT_EQ(wins.lastSeed, 20);
  EXPECT_EQ(wins.expect.kind, TestExpectation::kCount);
  EXPECT_EQ(wins.expect.op, ">=");
  EXPECT_EQ(wins.expect.value, 15);
  const TestCase& shot = file->cases[1];
  // A single seed is stored as a range whose two ends are equal.
  EXPECT_EQ(shot.firstSeed, 7);
  EXPECT_EQ(shot.lastSeed, 7);
  EXPECT_EQ(shot.tank, 2);
  EXPECT_EQ(shot.atoms, 3);
  EXPECT_EQ(shot.maxTurns, 500);
  EXPECT_EQ(shot.expect.kind, TestExpectation::kFirstShotBy);
  EXPECT_EQ(shot.expect.turn, 5);
  // A negative atLeast stands for a line without an "in at least" part.
  EXPECT_LT(shot.expect.atLeast, 0) << "in every duel";
  EXPECT_EQ(file->cases[2].expect.kind, TestExpectation::kNeverMineHit);
  EXPECT_EQ(file->cases[2].expect.atLeast, 90);
  // The same atLeast field holds a share or a number of duels, and this flag tells which: 90 %
  // here, 1 duel in the RADAR case below.
  EXPECT_TRUE(file->cases[2].expect.atLeastPercent);
  const TestExpectation& radar = file->cases[3].expect;
  EXPECT_EQ(radar.kind, TestExpectation::kHandlerEntered);
  // The meaning of what depends on the kind: for an entered handler it selects the handler, for a
  // count it selects the result counted, as with losses further down.
  EXPECT_EQ(radar.what, 0);
  EXPECT_EQ(radar.turn, 40);
  EXPECT_EQ(radar.atLeast, 1);
  EXPECT_FALSE(radar.atLeastPercent);
  EXPECT_EQ(file->cases[4].expect.what, 1);
  EXPECT_TRUE(file->cases[4].expect.percent);
  EXPECT_EQ(file->cases[5].expect.kind, TestExpectation::kNeverDestroyed);
}

TEST(TestFile, RefusesWhatItCannotRead) {
  const struct {
    std::string text;
    const char* error;  // the start of the message
  } cases[] = {
      {"vs WILK seeds 1..20 wins >= 15", "1: a test line is"},
      {"\nversus WILK: wins >= 1", "2: a test line starts"},
      {"vs WILK seeds 20..1: wins >= 1", "1: bad 'seeds 20..1'"},
      {"vs WILK seeds 1..200000: wins >= 1", "1: bad 'seeds 1..200000'"},
      {"vs WILK as tank 3: wins >= 1", "1: bad 'as tank'"},
      {"vs WILK on: wins >= 1", "1: 'on' wants a value"},
      {"vs WILK colour red: wins >= 1", "1: bad 'colour red'"},
      {"vs WILK: wins >= 120%", "1: a share above 100 %"},
      {"vs WILK: wins about 3", "1: no such expectation"},
      {"vs WILK: handler FIRE entered", "1: no such expectation"},
      {"vs WILK: never destroyed mostly", "1: after the expectation: 'mostly'"},
      {"program\n", "1: 'program NAME'"},
      {"program A B\n", "1: 'program NAME'"},
      {"vs WILK: never destroyed" + std::string(100000, ' ') + "x", "1: a line of more than"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The text is cut to 80 characters in failure messages because the last case is over 100000
    // long.
    EXPECT_FALSE(ParseTestFile(c.text, error)) << c.text.substr(0, 80);
    // rfind with position 0 can match only at the very start, so this tests that the message
    // begins with the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text.substr(0, 80) << " -> " << error;
  }
}

}  // namespace
