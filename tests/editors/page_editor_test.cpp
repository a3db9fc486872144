// The page editor's keys on the eleven lines, without the screen.
#include "editors/page_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Character codes, which arrive in the character byte; 27, 13 and 8 are the ASCII codes of these
// keys.
constexpr uint8_t kEsc = 27, kEnter = 13, kBackspace = 8;
// Scan codes, which only count when the character byte is 0: Ch(75) would type a K, while Ext(75)
// moves left.
constexpr uint8_t kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kDel = 83;

// The fields stand in the order in which PageEditorKey takes them after the state, and the braces
// in Ch and Ext rely on that order.
struct Key {
  uint8_t character, scan, flags;
};
Key Ch(uint8_t c) { return {c, 0, 0}; }
Key Ext(uint8_t scan, uint8_t flags = 0) { return {0, scan, flags}; }

// Cuts at length and not at the last visible code, so blanks that were typed or padded in show up
// in the comparison.
std::string Text(const TextPageLine& line) {
  return std::string(reinterpret_cast<const char*>(line.chars), line.length);
}

PageEditorState With(std::vector<std::string> lines, int l = 1, int c = 1) {
  PageEditorState s;
  for (size_t i = 0; i < lines.size(); ++i) s.lines[i] = MakePageLine(lines[i]);
  s.line = l;
  s.column = c;
  return s;
}

// Drops the result of each key, so tests of ends or redraw call PageEditorKey themselves.
void Press(PageEditorState& s, const std::vector<Key>& keys) {
  for (const Key& k : keys) PageEditorKey(s, k.character, k.scan, k.flags);
}

// Strips the empty lines at the bottom, so an expected page needs only its lines down to the last
// one with text, and an untouched page compares equal to {}. Empty lines above text stay, and so
// does a line of blanks, because its length is not 0.
std::vector<std::string> Lines(const PageEditorState& s) {
  std::vector<std::string> out;
  for (const TextPageLine& line : s.lines) out.push_back(Text(line));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// The cursor starts at line l, column c and must finish at endL, endC; what names the row in a
// failure message.
struct Case {
  const char* what;
  std::vector<std::string> before;
  int l, c;
  std::vector<Key> keys;
  std::vector<std::string> after;
  int endL, endC;
};

TEST(PageEditorTest, KeysOfTheTable) {
  // Columns run from 1 to 28, and the place after the text is length + 1. With "ab" and the cursor
  // in column 5, typing x fills columns 3 and 4 with blanks, giving "ab  x" and column 6. From
  // column 9 of "abc", Backspace goes to 3 + 1 = 4 and deletes nothing. After a full line the sum
  // would be 29, so the cursor stops at 28.
  const Case cases[] = {
      {"typing inserts and moves right", {"ac"}, 1, 2, {Ch('b')}, {"abc"}, 1, 3},
      {"typing past the end pads with blanks", {"ab"}, 1, 5, {Ch('x')}, {"ab  x"}, 1, 6},
      {"typing on an empty line pads", {}, 2, 3, {Ch('q')}, {"", "  q"}, 2, 4},
      {"a full line loses its last code",
       {std::string(28, 'a')},
       1,
       1,
       {Ch('b')},
       {"b" + std::string(27, 'a')},
       1,
       2},
      {"column 28 wraps to the next line",
       {},
       3,
       28,
       {Ch('z')},
       {"", "", std::string(27, ' ') + "z"},
       4,
       1},
      {"column 28 of line 11 stays on line 11",
       {},
       11,
       28,
       {Ch('z')},
       {"", "", "", "", "", "", "", "", "", "", std::string(27, ' ') + "z"},
       11,
       1},
      {"code 127 is a character", {}, 1, 1, {Ch(127)}, {"\x7F"}, 1, 2},
      {"control codes insert nothing", {"ab"}, 1, 2, {Ch(1), Ch(10), Ch(9), Ch(200)}, {"ab"}, 1, 2},
      {"Enter splits at the cursor", {"abcd", "x"}, 1, 3, {Ch(kEnter)}, {"ab", "cd", "x"}, 2, 1},
      {"Enter at column 1 moves the line down", {"abc"}, 1, 1, {Ch(kEnter)}, {"", "abc"}, 2, 1},
      {"Enter past the end leaves the line and an empty one",
       {"ab", "z"},
       1,
       7,
       {Ch(kEnter)},
       {"ab", "", "z"},
       2,
       1},
      {"Enter loses line 11",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
       2,
       1,
       {Ch(kEnter)},
       {"1", "", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       3,
       1},
      {"Enter on line 11 does nothing",
       {"", "", "", "", "", "", "", "", "", "", "abc"},
       11,
       2,
       {Ch(kEnter)},
       {"", "", "", "", "", "", "", "", "", "", "abc"},
       11,
       2},
      {"Backspace deletes before the cursor", {"abc"}, 1, 3, {Ch(kBackspace)}, {"ac"}, 1, 2},
      {"Backspace far past the end only moves", {"abc"}, 1, 9, {Ch(kBackspace)}, {"abc"}, 1, 4},
      {"Backspace just past the end deletes the last",
       {"abc"},
       1,
       4,
       {Ch(kBackspace)},
       {"ab"},
       1,
       3},
      {"Backspace at column 1 goes to the end above",
       {"abc", "de"},
       2,
       1,
       {Ch(kBackspace)},
       {"abc", "de"},
       1,
       4},
      {"Backspace at column 1 of line 1 does nothing",
       {"abc"},
       1,
       1,
       {Ch(kBackspace)},
       {"abc"},
       1,
       1},
      {"Backspace on an empty line removes it",
       {"abc", "", "de"},
       2,
       5,
       {Ch(kBackspace)},
       {"abc", "de"},
       1,
       4},
      {"Backspace up to a full line stops at 28",
       {std::string(28, 'a'), ""},
       2,
       1,
       {Ch(kBackspace)},
       {std::string(28, 'a')},
       1,
       28},
      {"Backspace on empty line 1 keeps the column",
       {"", "abc"},
       1,
       9,
       {Ch(kBackspace)},
       {"abc"},
       1,
       9},
      {"then typing pads the moved-up line",
       {"", "abc"},
       1,
       6,
       {Ch(kBackspace), Ch('x')},
       {"abc  x"},
       1,
       7},
      {"typed blanks count as length",
       {},
       1,
       1,
       {Ch('a'), Ch(' '), Ch(' '), Ext(kHome), Ext(kEnd)},
       {"a  "},
       1,
       4},
      {"Del deletes at the cursor", {"abc"}, 1, 2, {Ext(kDel)}, {"ac"}, 1, 2},
      {"Del past the end does nothing", {"abc"}, 1, 4, {Ext(kDel)}, {"abc"}, 1, 4},
      {"Del on an empty line removes it, the cursor stays",
       {"a", "", "b"},
       2,
       7,
       {Ext(kDel)},
       {"a", "b"},
       2,
       7},
      {"Home and End", {"abcd"}, 1, 3, {Ext(kEnd)}, {"abcd"}, 1, 5},
      {"End of a full line is 28",
       {std::string(28, 'a')},
       1,
       1,
       {Ext(kEnd)},
       {std::string(28, 'a')},
       1,
       28},
      {"arrows stop at the edges", {}, 1, 1, {Ext(kUp), Ext(kLeft)}, {}, 1, 1},
      {"arrows stop at the far edges", {}, 11, 28, {Ext(kDown), Ext(kRight)}, {}, 11, 28},
      {"arrows move",
       {},
       5,
       5,
       {Ext(kUp), Ext(kLeft), Ext(kLeft), Ext(kDown), Ext(kDown)},
       {},
       6,
       3},
      {"other extended keys do nothing",
       {"ab"},
       1,
       2,
       {Ext(59), Ext(82), Ext(16), Ext(50)},
       {"ab"},
       1,
       2},
  };
  // Each row gets a state of its own, so a failed row cannot disturb the next one.
  for (const Case& c : cases) {
    PageEditorState s = With(c.before, c.l, c.c);
    Press(s, c.keys);
    EXPECT_EQ(Lines(s), c.after) << c.what;
    EXPECT_EQ(s.line, c.endL) << c.what;
    EXPECT_EQ(s.column, c.endC) << c.what;
  }
}

TEST(PageEditorTest, PolishLettersFollowShiftAndCapsLock) {
  struct Letter {
    uint8_t scan, upper, lower;
  };
  // Every lower code is its upper code plus 9: the capitals fill 128 to 136 and the small letters
  // 137 to 145.
  const Letter letters[] = {{18, 130, 139}, {24, 133, 142}, {30, 128, 137},
                            {31, 134, 143}, {38, 131, 140}, {44, 136, 145},
                            {45, 135, 144}, {46, 129, 138}, {49, 132, 141}};
  for (const Letter& l : letters) {
    EXPECT_EQ(PolishLetter(l.scan, 0), l.lower);
    EXPECT_EQ(PolishLetter(l.scan, kLeftShiftFlag), l.upper);
    EXPECT_EQ(PolishLetter(l.scan, kRightShiftFlag), l.upper);
    // Both Shift keys together count as one Shift; they do not cancel each other.
    EXPECT_EQ(PolishLetter(l.scan, kLeftShiftFlag | kRightShiftFlag), l.upper);
    EXPECT_EQ(PolishLetter(l.scan, kCapsLockFlag), l.upper);
    // Caps Lock and Shift do cancel, which gives the small letter again.
    EXPECT_EQ(PolishLetter(l.scan, kCapsLockFlag | kLeftShiftFlag), l.lower);
    // Ctrl, Alt, Num Lock and the rest of the byte play no part.
    EXPECT_EQ(PolishLetter(l.scan, 0x3C | 0x80 | 0x20), l.lower);
  }
  // Runs from the lowest to the highest listed scan code. The 23 codes between them that are not
  // listed must give 0, which means no letter.
  for (int scan = 18; scan <= 49; ++scan) {
    bool listed = false;
    for (const Letter& l : letters) listed |= l.scan == scan;
    if (!listed) {
      EXPECT_EQ(PolishLetter(uint8_t(scan), 0), 0) << scan;
    }
  }
  PageEditorState s = With({"ab"}, 1, 2);
  // Scan 30 with Caps Lock gives 128 (0x80), scan 38 without flags gives 140 (0x8C), and scan 19
  // is not a letter key and inserts nothing. Two insertions take the cursor from column 2 to 4.
  Press(s, {Ext(30, kCapsLockFlag), Ext(38), Ext(19)});
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x8C
  // escape.
  EXPECT_EQ(Lines(s), std::vector<std::string>{"a\x80\x8C"
                                               "b"});
  EXPECT_EQ(s.column, 4);
}

TEST(PageEditorTest, EscEndsAndTheRedrawsAreThoseOfTheTable) {
  PageEditorState s = With({"abc"}, 1, 2);
  EXPECT_TRUE(PageEditorKey(s, kEsc, 0, 0).ends);
  EXPECT_EQ(Lines(s), std::vector<std::string>{"abc"});
  struct Redraw {
    Key key;
    PageRedraw redraw;
  };
  // Del and Backspace act inside "abc" here, so one line is enough; Enter also moves the lines
  // below, so everything is redrawn. Keys that only move the cursor ask for no redraw.
  const Redraw redraws[] = {{Ch('x'), PageRedraw::kLine},        {Ext(kDel), PageRedraw::kLine},
                            {Ch(kBackspace), PageRedraw::kLine}, {Ch(kEnter), PageRedraw::kAll},
                            {Ext(kHome), PageRedraw::kNone},     {Ext(kDown), PageRedraw::kNone}};
  for (const Redraw& r : redraws) {
    PageEditorState t = With({"abc", "de"}, 1, 2);
    const PageKeyResult result = PageEditorKey(t, r.key.character, r.key.scan, r.key.flags);
    EXPECT_EQ(result.redraw, r.redraw);
    EXPECT_FALSE(result.ends);
  }
}

// Random keys keep the lines within 28 codes and the cursor on the page.
TEST(PageEditorTest, RandomKeysKeepTheStateInRange) {
  // Esc is left out, as the loop does not look at ends. Ext(30, 1) brings in the Polish letter
  // path.
  const Key pool[] = {Ch('a'),     Ch(' '),    Ch(kEnter), Ch(kBackspace), Ext(kDel),
                      Ext(kHome),  Ext(kEnd),  Ext(kUp),   Ext(kDown),     Ext(kLeft),
                      Ext(kRight), Ext(30, 1), Ch(127)};
  // The fixed seed gives the same keys on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  PageEditorState s;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245 + 12345;
    // Uses the upper half of the seed, because the low bits of such a generator repeat after short
    // periods.
    const Key& k = pool[(seed >> 16) % (sizeof pool / sizeof pool[0])];
    PageEditorKey(s, k.character, k.scan, k.flags);
    // Checked after every key, and ASSERT stops at the first bad state, before another key works
    // on a cursor that is off the page.
    ASSERT_GE(s.line, 1);
    ASSERT_LE(s.line, 11);
    ASSERT_GE(s.column, 1);
    ASSERT_LE(s.column, 28);
    for (const TextPageLine& line : s.lines) ASSERT_LE(line.length, 28);
  }
}

}  // namespace
