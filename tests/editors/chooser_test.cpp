// The file chooser and the name entry: listing, the list's key rules, deletion, both screen
// variants with their mouse areas, and the typing of a name.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/data_file.h"
#include "editor_fixture.h"
#include "editors/file_chooser.h"
#include "editors/name_entry.h"
#include "editors/screen_input.h"
#include "lang/user_file.h"
#include "sys/mouse.h"
#include "tests/common/halt_code.h"

namespace {

using testing_lang::EditorTest;
using testing_lang::kEditorPictureColour;
using testing_lang::kListPictureColour;

ChooserList ListOf(std::vector<std::string> names, bool panel) {
  ChooserList list;
  list.panel = panel;
  list.rows = panel ? 17 : 13;
  list.pageStep = panel ? 16 : 12;
  list.count = int(names.size());
  for (size_t i = 0; i < names.size(); ++i) list.entries[i] = names[i];
  return list;
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) {
    std::string s = std::to_string(i);
    names.push_back(std::string(3 - s.size(), '0') + s);
  }
  return names;
}

class Chooser : public EditorTest {
 protected:
  // The box variant over the editor's two pictures, as the program editor opens it.
  void LoadPictures() {
    editorPicture_.resize(64000, kEditorPictureColour);
    listPicture_.resize(64000, kListPictureColour);
    ReadDataFile({{SlotPosition(kInterfaceSlot), SheetBuffer, kInterfaceSheetSize}});
    screen_.editorPicture = editorPicture_.data();
    screen_.listPicture = listPicture_.data();
  }
  std::string Choose(const std::string& extension, bool allowNew = false) {
    LoadPictures();
    std::string result = ChooseFile(extension, screen_, allowNew);
    EXPECT_TRUE(AllFed());
    return result;
  }
  std::vector<uint8_t> editorPicture_, listPicture_;
  ChooserScreen screen_;
};

TEST_F(Chooser, ListsCapitalsAndDigitsOnlySortedByCode) {
  for (const char* f : {"B.PRG", "A1.PRG", "A.PRG", "X-1.PRG", "low.prg", "C.COD", "_Q.PRG"})
    Put(f, "");
  std::filesystem::create_directory(dir_ / "D.PRG");
  ChooserList list;
  ListFiles(list, "prg");
  ASSERT_EQ(list.count, 4);
  // A directory search reports names in capitals, so a small-lettered file is listed too.
  EXPECT_EQ(std::vector<std::string>(list.entries.begin(), list.entries.begin() + 4),
            (std::vector<std::string>{"A", "A1", "B", "LOW"}));
  EXPECT_FALSE(list.panel);
  EXPECT_EQ(list.rows, 13);
  ListFiles(list, "scn");
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(list.panel);
  EXPECT_EQ(list.rows, 17);
  EXPECT_EQ(list.panelColumn, 10);
}

TEST_F(Chooser, ListsAtMost250) {
  for (int i = 0; i < 260; ++i) Put("F" + std::to_string(i) + ".FLD", "");
  ChooserList list;
  ListFiles(list, "fld");
  EXPECT_EQ(list.count, 250);
  EXPECT_EQ(list.panelColumn, 0);
  for (int i = 1; i < list.count; ++i) EXPECT_LT(list.entries[i - 1], list.entries[i]);
}

TEST(ChooserSearch, TypeAheadFromTheEntryAfterTheSelected) {
  ChooserList list = ListOf({"A", "A1", "B"}, false);
  ChooserKey(list, 'a', 0);
  EXPECT_EQ(SelectedEntry(list), 2);
  EXPECT_EQ(list.searchText, "A");
  // "AA" begins no entry after A1 (and A1 itself is not tested): the search starts over.
  ChooserKey(list, 'A', 0);
  EXPECT_EQ(SelectedEntry(list), 2);
  EXPECT_EQ(list.searchText, "");
  // Wrapping past the end finds A again.
  ChooserKey(list, 'a', 0);
  EXPECT_EQ(SelectedEntry(list), 1);
  // Any extended key forgets the search text, even one that does nothing else.
  EXPECT_EQ(list.searchText, "A");
  ChooserKey(list, 0, 0);
  EXPECT_EQ(list.searchText, "");
  ChooserKey(list, 'b', 0);
  EXPECT_EQ(SelectedEntry(list), 3);
  // A lone entry is never found again; an empty list finds nothing.
  ChooserList one = ListOf({"X"}, false);
  ChooserKey(one, 'x', 0);
  EXPECT_EQ(one.searchText, "");
  ChooserList none = ListOf({}, true);
  ChooserKey(none, 'x', 0);
  EXPECT_EQ(SelectedEntry(none), 1);
}

TEST(ChooserSearch, FoundEntryComesToTheTopAsFarAsTheListAllows) {
  ChooserList list = ListOf(Numbered(30), false);
  for (char c : std::string("005")) ChooserKey(list, uint8_t(c), 0);
  EXPECT_EQ(list.windowTop, 5);
  EXPECT_EQ(list.selectedRow, 1);
  // Near the end the window stays full: 028 is shown in the row it has below 018.
  list.searchText.clear();
  for (char c : std::string("028")) ChooserKey(list, uint8_t(c), 0);
  EXPECT_EQ(list.windowTop, 18);
  EXPECT_EQ(list.selectedRow, 11);
  EXPECT_EQ(SelectedEntry(list), 28);
  // At most eight characters are kept.
  list.searchText = "12345678";
  ChooserKey(list, '9', 0);
  EXPECT_LE(list.searchText.size(), 8u);
}

struct MoveCase {
  const char* what;
  bool panel;
  int count, windowTop, selectedRow;
  uint8_t scan;
  int wantTop, wantRow;
};

class ChooserMove : public testing::TestWithParam<MoveCase> {};

TEST_P(ChooserMove, Moves) {
  const MoveCase& c = GetParam();
  ChooserList list = ListOf(Numbered(c.count), c.panel);
  list.windowTop = c.windowTop;
  list.selectedRow = c.selectedRow;
  EXPECT_EQ(ChooserKey(list, 0, c.scan), ChooserOutcome::kStay);
  EXPECT_EQ(list.windowTop, c.wantTop);
  EXPECT_EQ(list.selectedRow, c.wantRow);
}

using namespace scan_code;
INSTANTIATE_TEST_SUITE_P(
    Keys, ChooserMove,
    testing::Values(MoveCase{"up in the window", false, 30, 5, 3, kUp, 5, 2},
                    MoveCase{"up at the top row scrolls", false, 30, 5, 1, kUp, 4, 1},
                    MoveCase{"up at the first entry", false, 30, 1, 1, kUp, 1, 1},
                    MoveCase{"down in the window", false, 30, 1, 3, kDown, 1, 4},
                    MoveCase{"down at the bottom row scrolls", false, 30, 1, 13, kDown, 2, 13},
                    MoveCase{"down at the last entry", false, 30, 18, 13, kDown, 18, 13},
                    MoveCase{"down at a short list's end", true, 3, 1, 3, kDown, 1, 3},
                    MoveCase{"down in an empty list", true, 0, 1, 1, kDown, 1, 1},
                    MoveCase{"page up by a step", false, 30, 14, 2, kPgUp, 2, 2},
                    MoveCase{"page up to the top", false, 30, 12, 2, kPgUp, 1, 2},
                    MoveCase{"page up at the top", false, 30, 1, 7, kPgUp, 1, 1},
                    MoveCase{"page down by a step", true, 60, 1, 2, kPgDn, 17, 2},
                    MoveCase{"page down to the last page", true, 30, 1, 2, kPgDn, 14, 2},
                    MoveCase{"page down on the last page", true, 30, 14, 2, kPgDn, 14, 17},
                    MoveCase{"page down in a short list", false, 5, 1, 2, kPgDn, 1, 5},
                    MoveCase{"page down in an empty list", false, 0, 1, 1, kPgDn, 1, 1},
                    MoveCase{"home", false, 30, 9, 4, kHome, 1, 1},
                    MoveCase{"end with 20 entries in the panel", true, 20, 1, 1, kEnd, 4, 17},
                    MoveCase{"end in a short list", false, 5, 1, 1, kEnd, 1, 5},
                    MoveCase{"end in an empty list", false, 0, 1, 1, kEnd, 1, 1},
                    MoveCase{"end with a full box", false, 13, 1, 1, kEnd, 1, 13}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n) ch = std::isalnum(uint8_t(ch)) ? ch : '_';
      return n;
    });

TEST(ChooserKeys, TakeLeaveDeleteAndNew) {
  ChooserList list = ListOf({"A"}, true);
  EXPECT_EQ(ChooserKey(list, 13, 0), ChooserOutcome::kTake);
  EXPECT_EQ(ChooserKey(list, 27, 0), ChooserOutcome::kLeave);
  EXPECT_EQ(ChooserKey(list, 0, kDel), ChooserOutcome::kDeleteAsked);
  EXPECT_EQ(ChooserKey(list, 0, kF1), ChooserOutcome::kStay);
  list.allowNew = true;
  EXPECT_EQ(ChooserKey(list, 0, kF1), ChooserOutcome::kNew);
  // Backspace and other control characters do nothing.
  EXPECT_EQ(ChooserKey(list, 8, 0x0E), ChooserOutcome::kStay);
  ChooserList none = ListOf({}, true);
  EXPECT_EQ(ChooserKey(none, 13, 0), ChooserOutcome::kStay);
  EXPECT_EQ(ChooserKey(none, 0, kDel), ChooserOutcome::kStay);
}

TEST_F(Chooser, DeletingKeepsTheViewOnTheSameEntry) {
  for (const std::string& n : Numbered(20)) Put(n + ".FLD", "");
  ChooserList list;
  ListFiles(list, "fld");
  // The last entry goes: the one above it is selected.
  list.windowTop = 4;
  list.selectedRow = 17;
  ChooserDelete(list);
  EXPECT_FALSE(Has("020.FLD"));
  EXPECT_EQ(list.count, 19);
  EXPECT_EQ(SelectedEntry(list), 19);
  // The window would show a blank last row: it moves up, the same entry stays selected.
  EXPECT_EQ(list.windowTop, 3);
  EXPECT_EQ(list.selectedRow, 17);
  // In the box the selected row stays inside its 13 rows.
  ChooserList box;
  for (const std::string& n : Numbered(20)) Put(n + ".COD", "");
  ListFiles(box, "cod");
  box.windowTop = 5;
  box.selectedRow = 13;
  ChooserDelete(box);
  EXPECT_FALSE(Has("017.COD"));
  EXPECT_LE(box.selectedRow, 13);
  EXPECT_EQ(box.entries[SelectedEntry(box) - 1], "018");
}

TEST_F(Chooser, AFailedDeletionEndsTheGame) {
  Put("A.PRG", "");
  ChooserList list;
  ListFiles(list, "prg");
  std::filesystem::remove(dir_ / "A.PRG");
  EXPECT_EQ(testing_common::HaltCode([&] { ChooserDelete(list); }), 6);
}

TEST_F(Chooser, DelDeletesOnlyWhenDelFollows) {
  for (const char* f : {"A.PRG", "B.PRG", "C.PRG"}) Put(f, "");
  Ext(kDel);
  Ext(kDown);  // cancels, and is not acted on
  Ext(kDel);
  Type("x");  // cancels too
  Then([&](pc::Machine&) { EXPECT_TRUE(Has("A.PRG") && Has("B.PRG") && Has("C.PRG")); });
  Ext(kDown);
  Ext(kDel);
  Ext(kDel);
  Key(13);
  EXPECT_EQ(Choose("prg"), "C");
  EXPECT_FALSE(Has("B.PRG"));
  EXPECT_TRUE(Has("A.PRG") && Has("C.PRG"));
}

TEST_F(Chooser, BoxShowsTheEntriesAndTheSelectionOverTheEditorPicture) {
  for (const char* f : {"ALPHA.COD", "BRAVO.COD", "ZULU12.COD"}) Put(f, "");
  Ext(kDown);
  Then([&](pc::Machine&) {
    HideCursor();
    // Frame, arrow buttons and rows: codes as drawn, and the picture under each cell.
    EXPECT_EQ(CellText(10, 2, 12), "\xB2" + std::string(10, '\xB3') + "\xB7");
    EXPECT_EQ(CellText(10, 16, 12), "\xAC" + std::string(10, '\xAD') + "\xB1");
    EXPECT_EQ(CellText(9, 3, 2), "\x98\x99");
    EXPECT_EQ(CellText(9, 15, 2), "\xD8\xD9");
    EXPECT_EQ(CellCode(10, 9), 210);
    EXPECT_EQ(CellCode(21, 9), 215);
    EXPECT_EQ(CellText(11, 3, 10), " ALPHA    ");
    EXPECT_EQ(CellText(11, 4, 10), " BRAVO    ");
    EXPECT_EQ(CellText(11, 5, 10), " ZULU12   ");
    EXPECT_EQ(CellText(11, 6, 10), "          ");
    EXPECT_EQ(CellUnder(11, 3), kListPictureColour);
    EXPECT_EQ(CellUnder(20, 4), kEditorPictureColour);
    EXPECT_EQ(CellUnder(10, 4), kListPictureColour);
    // The arrow marks in the editor's small font.
    EXPECT_EQ(Pixel(96, 36), '<');
    EXPECT_EQ(Pixel(96, 146), '=');
    // The box was faded in to the editor palette.
    ShowCursor();
  });
  Key(27);
  EXPECT_EQ(Choose("cod"), "");
}

TEST_F(Chooser, BoxMouseRowsAndArrows) {
  for (const std::string& n : Numbered(20)) Put(n + ".PRG", "");
  Click(97, 150);  // down arrow: the window moves, the row stays
  Click(150, 45);  // row 2: selected
  Then([&](pc::Machine&) { EXPECT_EQ(CellUnder(15, 4), kEditorPictureColour); });
  Click(97, 40);    // up arrow
  Click(150, 159);  // row 13
  Click(150, 40);   // row 2 again
  Click(150, 40);   // the selected row: taken
  EXPECT_EQ(Choose("prg"), "002");
}

TEST_F(Chooser, RightButtonLeaves) {
  Put("A.PRG", "");
  Click(150, 40, 2);
  EXPECT_EQ(Choose("prg"), "");
}

TEST_F(Chooser, PanelRowsMarkAndNewButton) {
  for (const char* f : {"ONE.SCN", "TWO.SCN"}) Put(f, "");
  Palette palette{};
  ReadDataFile({{SlotPalettePosition(kInterfaceSlot), palette.data(), 768}});
  screen_.palette = &palette;
  Ext(kDown);
  Then([&](pc::Machine& m) {
    HideCursor();
    // The panel from column 10, the button at cells 1..8 of rows 17..19.
    EXPECT_EQ(CellCode(10, 0), 154);
    EXPECT_EQ(CellCode(21, 19), 220);
    EXPECT_EQ(CellText(10, 2, 5), "\xBA\xA0\xA1\xBB\xD1");
    EXPECT_EQ(CellText(11, 17, 2), "\xC2\xC3");
    EXPECT_EQ(CellText(14, 18, 7), "\x92\x93\x93\x93\x93\x93\xDD");
    EXPECT_EQ(CellText(1, 17, 8), "\x9A" + std::string(6, '\x9B') + "\x9C");
    EXPECT_EQ(SmallText(29, 176, 7), "F1:NOWY");
    EXPECT_EQ(SmallText(20, 186, 10), "SCENARIUSZ");
    // Rows in the small font: a blank, the name padded to 8, a blank.
    const int x = 14 * 10 + 5;
    EXPECT_EQ(SmallText(x, 15, 10), "dONEdddddd");
    EXPECT_EQ(SmallText(x, 25, 10), "dTWOdddddd");
    // The mark: 235 became 233 inside the selected row only.
    EXPECT_EQ(Pixel(147, 27), 233);
    EXPECT_EQ(Pixel(147, 17), 235);
    EXPECT_EQ(Pixel(204, 27), 235);  // outside the mark's columns
    // Faded in to the interface palette.
    EXPECT_EQ(m.Dac()[3 * 100], palette[3 * 100]);
    ShowCursor();
  });
  Click(50, 185);  // the F1 button
  EXPECT_EQ(Choose("scn", true), std::string(kNewFileChoice));
}

TEST_F(Chooser, PanelMouseAreasFollowItsColumn) {
  for (const std::string& n : Numbered(30)) Put(n + ".FLD", "");
  Click(20, 170);  // down arrow at column 0
  Click(80, 36);   // row 3
  Click(80, 36);   // taken
  EXPECT_EQ(Choose("fld"), "004");
}

TEST_F(Chooser, WindowCloseLeavesEvenAfterItsEscapeWasTaken) {
  Put("A.PRG", "");
  Ext(kDel);
  Then([](pc::Machine& m) { m.RequestClose(); });  // its Escape cancels the deletion
  EXPECT_EQ(Choose("prg"), "");
  EXPECT_TRUE(Has("A.PRG"));
}

// --- the name entry ---

struct NameCase {
  const char* start;
  const char* keys;  // \b Backspace, \r Enter, \x1b Esc
  const char* want;
};

class NameEntryRules : public testing::TestWithParam<NameCase> {};

TEST_P(NameEntryRules, Typing) {
  const NameCase& c = GetParam();
  std::string name = NameCharacters(c.start);
  bool ended = false;
  for (const char* k = c.keys; *k && !ended; ++k) ended = NameEntryKey(name, uint8_t(*k));
  EXPECT_TRUE(ended);
  EXPECT_EQ(name, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    NameEntry, NameEntryRules,
    testing::Values(NameCase{"", "abc1\r", "ABC1"}, NameCase{"", "abcdefghi\r", "ABCDEFGH"},
                    NameCase{"OLD", "\x1b", ""}, NameCase{"OLD", "\b\bX\r", "OX"},
                    NameCase{"", "\b\b\r", ""}, NameCase{"", "a-b .c_\t\r", "ABC"},
                    NameCase{"", "\x7f\xe0z\r", "Z"},
                    // A start name that is no file name keeps only what a name may hold.
                    NameCase{"../x.y", "\r", "XY"}, NameCase{"noname", "\r", "NONAME"}));

TEST_F(EditorTest, EditorNameEntryDrawsInTheStatusLine) {
  std::vector<uint8_t> picture(64000, kEditorPictureColour);
  ReadDataFile({{SlotPosition(kInterfaceSlot), SheetBuffer, kInterfaceSheetSize}});
  Type("ab");
  Then([&](pc::Machine&) {
    HideCursor();
    EXPECT_EQ(CellText(7, 19, 4), "XAB ");
    EXPECT_EQ(CellUnder(8, 19), kEditorPictureColour);
    // The overwrite cursor in the cell after the name: pixel rows 6..9.
    EXPECT_EQ(Pixel(100, 196), 252);
    EXPECT_EQ(Pixel(109, 199), 252);
    EXPECT_NE(Pixel(100, 195), 252);
    ShowCursor();
  });
  Key(8);
  Then([&](pc::Machine&) {
    HideCursor();
    EXPECT_EQ(CellText(7, 19, 4), "XA  ");
    EXPECT_NE(Pixel(100, 197), 252);  // the old cursor is gone
    EXPECT_EQ(Pixel(90, 197), 252);
    ShowCursor();
  });
  Click(5, 5);  // the left button is Enter
  EXPECT_EQ(EnterName("X", picture.data(), false), "XA");
  // Insert mode: the lower two rows only; the right button is Esc.
  Then([&](pc::Machine&) {
    HideCursor();
    EXPECT_EQ(Pixel(80, 198), 252);
    EXPECT_NE(Pixel(80, 197), 252);
    ShowCursor();
  });
  Click(5, 5, 2);
  EXPECT_EQ(EnterName("X", picture.data(), true), "");
  EXPECT_TRUE(AllFed());
}

TEST_F(EditorTest, FieldNameEntryDrawsInItsBox) {
  ReadDataFile({{SlotPosition(kInterfaceSlot), SheetBuffer, kInterfaceSheetSize}});
  Type("pole12");
  Then([&](pc::Machine&) {
    HideCursor();
    EXPECT_EQ(CellText(16, 9, 12), "\x9A" + std::string(10, '\x9B') + "\x9C");
    EXPECT_EQ(CellText(16, 10, 12), "\xDA" + std::string(10, '\xDB') + "\xDC");
    EXPECT_EQ(SmallText(171, 95, 6), "NAZWA:");
    EXPECT_EQ(SmallText(213, 95, 8), "POLE12<d");
    ShowCursor();
  });
  Key(8);
  Then([&](pc::Machine&) {
    HideCursor();
    EXPECT_EQ(SmallText(213, 95, 8), "POLE1<dd");
    ShowCursor();
  });
  Key(13);
  EXPECT_EQ(EnterName(""), "POLE1");
  EXPECT_TRUE(AllFed());
}

}  // namespace
