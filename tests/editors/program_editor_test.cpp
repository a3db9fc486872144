// The program editor on the headless machine, driven by scripted keys and clicks: the key
// table, the text rules, saving, loading, compiling, the menu, the mouse and the screen.
#include "editors/program_editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor_fixture.h"
#include "editors/screen_input.h"
#include "settings/config.h"
#include "sys/mouse.h"
#include "tests/common/scripted_host.h"

namespace {

using namespace scan_code;
using testing_lang::EditorTest;
using testing_lang::kEditorPictureColour;

struct Keystroke {
  uint8_t character, scan;
};
constexpr Keystroke kEsc{27, 1}, kEnter{13, 0x1C}, kBs{8, 0x0E}, kTab{9, 0x0F};
constexpr Keystroke X(uint8_t scan) { return {0, scan}; }
constexpr Keystroke C(char c) { return {uint8_t(c), 0}; }

class ProgramEditor : public EditorTest {
 protected:
  void Keys(std::initializer_list<Keystroke> keys) {
    for (const Keystroke& k : keys) Key(k.character, k.scan);
  }
  // A key that does nothing, so that the state is read while the editor waits for the next.
  void Capture() {
    Keys({X(0)});
    Then([this](pc::Machine&) { seen = editorState; });
  }
  // Captures the state, leaves with Esc, and says no to saving when it is asked.
  void Leave(bool modified) {
    Capture();
    Keys({kEsc});
    if (modified) Type("n");
  }
  std::string Run(bool editing = true) {
    std::string result;
    try {
      result = RunProgramEditor(editing, false);
    } catch (const testing_common::EmulatedTimeCap&) {
      ADD_FAILURE() << "the editor was still waiting";
    }
    EXPECT_TRUE(AllFed());
    return result;
  }
  // Takes the six letters of "NONAME" off in the name entry.
  void ClearName() {
    for (int i = 0; i < 6; ++i) Keys({kBs});
  }
  std::string Line(int n) { return ProgramLineText(seen.text, n - 1); }
  ProgramEditorState seen;
};

// --- moving around ---

struct MoveCase {
  const char* what;
  std::vector<Keystroke> keys;
  int top, row, column;
};

class EditorMove : public ProgramEditor, public testing::WithParamInterface<MoveCase> {};

TEST_P(EditorMove, CursorAndView) {
  const MoveCase& c = GetParam();
  for (const Keystroke& k : c.keys) Key(k.character, k.scan);
  Leave(false);
  Run();
  EXPECT_EQ(seen.topLine, c.top);
  EXPECT_EQ(seen.cursorRow, c.row);
  EXPECT_EQ(seen.cursorColumn, c.column);
  EXPECT_FALSE(seen.modified);
}

std::vector<Keystroke> Times(int n, Keystroke k) { return std::vector<Keystroke>(size_t(n), k); }
std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorMove,
    testing::Values(
        MoveCase{"down to the last row then scroll", Times(17, X(kDown)), 2, 17, 1},
        MoveCase{"up at the first line", {X(kUp)}, 1, 1, 1},
        MoveCase{"up scrolls from the first row", Times(2, C(26)) + std::vector{X(kUp)}, 2, 1, 1},
        MoveCase{"ctrl w at the top does nothing", {C(23)}, 1, 1, 1},
        MoveCase{"ctrl z in row 1 moves the cursor's line", {C(26)}, 2, 1, 1},
        MoveCase{"ctrl z keeps the line", Times(4, X(kDown)) + std::vector{C(26)}, 2, 4, 1},
        MoveCase{"ctrl w in row 17 moves the cursor's line", {X(kCtrlPgDn), C(23)}, 233, 17, 1},
        MoveCase{"ctrl w keeps the line", Times(3, C(26)) + Times(4, X(kDown)) + std::vector{C(23)},
                 3, 6, 1},
        MoveCase{"ctrl z at the end does nothing", {X(kCtrlPgDn), C(26)}, 234, 17, 1},
        MoveCase{"page down", {X(kPgDn)}, 17, 1, 1},
        MoveCase{"page down to the end", Times(15, X(kPgDn)), 234, 1, 1},
        MoveCase{"page down at the end", Times(16, X(kPgDn)), 234, 17, 1},
        MoveCase{"page up", {X(kCtrlPgDn), X(kPgUp)}, 218, 17, 1},
        MoveCase{"page up to the top", Times(9, C(26)) + std::vector{X(kPgUp)}, 1, 1, 1},
        MoveCase{"page up at the top", Times(5, X(kDown)) + std::vector{X(kPgUp)}, 1, 1, 1},
        MoveCase{"ctrl page up", {X(kCtrlPgDn), X(kCtrlPgUp)}, 1, 1, 1},
        MoveCase{"ctrl end and ctrl home", {X(kCtrlEnd)}, 1, 17, 1},
        MoveCase{"ctrl home", {X(kCtrlEnd), X(kCtrlHome)}, 1, 1, 1},
        MoveCase{"tab stops", Times(3, kTab), 1, 1, 26},
        MoveCase{"tab after the last stop", Times(4, kTab), 1, 1, 1},
        MoveCase{"ctrl i is tab", {C(9)}, 1, 1, 11},
        MoveCase{"shift tab from column 1", {X(kShiftTab)}, 1, 1, 26},
        MoveCase{"shift tab stops", Times(3, X(kShiftTab)), 1, 1, 11},
        MoveCase{"shift tab between stops", {X(kRight), X(kRight), X(kShiftTab)}, 1, 1, 1},
        MoveCase{"left at column 1", {X(kLeft)}, 1, 1, 1},
        MoveCase{"right stops at 26", Times(30, X(kRight)), 1, 1, 26},
        MoveCase{"home", {X(kRight), X(kRight), X(kHome)}, 1, 1, 1},
        MoveCase{"end of a blank line", {X(kRight), X(kEnd)}, 1, 1, 1},
        MoveCase{"extended key with scan 0", {X(0), X(0x3E)}, 1, 1, 1},
        MoveCase{"keypad and grey cursor keys alike", {{0xE0, kDown}, {0, kDown}}, 1, 3, 1},
        MoveCase{"alt keypad 23 is ctrl w", {C(26), C(26), {23, 0}}, 2, 2, 1}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n) ch = std::isalnum(uint8_t(ch)) ? ch : '_';
      return n;
    });

// --- typing and the text ---

TEST_F(ProgramEditor, LettersHaveTheirCaseSwapped) {
  Type("mov");
  Keys({X(kDown), X(kHome)});
  Type("MOV a,5");
  Keys({X(kDown), X(kHome)});
  // With Caps Lock on, a plain letter key gives a capital, which is stored small.
  Then([](pc::Machine& m) {
    m.KeyDown(0x3A);
    m.KeyUp(0x3A);
    m.KeyDown(0x32);  // m
    m.KeyUp(0x32);
  });
  Leave(true);
  Run();
  EXPECT_EQ(Line(1), "MOV");
  EXPECT_EQ(Line(2), "mov A,5");
  EXPECT_EQ(Line(3), "m");
}

TEST_F(ProgramEditor, InsertAndOverwrite) {
  Type("abc");
  Keys({X(kHome), C('x')});                              // inserted: XABC
  Keys({X(kIns), X(kEnd), X(kLeft), C('y')});            // overwrites the last character: XABY
  Keys({kBs});                                           // overwrite: rubbed out to a blank: XAB
  Keys({X(kIns), X(kHome), X(kRight), X(kRight), kBs});  // insert: the rest moves left: XB
  Keys({X(kDel)});                                       // the B under the cursor goes
  Leave(true);
  Run();
  EXPECT_EQ(Line(1), "X");
  EXPECT_EQ(seen.cursorColumn, 2);
  EXPECT_TRUE(seen.insertMode);
}

TEST_F(ProgramEditor, InsertingCutsTheLineAndTypingWrapsToTheNextLine) {
  Type(std::string(26, 'q'));  // from column 26 to column 1 of line 2
  Capture();
  Then([this](pc::Machine&) { EXPECT_EQ(seen.cursorRow, 2); });
  Keys({X(kUp), C('z')});
  Leave(true);
  Run();
  EXPECT_EQ(Line(1), "Z" + std::string(25, 'Q'));
  EXPECT_EQ(seen.cursorColumn, 2);
}

TEST_F(ProgramEditor, TypingAtTheEndOfLine250StaysOnIt) {
  Keys({X(kCtrlPgDn)});
  Type(std::string(27, 'w'));
  Leave(true);
  Run();
  EXPECT_EQ(seen.topLine, 234);
  EXPECT_EQ(seen.cursorRow, 17);
  EXPECT_EQ(seen.cursorColumn, 2);
  EXPECT_EQ(Line(250), "W" + std::string(25, 'W'));
}

TEST_F(ProgramEditor, TypingInRow17Scrolls) {
  Keys({X(kCtrlEnd)});
  Type(std::string(26, 'a'));
  Leave(true);
  Run();
  EXPECT_EQ(seen.topLine, 2);
  EXPECT_EQ(seen.cursorRow, 17);
  EXPECT_EQ(Line(17), std::string(26, 'A'));
}

TEST_F(ProgramEditor, EnterOpensALineWithoutSplitting) {
  struct Case {
    int column;
    int wantLine;  // where the cursor ends up
    const char* line7;
    const char* line8;
  } cases[] = {
      {5, 8, "", "SEVEN"}, {20, 8, "SEVEN", ""}, {11, 8, "", "SEVEN"}, {12, 8, "SEVEN", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    feeder_.steps.clear();
    Keys({X(kCtrlHome)});
    for (int i = 0; i < 6; ++i) Keys({X(kDown)});
    Type("seven");
    Keys({X(kHome)});
    for (int i = 1; i < c.column; ++i) Keys({X(kRight)});
    Keys({kEnter});
    Leave(true);
    Run();
    EXPECT_EQ(CursorLine(seen), c.wantLine);
    EXPECT_EQ(seen.cursorColumn, 11);
    EXPECT_EQ(Line(7), c.line7);
    EXPECT_EQ(Line(8), c.line8);
  }
}

TEST_F(ProgramEditor, EnterOnLine250) {
  // Right of column 11 nothing is inserted; at or left of it line 250 is pushed out.
  for (int column : {20, 11}) {
    SCOPED_TRACE(column);
    Keys({X(kCtrlPgDn), X(kUp)});
    Type("last1");
    Keys({X(kDown), X(kHome)});
    Type("last");
    Keys({X(kHome)});
    for (int i = 1; i < column; ++i) Keys({X(kRight)});
    Keys({kEnter});
    Leave(true);
    Run();
    EXPECT_EQ(CursorLine(seen), 250);
    EXPECT_EQ(seen.cursorColumn, 11);
    EXPECT_EQ(Line(249), "LAST1");
    EXPECT_EQ(Line(250), column > 11 ? "LAST" : "");
  }
}

TEST_F(ProgramEditor, BackspaceAtColumn1GoesToTheEndOfTheLineAbove) {
  Type("ab");
  Keys({X(kHome), kBs});  // line 1: stays, at the end of the line
  Capture();
  Then([this](pc::Machine&) {
    EXPECT_EQ(CursorLine(seen), 1);
    EXPECT_EQ(seen.cursorColumn, 3);
  });
  Keys({X(kDown), X(kDown), X(kHome), kBs});
  Capture();
  Then([this](pc::Machine&) {
    EXPECT_EQ(CursorLine(seen), 2);
    EXPECT_EQ(seen.cursorColumn, 1);
  });
  Keys({C(26), C(26), kBs});  // row 1 with the view scrolled: the view scrolls back
  Leave(true);
  Run();
  EXPECT_EQ(seen.topLine, 2);
  EXPECT_EQ(seen.cursorRow, 1);
  EXPECT_EQ(Line(1), "AB");
}

TEST_F(ProgramEditor, CtrlYDeletesTheLineAndKeepsTheView) {
  Type("one");
  Keys({X(kDown), X(kHome)});
  Type("two");
  Keys({X(kCtrlPgDn), X(kHome)});
  Type("end");
  Keys({X(kCtrlPgUp), C(25)});
  Leave(true);
  Run();
  EXPECT_EQ(Line(1), "TWO");
  EXPECT_EQ(Line(249), "END");
  EXPECT_EQ(Line(250), "");
  EXPECT_EQ(seen.topLine, 1);
  EXPECT_EQ(seen.cursorRow, 1);
  EXPECT_EQ(seen.cursorColumn, 4);
}

TEST_F(ProgramEditor, EveryChangingKeySetsModifiedEvenWithoutAChange) {
  for (Keystroke k : {kBs, kEnter, X(kDel), C(25), C(' ')}) {
    SCOPED_TRACE(int(k.character) * 256 + k.scan);
    feeder_.steps.clear();
    Keys({k});
    Leave(true);
    Run();
    EXPECT_TRUE(AllFed());
  }
  // 126 and 127 are not typed and change nothing.
  Keys({C(126), C(127), C(0x1F), C(10)});
  Leave(false);
  Run();
  EXPECT_EQ(Line(1), "");
  EXPECT_FALSE(seen.modified);
}

// --- saving and loading ---

TEST_F(ProgramEditor, SavingWritesLinesWithoutTrailingBlanks) {
  Type("start");
  Keys({X(kDown), X(kDown), X(kHome)});
  Type(";  end  ");
  Keys({X(kF2)});
  ClearName();
  Type("tank1");
  Keys({kEnter});
  Leave(false);
  Run();
  EXPECT_EQ(Get("TANK1.prg"), "START\r\n\r\n;  END\r\n");
  EXPECT_EQ(seen.name, "TANK1");
  EXPECT_EQ(NameText(config.editorProgram), "TANK1");
}

TEST_F(ProgramEditor, SavingABlankTextWritesAnEmptyFile) {
  Keys({X(kF2)});
  ClearName();
  Type("e");
  Keys({kEnter});
  Leave(false);
  Run();
  ASSERT_TRUE(Has("E.prg"));
  EXPECT_EQ(Get("E.prg"), "");
}

TEST_F(ProgramEditor, CancelledNameEntryKeepsTheOldName) {
  Type("x");
  Keys({X(kF2)});
  Type("other");
  Keys({kEsc});
  Capture();
  Then([this](pc::Machine&) {
    EXPECT_EQ(seen.name, "NONAME");
    EXPECT_TRUE(seen.modified);
  });
  Leave(true);
  Run();
  EXPECT_FALSE(Has("NONAMEOT.prg"));
  EXPECT_FALSE(Has("NONAME.prg"));
}

TEST_F(ProgramEditor, OverwriteQuestion) {
  Put("OLD.prg", "KEEP\r\n");
  // No: the file stays, the new name too.
  Type("new");
  Keys({X(kF2)});
  ClearName();
  Type("old");
  Keys({kEnter});
  Then([this](pc::Machine&) { EXPECT_EQ(CellText(1, 19, 22), "Zniszczy\x8A stary (T/N)?"); });
  Type("x");  // not an answer
  Type("N");
  Capture();
  Then([this](pc::Machine&) {
    EXPECT_EQ(seen.name, "OLD");
    EXPECT_TRUE(seen.modified);
    EXPECT_EQ(Get("OLD.prg"), "KEEP\r\n");
  });
  // Yes (Enter): written.
  Keys({X(kF2), kEnter, kEnter});
  Leave(false);
  Run();
  EXPECT_EQ(Get("OLD.prg"), "NEW\r\n");
  EXPECT_FALSE(seen.modified);
}

TEST_F(ProgramEditor, LeavingAsksToSave) {
  Type("ret");
  Keys({kEsc});
  Then([this](pc::Machine&) { EXPECT_EQ(CellText(1, 19, 21), "Zapisa\x8A NONAME (T/N)?"); });
  Type("t");
  Keys({kEnter});  // the name entry, with the name as it was
  Run();
  EXPECT_EQ(Get("NONAME.prg"), "RET\r\n");
  EXPECT_EQ(NameText(config.editorProgram), "NONAME");
}

// When the save the question led to does not happen (the name entry cancelled, no
// overwrite), the changes stay: the editor neither leaves, starts anew nor loads, and asks
// again next time; "no" still gives them up.
TEST_F(ProgramEditor, ASaveThatDidNotHappenKeepsTheChanges) {
  const struct {
    const char* what;
    std::vector<Keystroke> action;
    bool overwrite;  // the save is stopped at the overwrite question instead
  } cases[] = {
      {"leave", {kEsc}, false},
      {"new program", {X(kF7)}, false},
      {"open another", {X(kF3), kEnter}, false},
      {"leave, no overwrite", {kEsc}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Put("AAA.prg", "OTHER\r\n");
    Type("ret");
    for (const Keystroke& k : c.action) Keys({k});
    Type("t");
    ClearName();
    if (c.overwrite) {
      Type("aaa");
      Keys({kEnter});
      Type("n");
    } else {
      Keys({kEnter});  // an empty name: the entry is cancelled
    }
    Capture();
    Then([this](pc::Machine&) {
      EXPECT_TRUE(seen.modified);
      EXPECT_EQ(ProgramLineText(seen.text, 0), "RET");
    });
    // Asked again on leaving; no gives the changes up.
    Keys({kEsc});
    Then([this](pc::Machine&) { EXPECT_EQ(CellText(1, 19, 6), "Zapisa"); });
    Type("n");
    Run();
    EXPECT_EQ(Get("AAA.prg"), "OTHER\r\n");
    EXPECT_FALSE(Has("NONAME.prg"));
  }
}

TEST_F(ProgramEditor, StartsWithTheLastProgramAndLoadsItsFirst250Lines) {
  std::string big;
  for (int i = 1; i <= 300; ++i) big += "L" + std::to_string(i) + "\r\n";
  Put("BIG.prg", big);
  SetName(config.editorProgram, "BIG");
  Keys({X(kCtrlPgDn)});
  Leave(false);
  Run();
  EXPECT_EQ(seen.name, "BIG");
  EXPECT_EQ(Line(1), "L1");
  EXPECT_EQ(Line(250), "L250");
  EXPECT_EQ(Get("BIG.prg"), big);
}

TEST_F(ProgramEditor, LoadedBytesAreKeptAsTheyAre) {
  Put("RAW.prg", std::string("mov\ta\x8C\r") + std::string(30, 'z') + "\n\n\x1a" + "GONE");
  SetName(config.editorProgram, "RAW");
  Leave(false);
  Run();
  EXPECT_EQ(Line(1), "mov\ta\x8C");
  EXPECT_EQ(Line(2), std::string(26, 'z'));
  EXPECT_EQ(Line(3), "");
  EXPECT_EQ(Line(4), "");
}

TEST_F(ProgramEditor, ANameFromTheSettingsThatNamesNoFileIsNotUsed) {
  SetName(config.editorProgram, "../x");
  Leave(false);
  Run();
  EXPECT_EQ(seen.name, "NONAME");
}

TEST_F(ProgramEditor, MissingProgramStartsBlank) {
  SetName(config.editorProgram, "GONE");
  Leave(false);
  Run();
  EXPECT_EQ(seen.name, "GONE");
  EXPECT_EQ(Line(1), "");
}

TEST_F(ProgramEditor, OpenLoadsThroughTheChooserAndResetsTheView) {
  Put("AAA.prg", "FIRST\r\n");
  Put("BBB.prg", "SECOND\r\n");
  Type("changed");
  Keys({X(kDown), X(kF3), X(kDown), kEnter});
  // Unsaved changes: the question comes after the choice; no.
  Then([this](pc::Machine&) { EXPECT_EQ(CellText(1, 19, 6), "Zapisa"); });
  Type("n");
  Capture();
  Then([this](pc::Machine&) {
    EXPECT_EQ(seen.name, "BBB");
    EXPECT_EQ(ProgramLineText(seen.text, 0), "SECOND");
    EXPECT_EQ(seen.cursorRow, 1);
    EXPECT_FALSE(seen.modified);
    // The box is gone: the text is drawn again.
    EXPECT_EQ(CellText(5, 1, 6), "SECOND");
    EXPECT_EQ(CellCode(15, 8), ' ');
  });
  // Esc in the chooser loads nothing but resets the view too.
  Keys({X(kDown), X(kRight), X(kF3), kEsc});
  Leave(false);
  Run();
  EXPECT_EQ(seen.name, "BBB");
  EXPECT_EQ(seen.cursorRow, 1);
  EXPECT_EQ(seen.cursorColumn, 1);
}

TEST_F(ProgramEditor, NewProgramAsksAndClears) {
  SetName(config.editorProgram, "OLD");
  Put("OLD.prg", "X\r\n");
  Keys({X(kDown), C('y'), X(kF7)});
  Type("N");
  Leave(false);
  Run();
  EXPECT_EQ(seen.name, "NONAME");
  EXPECT_EQ(Line(1), "");
  EXPECT_EQ(CursorLine(seen), 1);
  EXPECT_EQ(Get("OLD.prg"), "X\r\n");
}

// --- compiling ---

struct CompileCase {
  int line;
  int top, row;
};

class EditorCompileError : public ProgramEditor, public testing::WithParamInterface<CompileCase> {};

TEST_P(EditorCompileError, ShowsTheMessageAndMovesToTheLine) {
  const CompileCase& c = GetParam();
  std::string program;
  for (int i = 1; i < c.line; ++i) program += "\r\n";
  program += "JMP NOWHERE\r\n";
  Put("ERR.prg", program);
  SetName(config.editorProgram, "ERR");
  Keys({X(kRight), X(kF9)});
  Then([&](pc::Machine&) {
    const std::string n = std::to_string(c.line);
    std::string want = "Nieznana etykieta w linii " + n + ".";
    want.resize(30, ' ');
    EXPECT_EQ(CellText(1, 19, 30), want);
    EXPECT_EQ(CellText(0, 18, 32), "\xAC" + std::string(30, '\xAD') + "\xB1");
  });
  Type("q");  // any key ends the message, and is not typed
  Then([&](pc::Machine&) { EXPECT_EQ(CellText(0, 19, 6), " PROG:"); });
  Leave(false);
  Run();
  EXPECT_EQ(seen.topLine, c.top);
  EXPECT_EQ(seen.cursorRow, c.row);
  EXPECT_EQ(seen.cursorColumn, 2);
  EXPECT_FALSE(Has("ERR.cod"));
}

INSTANTIATE_TEST_SUITE_P(Lines, EditorCompileError,
                         testing::Values(CompileCase{3, 1, 3}, CompileCase{200, 192, 9},
                                         CompileCase{250, 234, 17}));

TEST_F(ProgramEditor, CompilingAProgramThatIsTooLongShowsNothing) {
  std::string program;
  for (int i = 0; i < 84; ++i) program += "          FORWD 5\r\n";
  Put("LONG.prg", program);
  SetName(config.editorProgram, "LONG");
  Keys({X(kF9)});
  Leave(false);  // the Esc leaves at once: no message waited for a key
  Run();
  EXPECT_EQ(CursorLine(seen), 84);
  EXPECT_EQ(seen.topLine, 76);
  EXPECT_FALSE(Has("LONG.cod"));
}

TEST_F(ProgramEditor, CompilingWritesTheCodeFile) {
  Type("ret");
  Keys({X(kF9)});
  Then([this](pc::Machine&) {
    std::string want = "Kompilacja pomy\x8Flna.";
    want.resize(30, ' ');
    EXPECT_EQ(CellText(1, 19, 30), want);
  });
  Click(10, 10);  // a button ends the message too
  Leave(true);
  Run();
  EXPECT_EQ(Get("NONAME.cod").size(), 3u);
}

// --- the menu and the mouse ---

TEST_F(ProgramEditor, MenuShowsItsButtonsAndTakesClicks) {
  Type("fire");
  Keys({X(kF1)});
  Then([this](pc::Machine&) {
    HideCursor();
    EXPECT_EQ(CellText(1, 18, 30),
              "\xAE\xAF\xAF\xAF\xAF\xAF\xB0\xAD"
              "\xAE\xAF\xAF\xAF\xAF\xAF\xB0\xAD"
              "\xAE\xAF\xAF\xAF\xAF\xB0\xAD"
              "\xAE\xAF\xAF\xAF\xAF\xAF\xB0");
    EXPECT_EQ(CellText(1, 19, 30),
              "\xCE\xCF\xCF\xCF\xCF\xCF\xD0 "
              "\xCE\xCF\xCF\xCF\xCF\xCF\xD0 "
              "\xCE\xCF\xCF\xCF\xCF\xD0 "
              "\xCE\xCF\xCF\xCF\xCF\xCF\xD0");
    EXPECT_EQ(SmallText(18, 187, 9), "F2:ZAPISZ");
    EXPECT_EQ(SmallText(98, 187, 9), "F3:OTW`RZ");
    EXPECT_EQ(SmallText(180, 187, 7), "F7:NOWY");
    EXPECT_EQ(SmallText(249, 187, 9), "F9:KOMPIL");
    ShowCursor();
  });
  Click(100, 190);  // F3: the chooser
  Keys({kEsc});
  Then([this](pc::Machine&) { EXPECT_EQ(CellText(0, 19, 6), " PROG:"); });
  Keys({X(kF1), C('a')});  // another key closes the menu and is not typed
  Click(270, 190);         // F1:MENU
  Click(200, 190);         // F7: asks to save
  Type("n");
  Capture();
  Then([this](pc::Machine&) {
    EXPECT_EQ(ProgramLineText(seen.text, 0), "");
    EXPECT_FALSE(seen.modified);
  });
  Keys({X(kF1), X(kF9)});  // the function keys work in the menu too
  Keys({kEsc});
  Click(5, 5, 2);  // the right button is Esc
  Run();
  EXPECT_EQ(NameText(config.editorProgram), "NONAME");
}

// --- the screen ---

TEST_F(ProgramEditor, ScreenLayout) {
  Put("SHOW.prg", "; test\r\nSTART     FORWD 1\r\n");
  SetName(config.editorProgram, "SHOW");
  Keys({X(kDown), X(kRight)});
  Then([this](pc::Machine&) {
    EXPECT_TRUE(mouseState.cursorShown);  // the pointer is shown while the editor waits
    HideCursor();
    EXPECT_EQ(CellText(0, 0, 32), "\xB2" + std::string(30, '\xB3') + "\xB7");
    for (int row = 1; row <= 17; ++row) {
      EXPECT_EQ(CellCode(0, row), 210);
      EXPECT_EQ(CellCode(31, row), 215);
    }
    EXPECT_EQ(CellText(1, 1, 11), "  1 ; test ");
    EXPECT_EQ(CellText(1, 2, 21), "  2 START     FORWD 1");
    EXPECT_EQ(CellText(1, 17, 4), " 17 ");
    EXPECT_EQ(CellText(0, 18, 32),
              "\xAC" + std::string(24, '\xAD') + "\xAE\xAF\xAF\xAF\xAF\xB0\xB1");
    EXPECT_EQ(CellText(0, 19, 31),
              " PROG: SHOW" + std::string(14, ' ') + "\xCE\xCF\xCF\xCF\xCF\xD0");
    EXPECT_EQ(SmallText(259, 187, 7), "F1:MENU");
    EXPECT_EQ(CellUnder(12, 5), kEditorPictureColour);
    // The insert-mode cursor: rows 8..9 of cell (6, 2).
    EXPECT_EQ(Pixel(60, 28), 252);
    EXPECT_EQ(Pixel(69, 29), 252);
    EXPECT_NE(Pixel(60, 27), 252);
    EXPECT_NE(Pixel(50, 28), 252);
    ShowCursor();
  });
  Keys({X(kIns)});
  Then([this](pc::Machine&) {
    HideCursor();
    EXPECT_EQ(Pixel(60, 26), 252);  // overwrite mode: rows 6..9
    EXPECT_NE(Pixel(60, 25), 252);
    ShowCursor();
  });
  Leave(false);
  Run();
}

TEST_F(ProgramEditor, WindowCloseLeavesThroughTheQuestionToSave) {
  Type("ret");
  Then([](pc::Machine& m) { m.RequestClose(); });
  Then([this](pc::Machine&) { EXPECT_EQ(CellText(1, 19, 6), "Zapisa"); });
  Type("t");
  Keys({kEnter});  // the name entry still takes the user's keys
  Run();
  EXPECT_EQ(Get("NONAME.prg"), "RET\r\n");
}

TEST_F(ProgramEditor, WindowCloseInTheChooserLeavesTheEditorToo) {
  Put("A.prg", "");
  Keys({X(kF3)});
  Then([](pc::Machine& m) { m.RequestClose(); });
  Run();
}

// --- random typing ---

// Random keys of every kind but those that leave, save, open or start anew: the editor keeps
// its view and cursor in range and saves exactly the text it holds.
TEST_F(ProgramEditor, RandomKeysKeepTheStateInRangeAndSaveTheText) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const uint8_t scans[] = {kShiftTab, kHome, kUp,  kPgUp, kLeft,    kRight,    kEnd,
                           kDown,     kPgDn, kIns, kDel,  kCtrlEnd, kCtrlPgDn, kCtrlHome,
                           kCtrlPgUp, kF9,   0,    0x3E,  0x44};
  int checks = 0;
  for (int i = 0; i < 3000; ++i) {
    if (next(3) == 0) {
      Key(0, scans[next(sizeof scans)]);
    } else {
      uint8_t c = uint8_t(1 + next(255));
      if (c == 27) c = 13;
      Key(c, 0);
    }
    if (i % 100 == 99) {
      Then([this, &checks](pc::Machine&) {
        const ProgramEditorState& s = editorState;
        EXPECT_GE(s.topLine, 1);
        EXPECT_LE(s.topLine, kLastTopLine);
        EXPECT_GE(s.cursorRow, 1);
        EXPECT_LE(s.cursorRow, kEditorRows);
        EXPECT_GE(s.cursorColumn, 1);
        EXPECT_LE(s.cursorColumn, kProgramLineLength);
        ++checks;
      });
    }
  }
  Capture();
  Keys({X(kF2)});
  ClearName();
  Type("rand");
  Keys({kEnter, kEsc});
  Run();
  EXPECT_EQ(checks, 30);
  const std::vector<uint8_t> saved = EncodeSourceFile(seen.text);
  EXPECT_EQ(Get("RAND.prg"), std::string(saved.begin(), saved.end()));
}

// --- choosing a compiled program ---

TEST_F(ProgramEditor, ChoosingModeReturnsTheName) {
  Put("ALPHA.cod", "");
  Put("BETA.cod", "");
  Type("b");
  Keys({kEnter});
  EXPECT_EQ(Run(false), "BETA");
  // The chooser alone on a black screen.
  Keys({X(0)});
  Then([this](pc::Machine&) {
    EXPECT_EQ(Pixel(5, 5), 0);
    EXPECT_EQ(CellText(11, 3, 6), " ALPHA");
    EXPECT_EQ(CellUnder(12, 4), testing_lang::kListPictureColour);
  });
  Keys({kEsc});
  EXPECT_EQ(Run(false), "");
}

}  // namespace
