// The file chooser shared by the editors.
#include "editors/file_chooser.h"

#include <algorithm>

#include "base/fatal_exit.h"
#include "editors/name_entry.h"
#include "editors/screen_input.h"
#include "pc/machine.h"
#include "screen/fonts.h"
#include "screen/palette.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"

namespace {

// Lets the user pick, search, scroll and delete files of one extension, drawn either as a box over
// prepared pictures or as a full-height panel. ChooseFile fills one ChooserList through ListFiles,
// then loops: an input goes to ChooserKey or ChooserClick, which change the list and return an
// outcome, and the rows are redrawn unless that outcome ends the choice. The window top and the
// selected row both count from 1, and together they give the selected entry. ListFiles must run
// first, because it sets the layout that drawing, hit areas and paging depend on.
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kListColour = 235;
constexpr uint8_t kMarkColour = 233;

// --- drawing: the box on the program editor's screen ---

constexpr int kBoxLeft = 10, kBoxTop = 2;

void BoxCell(int column, int row, uint8_t code, const ChooserScreen& screen) {
  DrawCellOver(column, row, code, screen.listPicture);
}

// The frame spans columns 10..21 and rows 2..16, around the 10 by 13 cells that DrawBoxRows fills.
// The arrow buttons replace some of the left edge's cells, so they must be drawn after the loop
// over the rows.
void DrawBoxFrame(const ChooserScreen& screen) {
  BoxCell(kBoxLeft, kBoxTop, 178, screen);
  BoxCell(kBoxLeft, kBoxTop + 14, 172, screen);
  for (int c = 1; c <= 10; ++c) {
    BoxCell(kBoxLeft + c, kBoxTop, 179, screen);
    BoxCell(kBoxLeft + c, kBoxTop + 14, 173, screen);
  }
  BoxCell(kBoxLeft + 11, kBoxTop, 183, screen);
  BoxCell(kBoxLeft + 11, kBoxTop + 14, 177, screen);
  for (int row = 3; row <= 15; ++row) {
    BoxCell(kBoxLeft, row, 210, screen);
    for (int c = 1; c <= 10; ++c) BoxCell(kBoxLeft + c, row, kBlank, screen);
    BoxCell(kBoxLeft + 11, row, 215, screen);
  }
  // The arrow buttons stand over the box's left side.
  for (int row : {3, 14}) {
    BoxCell(9, row, 152, screen);
    BoxCell(10, row, 153, screen);
    BoxCell(9, row + 1, 216, screen);
    BoxCell(10, row + 1, 217, screen);
  }
  DrawSmallGlyph(96, 36, '<', kEditorSmallFontTop);
  DrawSmallGlyph(96, 146, '=', kEditorSmallFontTop);
}

// Every row is written in full, padded to 10 cells, so a shorter name or a row past the last entry
// wipes what stood there. The selected row is marked by drawing its text over a different
// background picture, not by another colour.
void DrawBoxRows(const ChooserList& list, const ChooserScreen& screen) {
  for (int row = 1; row <= list.rows; ++row) {
    const int index = list.windowTop + row - 1;
    std::string text(1, char(kBlank));
    if (index >= 1 && index <= list.count) text += list.entries[index - 1];
    text.resize(10, char(kBlank));
    const uint8_t* under = row == list.selectedRow ? screen.editorPicture : screen.listPicture;
    for (int k = 0; k < 10; ++k) DrawCellOver(11 + k, row + 2, uint8_t(text[k]), under);
  }
}

// --- drawing: the panel on the field editor's screen ---

void PanelRow(int x, int row, std::initializer_list<int> codes) {
  std::string text;
  for (int c : codes) text += char(c);
  DrawCellText(x, row, text);
}

// Only the two cells after the left edge vary, which is where the scroll arrows go.
void PanelRow(int x, int row, int left, int right) {
  // The common rows: the arrow column's face, the sunken list with its edges.
  PanelRow(x, row, {186, left, right, 187, 209, 151, 151, 151, 151, 151, 189, 188});
}

void DrawPanelFrame(const ChooserList& list) {
  const int x = list.panelColumn;
  PanelRow(x, 0, {154, 155, 155, 155, 155, 155, 155, 155, 155, 155, 155, 156});
  PanelRow(x, 1, {186, 187, 187, 187, 204, 205, 205, 205, 205, 205, 157, 188});
  // Plain rows are laid down first, then rows 2, 3, 16 and 17 are drawn again with the arrow
  // cells; in the opposite order the arrows would be lost.
  for (int row = 2; row <= 17; ++row) PanelRow(x, row, 187, 187);
  PanelRow(x, 2, 160, 161);
  PanelRow(x, 3, 192, 193);
  PanelRow(x, 16, 162, 163);
  PanelRow(x, 17, 194, 195);
  PanelRow(x, 18, {186, 187, 187, 187, 146, 147, 147, 147, 147, 147, 221, 188});
  PanelRow(x, 19, {218, 219, 219, 219, 219, 219, 219, 219, 219, 219, 219, 220});
  if (list.allowNew) {
    PanelRow(1, 17, {154, 155, 155, 155, 155, 155, 155, 156});
    PanelRow(1, 18, {186, 187, 187, 187, 187, 187, 187, 188});
    PanelRow(1, 19, {218, 219, 219, 219, 219, 219, 219, 220});
    auto small = [](int px, int py, std::string_view text) {
      for (size_t k = 0; k < text.size(); ++k)
        DrawSmallGlyph(px + 6 * int(k), py, uint8_t(text[k]));
    };
    small(29, 176, "F1:NOWY");
    small(20, 186, "SCENARIUSZ");
  }
}

// Ten glyphs of 6 pixels make each row 60 pixels wide, for example x 45..104 with the panel at
// column 0. RowsArea and RowAt rely on this layout, so a change here must be made there too.
void DrawPanelRows(const ChooserList& list) {
  const int x = (list.panelColumn + 4) * 10 + 5;
  for (int row = 1; row <= list.rows; ++row) {
    const int index = list.windowTop + row - 1;
    std::string text(1, char(kBlank));
    if (index >= 1 && index <= list.count) text += list.entries[index - 1];
    text.resize(9, char(kBlank));
    text += char(kBlank);
    for (size_t k = 0; k < text.size(); ++k) {
      DrawSmallGlyph(x + 6 * int(k), row * 10 + 5, uint8_t(text[k]));
    }
  }
  // The mark: the list colour of the selected row's pixels turns to the mark colour.
  uint8_t* vram = pc::TheMachine().Vram();
  // The mark stays one pixel inside the row's area: row 1 covers y 15..24 and its mark y 16..23.
  // Pixels of other colours, such as those of the letters, are left alone.
  const int left = list.panelColumn * 10 + 46, right = list.panelColumn * 10 + 103;
  for (int y = list.selectedRow * 10 + 6; y <= list.selectedRow * 10 + 13; ++y) {
    for (int px = left; px <= right; ++px) {
      uint8_t& p = vram[y * 320 + px];
      if (p == kListColour) p = kMarkColour;
    }
  }
}

void DrawRows(const ChooserList& list, const ChooserScreen& screen) {
  if (list.panel) {
    DrawPanelRows(list);
  } else {
    DrawBoxRows(list, screen);
  }
}

// --- the mouse areas ---

struct Area {
  int16_t x1, x2, y1, y2;
  bool Hit() const { return ClickInRect(x1, x2, y1, y2); }
};

// These bounds match the drawn rows exactly: the box's columns 11..20 and rows 3..15 at 10 pixels
// a cell give x 110..209 and y 30..159.
Area RowsArea(const ChooserList& list) {
  if (!list.panel) return {110, 209, 30, 159};
  const int16_t x = int16_t(list.panelColumn * 10);
  return {int16_t(x + 45), int16_t(x + 104), 15, 184};
}
// Gives a row counted from 1. In the panel y 15 gives 1 and y 184 gives 17; in the box y 30 gives
// 1 and y 159 gives 13.
int RowAt(const ChooserList& list, int y) { return list.panel ? (y - 5) / 10 : (y - 20) / 10; }
Area UpArrowArea(const ChooserList& list) {
  if (!list.panel) return {94, 104, 34, 45};
  const int16_t x = int16_t(list.panelColumn * 10);
  return {int16_t(x + 12), int16_t(x + 27), 22, 37};
}
Area DownArrowArea(const ChooserList& list) {
  if (!list.panel) return {94, 104, 144, 155};
  const int16_t x = int16_t(list.panelColumn * 10);
  return {int16_t(x + 12), int16_t(x + 27), 162, 177};
}
constexpr Area kNewButtonArea{12, 87, 172, 197};

// The last window top that still fills every row.
int LastWindowTop(const ChooserList& list) { return list.count - (list.rows - 1); }

// A left click, tested while the cursor is still shown.
ChooserOutcome ChooserClick(ChooserList& list) {
  if (RowsArea(list).Hit()) {
    const int row = RowAt(list, mouseState.mouseY);
    // A click on the row already selected takes its entry, while a click on another filled row
    // only selects it.
    if (row == list.selectedRow)
      return list.count > 0 ? ChooserOutcome::kTake : ChooserOutcome::kStay;
    if (row >= 1 && row <= list.rows && list.windowTop + row - 1 <= list.count) {
      list.selectedRow = row;
    }
  } else if (UpArrowArea(list).Hit()) {
    // The arrows move the window and leave the selected row where it is, so the selected entry
    // changes with each scroll.
    if (list.windowTop > 1) --list.windowTop;
  } else if (DownArrowArea(list).Hit()) {
    if (list.windowTop < LastWindowTop(list)) ++list.windowTop;
  } else if (list.panel && list.allowNew && kNewButtonArea.Hit()) {
    return ChooserOutcome::kNew;
  }
  return ChooserOutcome::kStay;
}

// Capitals and digits only, 1 to 8 of them. ChooserSearch turns typed letters into capitals and so
// depends on this.
bool IsListed(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

}  // namespace

int SelectedEntry(const ChooserList& list) { return list.windowTop + list.selectedRow - 1; }

// Leaves the window, the selected row and the search text alone; ChooseFile sets them, and
// ChooserDelete counts on the position surviving a new listing.
void ListFiles(ChooserList& list, std::string_view extension) {
  // The copy is needed because ChooserDelete passes the list's own extension, which is assigned
  // below while the parameter still refers to it.
  std::string lower(extension);
  for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  list.extension = lower;
  list.panel = lower == "fld" || lower == "scn";
  list.rows = list.panel ? 17 : 13;
  // One less than the rows, so a page keeps one row of the previous one in view.
  list.pageStep = list.panel ? 16 : 12;
  list.panelColumn = lower == "scn" ? 10 : 0;

  list.count = 0;
  pc::Machine& m = pc::TheMachine();
  pc::FindResult found;
  for (int r = m.DosFindFirst("*." + list.extension, found);
       r == pc::kDosOk && list.count < kMaxChooserEntries; r = m.DosFindNext(found)) {
    // Four characters are cut off, the dot and a three-letter extension, so a name must be longer
    // than that to leave anything.
    if (found.name.size() <= 4) continue;
    const std::string name = found.name.substr(0, found.name.size() - 4);
    if (IsListed(name)) list.entries[list.count++] = name;
  }
  // Sorting comes after the limit on entries, so in an overfull directory the order of the search
  // decides which files are listed, not the alphabet.
  std::sort(list.entries.begin(), list.entries.begin() + list.count);
}

// Adds a character to the search text, at most 8, and selects the next entry that starts with it.
// When no other entry matches, the text is cleared and the selection stays.
void ChooserSearch(ChooserList& list, uint8_t character) {
  if (list.searchText.size() < 8) {
    list.searchText +=
        char(character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character);
  }
  const int s = SelectedEntry(list);
  if (list.count == 0 || s < 1 || s > list.count) {
    list.searchText.clear();
    return;
  }
  int found = 0;
  // Goes round the list from the entry after the selected one and stops before reaching it again:
  // with 5 entries and s = 4 it tries 5, 1, 2, 3.
  for (int i = s % list.count + 1; i != s; i = i % list.count + 1) {
    if (list.entries[i - 1].starts_with(list.searchText)) {
      found = i;
      break;
    }
  }
  if (found == 0) {
    list.searchText.clear();
    return;
  }
  // The match starts at the top of the window, which then moves up until its rows are full or it
  // reaches 1. With 20 entries, 17 rows and a match at 10, the top becomes 4 and the row 7, which
  // is entry 10 again.
  list.windowTop = found;
  while (list.windowTop > LastWindowTop(list) && list.windowTop > 1) --list.windowTop;
  list.selectedRow = found - list.windowTop + 1;
}

ChooserOutcome ChooserKey(ChooserList& list, uint8_t character, uint8_t scan) {
  if (character == char_code::kEnter) {
    return list.count > 0 ? ChooserOutcome::kTake : ChooserOutcome::kStay;
  }
  if (character == char_code::kEsc) return ChooserOutcome::kLeave;
  if (character >= 32 && character <= 126) {
    ChooserSearch(list, character);
    return ChooserOutcome::kStay;
  }
  // Only extended keys, which come with character 0, go on to the scan codes; they also end a
  // search in progress.
  if (character != 0) return ChooserOutcome::kStay;

  list.searchText.clear();
  const int step = list.pageStep;
  switch (scan) {
    case scan_code::kUp:
      if (list.selectedRow > 1) {
        --list.selectedRow;
      } else if (list.windowTop > 1) {
        --list.windowTop;
      }
      break;
    case scan_code::kDown:
      // (With no entries there is no entry to move on from.)
      if (SelectedEntry(list) < list.count) {
        if (list.selectedRow < list.rows) {
          ++list.selectedRow;
        } else if (list.windowTop < LastWindowTop(list)) {
          ++list.windowTop;
        }
      }
      break;
    case scan_code::kPgUp:
      // The window moves first; only when it already stands at the top does the selection jump to
      // the first row.
      if (list.windowTop > step) {
        list.windowTop -= step;
      } else if (list.windowTop > 1) {
        list.windowTop = 1;
      } else {
        list.selectedRow = 1;
      }
      break;
    case scan_code::kPgDn:
      // With 50 entries and a step of 16 the top goes 1, 17, 33, 34. Since the step is the rows
      // less one, 34 is the last full window, and the next press selects the last row.
      if (list.windowTop < list.count - 2 * step) {
        list.windowTop += step;
      } else if (list.windowTop < list.count - step) {
        list.windowTop = list.count - step;
      } else {
        list.selectedRow = std::max(1, list.count < list.rows ? list.count : list.rows);
      }
      break;
    case scan_code::kHome:
      list.windowTop = 1;
      list.selectedRow = 1;
      break;
    case scan_code::kEnd:
      if (list.count >= list.rows) {
        list.windowTop = LastWindowTop(list);
        list.selectedRow = list.rows;
      } else {
        // The selected row never falls below 1, even in an empty list.
        list.selectedRow = std::max(1, list.count);
      }
      break;
    case scan_code::kDel:
      if (list.count > 0) return ChooserOutcome::kDeleteAsked;
      break;
    case scan_code::kF1:
      if (list.panel && list.allowNew) return ChooserOutcome::kNew;
      break;
    default:
      break;
  }
  return ChooserOutcome::kStay;
}

void ChooserDelete(ChooserList& list) {
  const int s = SelectedEntry(list);
  if (list.count == 0 || s < 1 || s > list.count) return;
  if (pc::TheMachine().DosDelete(list.entries[s - 1] + "." + list.extension) != pc::kDosOk) {
    FatalExit(6);
  }
  ListFiles(list, list.extension);
  // The entry after the deleted one has moved into its place and is now selected. Only when the
  // last entry was deleted must the selection step back; an emptied list keeps top and row at 1.
  if (SelectedEntry(list) > list.count) {
    if (list.selectedRow > 1) {
      --list.selectedRow;
    } else if (list.windowTop > 1) {
      --list.windowTop;
    }
  }
  // Near the end of the list the window moves up by one, so that it stays full; the same
  // entry stays selected. In the box the selected row must stay inside its 13 rows.
  if (list.windowTop + 16 > list.count && list.windowTop > 1 && list.selectedRow < list.rows) {
    --list.windowTop;
    ++list.selectedRow;
  }
}

std::string ChooseFile(std::string_view extension, const ChooserScreen& screen, bool allowNew) {
  ChooserList list;
  ListFiles(list, extension);
  // Must follow ListFiles, which decides whether this is a panel; the box has no button for a new
  // file.
  list.allowNew = allowNew && list.panel;
  list.windowTop = 1;
  list.selectedRow = 1;
  list.searchText.clear();

  HideCursor();
  if (list.panel) {
    DrawPanelFrame(list);
  } else {
    DrawBoxFrame(screen);
  }
  DrawRows(list, screen);
  // Field files get no fade, because the field editor opens this panel on a screen that is already
  // lit.
  if (screen.palette && (list.extension == "cod" || list.extension == "scn")) {
    FadeIn(*screen.palette, UniformPalette(0), screen.greyAllowed, false);
  }

  for (;;) {
    const ScreenInput in = WaitScreenInput();
    ChooserOutcome outcome;
    if (in.isKey) {
      outcome = ChooserKey(list, in.character, in.scan);
    } else {
      // The click is judged before waiting for the release, so the row comes from where the mouse
      // was then. The right button leaves wherever it is pressed.
      outcome = (in.buttons & kRightButton) ? ChooserOutcome::kLeave : ChooserClick(list);
      WaitButtonsUp();
    }
    if (outcome == ChooserOutcome::kDeleteAsked) {
      // Only a second Del deletes; any other key (or a button) lets the file be.
      const ScreenInput next = WaitScreenInput();
      if (!next.isKey) WaitButtonsUp();
      if (next.isKey && next.character == 0 && next.scan == scan_code::kDel) {
        HideCursor();
        ChooserDelete(list);
        if (!list.panel) DrawBoxFrame(screen);
      }
      outcome = ChooserOutcome::kStay;
    }
    // The cursor comes off before the rows are redrawn and also before each return, so the caller
    // gets the screen back with it hidden.
    HideCursor();
    switch (outcome) {
      case ChooserOutcome::kTake:
        // ChooserKey checks only that the list has entries, so the index is checked here before
        // use. The name is returned without its extension.
        if (SelectedEntry(list) <= list.count) return list.entries[SelectedEntry(list) - 1];
        break;
      case ChooserOutcome::kLeave:
        return {};
      case ChooserOutcome::kNew:
        return std::string(kNewFileChoice);
      default:
        break;
    }
    DrawRows(list, screen);
  }
}
