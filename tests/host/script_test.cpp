// Script lines and key names of the headless runs.
#include "host/common/script.h"

#include <gtest/gtest.h>

#include "host/common/keys.h"

namespace host {
namespace {

// Rows of the table below are filled by position, so the order of these fields matters: a new
// field belongs at the end, or every row that reaches past its place shifts. A row may stop early,
// and the defaults it leaves are still compared, so a command that sets a field it has no use for
// fails.
struct GoodLine {
  const char* line;
  ScriptOp op;
  // What the command must carry; the fields a command does not use are left at their default.
  double seconds = 0;
  // Written as {{scan, extended}, modifiers}: "key ctrl+alt+Del" gives {{0x53, true}, kModCtrl |
  // kModAlt}.
  KeyChord chord = {};
  const char* text = "";
  int x = 0, y = 0;
  uint16_t buttons = 0;
  // "keycode 0x17 0x11" fills character, then scan. The "flags" row has to spell out zeros for
  // both to reach value.
  uint8_t character = 0, scan = 0, value = 0;
};

TEST(ScriptLine, GoodLinesGiveTheirCommand) {
  const GoodLine cases[] = {
      {"wait 3.5", ScriptOp::kWait, 3.5},
      {"  wait 0   # nothing", ScriptOp::kWait, 0},
      {"wait 90", ScriptOp::kWait, 90},
      {"key F6", ScriptOp::kKey, 0, {{0x40, false}, 0}},
      {"key enter", ScriptOp::kKey, 0, {{0x1C, false}, 0}},
      {"key Up", ScriptOp::kKey, 0, {{0x48, true}, 0}},
      {"key Shift+F1", ScriptOp::kKey, 0, {{0x3B, false}, kModShift}},
      {"key Ctrl+W", ScriptOp::kKey, 0, {{0x11, false}, kModCtrl}},
      {"key Alt+X", ScriptOp::kKey, 0, {{0x2D, false}, kModAlt}},
      {"key ctrl+alt+Del", ScriptOp::kKey, 0, {{0x53, true}, kModCtrl | kModAlt}},
      {"type MOV A,5      # characters", ScriptOp::kType, 0, {}, "MOV A,5"},
      {"type a\\#b \\\\ c", ScriptOp::kType, 0, {}, "a#b \\ c"},
      {"type x#y", ScriptOp::kType, 0, {}, "x#y"},
      {"mouse 120 45", ScriptOp::kMouse, 0, {}, "", 120, 45},
      {"mouse 319 199", ScriptOp::kMouse, 0, {}, "", 319, 199},
      {"click left", ScriptOp::kClick, 0, {}, "", 0, 0, kLeftButton},
      {"press right", ScriptOp::kPress, 0, {}, "", 0, 0, kRightButton},
      {"release left", ScriptOp::kRelease, 0, {}, "", 0, 0, kLeftButton},
      {"snap menu.png", ScriptOp::kSnap, 0, {}, "menu.png"},
      {"snap my shot.png # with a blank", ScriptOp::kSnap, 0, {}, "my shot.png"},
      {"dump menu.vga", ScriptOp::kDump, 0, {}, "menu.vga"},
      {"keycode 0x17 0x11", ScriptOp::kKeycode, 0, {}, "", 0, 0, 0, 0x17, 0x11},
      {"keycode 0 72", ScriptOp::kKeycode, 0, {}, "", 0, 0, 0, 0, 72},
      {"flags 0x02", ScriptOp::kFlags, 0, {}, "", 0, 0, 0, 0, 0, 2},
      {"settle", ScriptOp::kSettle},
      {"quit\r", ScriptOp::kQuit},
  };
  for (const GoodLine& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<ScriptCommand> command;
    std::string error;
    // The 7 is an arbitrary line number that must come back in command->line. The asserts end the
    // test at the first bad row, since the checks below read through the optional.
    ASSERT_TRUE(ParseScriptLine(c.line, 7, command, error)) << error;
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->op, c.op);
    EXPECT_EQ(command->line, 7);
    EXPECT_DOUBLE_EQ(command->seconds, c.seconds);
    EXPECT_EQ(command->chord, c.chord);
    EXPECT_EQ(command->text, c.text);
    EXPECT_EQ(command->x, c.x);
    EXPECT_EQ(command->y, c.y);
    EXPECT_EQ(command->buttons, c.buttons);
    EXPECT_EQ(command->character, c.character);
    EXPECT_EQ(command->scan, c.scan);
    EXPECT_EQ(command->value, c.value);
  }
}

// A line without a command is still a success: the parser returns true and leaves the optional
// empty, which sets it apart from a bad line. A lone carriage return counts as blank, so empty
// lines of CRLF scripts pass.
TEST(ScriptLine, BlankAndCommentLinesGiveNothing) {
  for (const char* line : {"", "   ", "# a comment", "   # indented comment", "\t\r"}) {
    std::optional<ScriptCommand> command;
    std::string error;
    EXPECT_TRUE(ParseScriptLine(line, 1, command, error)) << line;
    EXPECT_FALSE(command.has_value()) << line;
  }
}

// In the "type" row the byte 0xE9 must be reported as 233; read as a signed char it would come out
// as -23.
TEST(ScriptLine, BadLinesSayWhatIsWrong) {
  struct Bad {
    const char* line;
    const char* message;  // a part of the error
  };
  const Bad cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"wait", "missing argument"},
      {"wait 1 2", "too many arguments"},
      {"wait -1", "bad number of seconds"},
      {"wait 1.5s", "bad number of seconds"},
      {"wait nan", "bad number of seconds"},
      {"wait 1e300", "bad number of seconds"},
      {"key", "missing argument"},
      {"key F13", "unknown key name 'F13'"},
      {"key Hyper+A", "unknown modifier 'Hyper'"},
      {"key Shift+", "empty part"},
      {"key Ctrl+Win", "unknown key name 'Win'"},
      {"type", "missing argument"},
      {"type caf\xe9", "cannot type character code 233"},
      {"mouse 320 0", "within 0..319, 0..199"},
      {"mouse 0 200", "within 0..319, 0..199"},
      {"mouse -1 0", "within"},
      {"mouse 10", "missing argument"},
      {"click middle", "unknown button 'middle'"},
      {"snap", "missing file name"},
      {"snap # only a comment", "missing file name"},
      // Snapshots stay in the snap folder.
      {"snap ../x.png", "not a plain file name"},
      {"snap /tmp/x.png", "not a plain file name"},
      {"snap a/b/c.png", "not a plain file name"},
      {"dump ..", "not a plain file name"},
      {"dump a\x1b[2Jb", "not a plain file name"},
      // Nothing but pictures and dumps: the data file or settings beside them stay whole.
      {"snap korvanta.dat", "ends in .png"},
      {"snap .png", "ends in .png"},
      {"snap menu.vga", "ends in .png"},
      {"dump korvanta.cfg", "ends in .vga"},
      {"dump menu.png", "ends in .vga"},
      {"keycode 256 0", "within 0..255"},
      {"keycode 0x 1", "within 0..255"},
      {"flags 0x1FF", "within 0..255"},
      {"settle now", "too many arguments"},
      {"quit 1", "too many arguments"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<ScriptCommand> command;
    std::string error;
    EXPECT_FALSE(ParseScriptLine(c.line, 1, command, error));
    // Only a part of the message is matched, so its wording around that part may change without
    // breaking the table.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Script, ErrorsCarryTheirLineNumber) {
  std::vector<ScriptCommand> commands;
  ScriptError error;
  ASSERT_FALSE(ParseScript("# start\nwait 1\n\nkey F6\nfoo\nkey F7\n", commands, error));
  EXPECT_EQ(error.line, 5);
  EXPECT_NE(error.message.find("foo"), std::string::npos);
}

TEST(Script, WholeScriptKeepsOrderAndLines) {
  std::vector<ScriptCommand> commands;
  ScriptError error;
  ASSERT_TRUE(ParseScript("wait 1\r\n# x\nkey Esc\nquit", commands, error)) << error.message;
  // Must stop the test on a wrong count, because the entries are indexed right after.
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].op, ScriptOp::kWait);
  EXPECT_EQ(commands[1].op, ScriptOp::kKey);
  EXPECT_EQ(commands[1].line, 3);
  EXPECT_EQ(commands[2].op, ScriptOp::kQuit);
  EXPECT_EQ(commands[2].line, 4);
}

// A second value of true marks an extended key, one sent with the 0xE0 prefix in set 1; where it
// is left out the key is a plain one. Names match in either case, as "f12" and "ESCAPE" show.
TEST(KeyNames, NamesGiveSet1ScanCodes) {
  const std::pair<const char*, KeyCode> cases[] = {
      {"F1", {0x3B}},          {"F10", {0x44}},        {"f12", {0x58}},
      {"Esc", {0x01}},         {"ESCAPE", {0x01}},     {"Enter", {0x1C}},
      {"Tab", {0x0F}},         {"Backspace", {0x0E}},  {"Space", {0x39}},
      {"Up", {0x48, true}},    {"Down", {0x50, true}}, {"Left", {0x4B, true}},
      {"Right", {0x4D, true}}, {"Home", {0x47, true}}, {"End", {0x4F, true}},
      {"PgUp", {0x49, true}},  {"PgDn", {0x51, true}}, {"Ins", {0x52, true}},
      {"Del", {0x53, true}},   {"A", {0x1E}},          {"z", {0x2C}},
      {"Q", {0x10}},           {"M", {0x32}},          {"1", {0x02}},
      {"9", {0x0A}},           {"0", {0x0B}},
  };
  for (const auto& [name, want] : cases) {
    KeyCode key;
    ASSERT_TRUE(LookupKeyName(name, key)) << name;
    EXPECT_EQ(key, want) << name;
  }
  // Names that match no key, the empty one included, are refused by the return value.
  KeyCode key;
  EXPECT_FALSE(LookupKeyName("", key));
  EXPECT_FALSE(LookupKeyName("F0", key));
  EXPECT_FALSE(LookupKeyName("-", key));
}

// Both characters of a key share one scan code and differ only in shift: '1' and '!' are both
// 0x02.
TEST(KeyNames, UsLayoutForTyping) {
  struct Case {
    char c;
    uint8_t scan;
    bool shift;
  };
  const Case cases[] = {
      {'a', 0x1E, false}, {'A', 0x1E, true},  {'w', 0x11, false}, {'1', 0x02, false},
      {'!', 0x02, true},  {'0', 0x0B, false}, {')', 0x0B, true},  {' ', 0x39, false},
      {',', 0x33, false}, {'<', 0x33, true},  {'_', 0x0C, true},  {'"', 0x28, true},
      {'~', 0x29, true},  {'|', 0x2B, true},  {'?', 0x35, true},  {'/', 0x35, false},
  };
  for (const Case& c : cases) {
    KeyCode key;
    // Starts as the opposite of the expected value, so the check below passes only if the lookup
    // writes shift in both cases, false included.
    bool shift = !c.shift;
    ASSERT_TRUE(UsKeyForChar(c.c, key, shift)) << c.c;
    EXPECT_EQ(key.scan, c.scan) << c.c;
    EXPECT_FALSE(key.extended) << c.c;
    EXPECT_EQ(shift, c.shift) << c.c;
  }
  KeyCode key;
  bool shift;
  // Tab has a key name but is not a character to type, and 0xA5 lies outside ASCII. Only the
  // return value is checked here, so key and shift need no starting values.
  EXPECT_FALSE(UsKeyForChar('\t', key, shift));
  EXPECT_FALSE(UsKeyForChar('\xA5', key, shift));
}

}  // namespace
}  // namespace host
