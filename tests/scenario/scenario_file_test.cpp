// Scenario files: the lines as read and written, and the start keys of the last line.
#include "scenario/scenario_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A literal becomes a view that ends at its first zero byte, so a text passed this way cannot
// contain one.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string Text(const TextPageLine& line) {
  return std::string(reinterpret_cast<const char*>(line.chars), line.length);
}
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ScenarioFileTest, ReadsNamesAndDescriptionWhateverEndsTheLines) {
  // CR LF together, a lone LF and a lone CR each end one line. The double CR LF after "second"
  // therefore yields exactly one empty line, and "last" lands in lines[3].
  const Scenario s = ParseScenario(Bytes("FOE\r\nPLAIN\nfirst\rsecond\r\n\r\nlast"));
  EXPECT_EQ(s.program, "FOE");
  EXPECT_EQ(s.field, "PLAIN");
  EXPECT_EQ(Text(s.lines[0]), "first");
  EXPECT_EQ(Text(s.lines[1]), "second");
  EXPECT_EQ(Text(s.lines[2]), "");
  EXPECT_EQ(Text(s.lines[3]), "last");  // a last line without its end counts
  for (int i = 4; i < 11; ++i) EXPECT_EQ(s.lines[i].length, 0);
}

TEST(ScenarioFileTest, CutsOverlongLinesStopsAtTheEleventhAndAtEndOfFileMark) {
  std::string text = "ABCDEFGHIJ\r\nFIELD12345\r\n" + std::string(40, 'x') + "\r\n";
  // The x line is lines[0], so these ten fill lines[1] to lines[10] and "ignored" is a twelfth
  // text line. Finding "line11" in lines[10] also shows that the cut-off rest of a long line is
  // dropped, not carried into the next one.
  for (int i = 2; i <= 11; ++i) text += "line" + std::to_string(i) + "\r\n";
  text += "ignored\r\n";
  const Scenario s = ParseScenario(Bytes(text));
  EXPECT_EQ(s.program, "ABCDEFGH");
  EXPECT_EQ(s.field, "FIELD123");
  EXPECT_EQ(Text(s.lines[0]), std::string(28, 'x'));
  EXPECT_EQ(Text(s.lines[10]), "line11");

  // The literal is split after \x1A because a hex escape takes every hex digit that follows, and
  // the "a" and "f" of "after" are such digits.
  const Scenario cut =
      ParseScenario(Bytes("P\r\nF\r\nkept\x1A"
                          "after\r\nmore\r\n"));
  EXPECT_EQ(Text(cut.lines[0]), "kept");
  EXPECT_EQ(cut.lines[1].length, 0);
}

TEST(ScenarioFileTest, KeepsBytesAsTheyAre) {
  const Scenario s = ParseScenario(Bytes("P\r\nF\r\n\x80\x91\x7F\x01\tz"));
  EXPECT_EQ(Text(s.lines[0]), "\x80\x91\x7F\x01\tz");
}

TEST(ScenarioFileTest, WritesThirteenLinesWithoutTrailingBlanks) {
  Scenario s;
  std::string empty;
  // Thirteen ends are the program, the field and the eleven text lines; even an empty scenario
  // writes them all.
  for (int i = 0; i < 13; ++i) empty += "\r\n";
  EXPECT_EQ(Text(ScenarioBytes(s)), empty);
  s.program = "FOE";
  s.field = "RIVER";
  // Only blanks at the end of a line go. A line of nothing but blanks becomes empty, while leading
  // and inner blanks stay, as in lines[10].
  s.lines[0] = MakePageLine("ABC   ");
  s.lines[1] = MakePageLine("    ");
  s.lines[10] = MakePageLine(" a b \x8C ");
  std::string expected = "FOE\r\nRIVER\r\nABC\r\n\r\n";
  for (int i = 2; i < 10; ++i) expected += "\r\n";
  expected += " a b \x8C\r\n";
  EXPECT_EQ(Text(ScenarioBytes(s)), expected);
  // What is written reads back as the same scenario, blanks aside.
  const Scenario back = ParseScenario(ScenarioBytes(s));
  EXPECT_EQ(back.program, "FOE");
  EXPECT_EQ(Text(back.lines[0]), "ABC");
  EXPECT_EQ(Text(back.lines[10]), " a b \x8C");
}

TEST(ScenarioFileTest, StartKeysOfAFullLine) {
  // This line has exactly 28 characters, the longest a line can be, so the value of the last key
  // ends with the line and not at a blank. Case matters: small x, y, d and capital X, Y, D are
  // separate keys.
  const StartValues v = StartValuesOf(MakePageLine("x:3 y:4 d:1 X:6 Y:5 D:3 a:20"));
  EXPECT_EQ(v.x1, 3);
  EXPECT_EQ(v.y1, 4);
  EXPECT_EQ(v.dir1, 1);
  EXPECT_EQ(v.x2, 6);
  EXPECT_EQ(v.y2, 5);
  EXPECT_EQ(v.dir2, 3);
  EXPECT_EQ(v.atoms, 20);
  // 255 stands for a key that is absent, and StartKey gives the same value for one it refuses.
  const StartValues none = StartValuesOf(MakePageLine("nothing here"));
  for (uint8_t value : {none.atoms, none.x1, none.y1, none.dir1, none.x2, none.y2, none.dir2}) {
    EXPECT_EQ(value, 255);
  }
}

TEST(ScenarioFileTest, StartKeyValues) {
  struct Case {
    const char* line;
    char letter;
    int max;
    int expected;
  };
  // A value runs from the colon to the next blank or the line's end and must be a number
  // throughout, so "X: 5" is empty and a comma or tab spoils it. The first match counts, even
  // inside a word: "zX:7 X:2" gives 7. The maximum itself is allowed. 65636 is 65536 + 100 and
  // $10005 is 65536 + 5; both must be refused, not wrapped to 16 bits and accepted.
  const Case cases[] = {
      {"X: 5", 'X', 9, 255},      {"X:5,", 'X', 9, 255},       {"X:12", 'X', 9, 255},
      {"a:100", 'a', 100, 100},   {"a:101", 'a', 100, 255},    {"X:5", 'x', 9, 255},
      {"zX:7 X:2", 'X', 9, 7},    {"X:$9", 'X', 9, 9},         {"X:$A", 'X', 9, 255},
      {"a:$1f", 'a', 100, 31},    {"X:+4", 'X', 9, 4},         {"X:-0", 'X', 9, 0},
      {"X:-1", 'X', 9, 255},      {"X:", 'X', 9, 255},         {"X:$", 'X', 9, 255},
      {"a:65636", 'a', 100, 255}, {"a:$10005", 'a', 100, 255}, {"X:007", 'X', 9, 7},
      {"D:3\tq", 'D', 3, 255},    {"textX:1", 'X', 9, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartKey(MakePageLine(c.line), c.letter, c.max), c.expected) << c.line;
  }
}

TEST(ScenarioFileTest, OnlyNamesOfCapitalsAndDigitsMayReachAPath) {
  EXPECT_EQ(SafeFileName("FOE7"), "FOE7");
  // One bad character refuses the whole name with an empty result; nothing is filtered out or
  // converted to capitals.
  for (const char* bad : {"", "foe", "A.B", "../X", "A B", "TOOLONGNAME", "\x80"}) {
    EXPECT_EQ(SafeFileName(bad), "") << bad;
  }
}

}  // namespace
