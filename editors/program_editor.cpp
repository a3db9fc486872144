// The program editor and its choosing mode.
#include "editors/program_editor.h"

#include <algorithm>
#include <memory>

#include "base/data_file.h"
#include "editors/file_chooser.h"
#include "editors/name_entry.h"
#include "editors/screen_input.h"
#include "lang/compiler.h"
#include "lang/user_file.h"
#include "pc/machine.h"
#include "screen/fonts.h"
#include "screen/palette.h"
#include "screen/waits.h"
#include "settings/config.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"
#include "sys/music.h"

// Runs the editor for programs of fixed-length lines, or only the chooser for "cod" files, whose
// choice it returns. RunProgramEditor loads the pictures and sets `screen`, which Cell and the
// drawing built on it need. While editing, EditingLoop turns keys and clicks into calls of
// EditorKey, which changes editorState and redraws what the change touched; function keys go on to
// Save, Open, NewProgram and Compile. Loading, clearing and leaving pass through AskToSave, which
// can stop them.
ProgramEditorState editorState;

namespace {

// What the editor loads for its lifetime: its picture and palette, and the list picture
// that the chooser box shows. The interface sheet goes to SheetBuffer.
struct EditorScreen {
  ScreenImage picture;
  ScreenImage listPicture;
  Palette palette;
};
// Points to an object that RunProgramEditor owns, and is null outside that call.
EditorScreen* screen = nullptr;

constexpr uint8_t kBlank = ' ';
constexpr std::string_view kNewName = "NONAME";
// Label field, instruction field, operand field, last column.
constexpr int kTabStops[4] = {1, 11, 17, 26};
constexpr int kSecondTabStop = 11;
constexpr int kTextColumn = 5;  // screen column of the text's first character
constexpr int kStatusRow = 19;

ProgramEditorState& S() { return editorState; }
ProgramLine& LineAt(int line) { return S().text[line - 1]; }

// --- drawing ---

void Cell(int column, int row, uint8_t code) {
  DrawCellOver(column, row, code, screen->picture.data());
}
void Cells(int column, int row, std::string_view codes) {
  for (size_t k = 0; k < codes.size(); ++k) Cell(column + int(k), row, uint8_t(codes[k]));
}
void SmallLabel(int x, int y, std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) {
    DrawSmallGlyph(x + 6 * int(k), y, uint8_t(text[k]), kEditorSmallFontTop);
  }
}
std::string Repeat(int code, int n) { return std::string(size_t(n), char(code)); }

void DrawFrame() {
  Cell(0, 0, 178);
  Cells(1, 0, Repeat(179, 30));
  Cell(31, 0, 183);
  for (int row = 1; row <= kEditorRows; ++row) {
    Cell(0, row, 210);
    Cell(31, row, 215);
  }
}

void DrawTextRow(int row) {
  const int line = S().topLine + row - 1;
  std::string number = std::to_string(line);
  // Right-aligns the number in three cells, so 7 gets two blanks before it. It must have at most
  // three digits, or the count of blanks would wrap round.
  number.insert(0, 3 - number.size(), ' ');
  Cells(1, row, number);
  Cell(4, row, kBlank);
  Cells(kTextColumn, row, std::string_view(LineAt(line).data(), kProgramLineLength));
}

void DrawText() {
  for (int row = 1; row <= kEditorRows; ++row) DrawTextRow(row);
}

void DrawCursorRow() { DrawTextRow(S().cursorRow); }

void DrawStatusLine() {
  Cell(0, 18, 172);
  Cells(1, 18, Repeat(173, 24));
  Cells(25, 18, "\xAE\xAF\xAF\xAF\xAF\xB0\xB1");
  // Six characters of label and 19 blanks put the button at cell 25. The blanks also wipe out a
  // question or a longer name, which is why callers use this function to restore the line.
  Cells(0, kStatusRow, " PROG:" + Repeat(kBlank, 19) + "\xCE\xCF\xCF\xCF\xCF\xD0");
  Cells(7, kStatusRow, S().name);
  SmallLabel(259, 187, "F1:MENU");
}

void DrawCursor() {
  // Text column 1 lies in screen column 5, hence the 4 added to the cursor column.
  DrawCursorBar(S().cursorColumn + kTextColumn - 1, S().cursorRow, S().insertMode);
}
void RemoveCursor() {
  // Draws the character under the bar again. It finds the cell by the current cursor, so it must
  // run before the cursor or the window moves.
  Cell(S().cursorColumn + kTextColumn - 1, S().cursorRow,
       uint8_t(LineAt(CursorLine(S()))[S().cursorColumn - 1]));
}

// A question or a verdict in the status line, from cell 1.
void ShowStatusText(std::string_view text) { Cells(1, kStatusRow, text); }

// --- waiting ---

char AnswerOnStatusLine(std::string_view question) {
  // The question stays on the line after the answer; the callers restore it with DrawStatusLine.
  ShowStatusText(question);
  ShowCursor();
  const char answer = WaitAnswerKey();
  HideCursor();
  return answer;
}
// Enter counts as yes; an answer other than Enter, T or t counts as no.
bool IsYes(char answer) { return answer == 13 || answer == 'T' || answer == 't'; }

// --- the text ---

int LastNonBlank(const ProgramLine& line) {
  // Stays 0 for a blank line, which makes EndColumn give column 1. On a full line EndColumn stops
  // at the last column.
  int last = 0;
  for (int k = 1; k <= kProgramLineLength; ++k) {
    if (line[k - 1] != ' ') last = k;
  }
  return last;
}
int EndColumn() { return std::min(kProgramLineLength, LastNonBlank(LineAt(CursorLine(S()))) + 1); }

void InsertBlankLine(int at) {
  // Goes from the bottom up, so that each line is copied before it is overwritten. What stood on
  // the last line is lost.
  for (int line = kProgramLines; line > at; --line) LineAt(line) = LineAt(line - 1);
  LineAt(at).fill(' ');
}

void DeleteLine(int at) {
  for (int line = at; line < kProgramLines; ++line) LineAt(line) = LineAt(line + 1);
  LineAt(kProgramLines).fill(' ');
}

// The rest of the line from `column` moves left; a blank enters at the end.
void DeleteCharacter(int column) {
  ProgramLine& line = LineAt(CursorLine(S()));
  // `column` counts from 1, so begin() + column is the character after the deleted one. In the
  // last column nothing moves and only the blank is written.
  std::copy(line.begin() + column, line.end(), line.begin() + column - 1);
  line.back() = ' ';
}

void LineDown() {
  if (S().cursorRow < kEditorRows) {
    ++S().cursorRow;
  } else if (S().topLine < kLastTopLine) {
    ++S().topLine;
  }
}

void TypeCharacter(uint8_t c) {
  // A plain letter key gives the capital, a shifted one (or Caps Lock) the small letter.
  if (c >= 'a' && c <= 'z') {
    c = uint8_t(c - 'a' + 'A');
  } else if (c >= 'A' && c <= 'Z') {
    c = uint8_t(c - 'A' + 'a');
  }
  ProgramLine& line = LineAt(CursorLine(S()));
  const int at = S().cursorColumn - 1;
  // The rest of the line moves right by one and its last character drops out; it does not flow
  // into the next line.
  if (S().insertMode) std::copy_backward(line.begin() + at, line.end() - 1, line.end());
  line[at] = char(c);
  S().modified = true;
  DrawCursorRow();
  if (S().cursorColumn < kProgramLineLength) {
    ++S().cursorColumn;
  } else {
    // From the last column typing goes on in column 1 of the next line. On the last program line
    // the cursor returns to the start of the same line.
    S().cursorColumn = 1;
    if (CursorLine(S()) < kProgramLines) {
      LineDown();
      DrawText();
    }
  }
}

void RubOut() {
  S().modified = true;
  if (S().cursorColumn == 1) {
    // Lines are never joined: the cursor goes to the end of the line above.
    if (S().cursorRow > 1) {
      --S().cursorRow;
    } else if (S().topLine > 1) {
      --S().topLine;
      DrawText();
    }
    S().cursorColumn = EndColumn();
    return;
  }
  // Insert mode closes the gap, overwrite mode leaves a blank so that the columns to the right
  // stay in place. With the cursor in column 5 both act on column 4, which is index 3.
  if (S().insertMode) {
    DeleteCharacter(S().cursorColumn - 1);
  } else {
    LineAt(CursorLine(S()))[S().cursorColumn - 2] = ' ';
  }
  DrawCursorRow();
  --S().cursorColumn;
}

void OpenLine() {
  S().modified = true;
  const int n = CursorLine(S());
  // The line is not split. Past column 11 a blank line opens below and the cursor goes down to it.
  // At column 11 or before, the blank line opens above, and moving down keeps the cursor on the
  // same text.
  if (S().cursorColumn > kSecondTabStop) {
    if (n < kProgramLines) InsertBlankLine(n + 1);
  } else {
    InsertBlankLine(n);
  }
  S().cursorColumn = kSecondTabStop;
  LineDown();
  DrawText();
}

// --- files ---

bool SourceFileExists(const std::string& name) {
  // Only the current directory counts: that is where the save would go.
  pc::FindResult found;
  return pc::TheMachine().DosFindFirst(SourceFileName(name), found) == pc::kDosOk;
}

// True when the text was written.
bool Save() {
  const std::string oldName = S().name;
  // Coming from AskToSave, the question still covers the status line, so the line is drawn again
  // before the name is typed into it.
  DrawStatusLine();
  const std::string name = EnterName(S().name, screen->picture.data(), S().insertMode);
  if (name.empty()) {
    S().name = oldName;
    DrawStatusLine();
    return false;
  }
  // From here the new name stays in the state, even when the user then refuses to overwrite the
  // old file.
  S().name = name;
  if (SourceFileExists(name)) {
    const char answer = AnswerOnStatusLine("Zniszczy" + Repeat(138, 1) + " stary (T/N)?");
    if (!IsYes(answer)) {
      DrawStatusLine();
      return false;
    }
  }
  SaveSourceFile(name, S().text);
  S().modified = false;
  DrawStatusLine();
  return true;
}

// Asks before changes would be lost. True when the action that asked may go on: nothing was
// changed, the answer was no (the changes are given up), or the text was saved. A save that
// did not happen keeps the changes and the changed mark, and the action does not happen.
bool AskToSave() {
  if (!S().modified) return true;
  const char answer = AnswerOnStatusLine("Zapisa" + Repeat(138, 1) + " " + S().name + " (T/N)?");
  if (IsYes(answer)) return Save();
  S().modified = false;
  DrawStatusLine();
  return true;
}

void Load(const std::string& chosen, bool fromChooser) {
  // Must come before the text and the name change, because a save made here writes the old text
  // and offers the old name.
  if (!AskToSave()) return;
  // Cleared first, so that no old text remains in lines that the loading does not fill.
  ClearProgramText(S().text);
  if (fromChooser) S().name = chosen;
  LoadSourceFile(S().name, S().text);
  S().modified = false;
}

void ResetView() {
  S().topLine = 1;
  S().cursorRow = 1;
  S().cursorColumn = 1;
}

void Open() {
  ChooserScreen box;
  box.editorPicture = screen->picture.data();
  box.listPicture = screen->listPicture.data();
  const std::string chosen = ChooseFile("prg", box);
  if (!chosen.empty()) Load(chosen, true);
  ResetView();
  DrawText();
  DrawStatusLine();
}

void NewProgram() {
  // When this returns true the changed mark is already off in all three cases, so it is not
  // cleared again below.
  if (!AskToSave()) return;
  ResetView();
  S().name = std::string(kNewName);
  ClearProgramText(S().text);
  DrawText();
  DrawStatusLine();
}

void Compile() {
  // Takes the text in memory, so unsaved changes are compiled too.
  const CompileResult result = CompileProgram(S().text, S().name);
  std::string message;
  if (result == 0) {
    message = "Kompilacja pomy" + Repeat(143, 1) + "lna.";
  } else {
    const int line = CompileResultLine(result), kind = CompileResultError(result);
    // Other kinds of error give no text: the cursor still goes to the line, but no message is
    // shown or waited for.
    if (kind >= kUnknownInstruction && kind <= kUnknownLabel) {
      message = std::string(CompileErrorText(kind)) + " w linii " + std::to_string(line) + ".";
    }
    S().topLine = std::clamp(line - 8, 1, kLastTopLine);
    S().cursorRow = line - S().topLine + 1;
    DrawText();
  }
  if (message.empty()) return;
  Cell(0, 18, 172);
  Cells(1, 18, Repeat(173, 30));
  Cell(31, 18, 177);
  // Padded or cut to exactly 30 cells, so that the message covers the whole line, the menu button
  // included.
  message.resize(30, char(kBlank));
  ShowStatusText(message);
  WaitScreenInput();  // any key or button, taken and not acted on
  WaitButtonsUp();
  DiscardKeys();
  HideCursor();
  DrawStatusLine();
}

// --- the function-key menu ---

void DrawMenuButton(int first, int width) {
  Cell(first, 18, 174);
  Cells(first + 1, 18, Repeat(175, width - 2));
  Cell(first + width - 1, 18, 176);
  Cell(first, kStatusRow, 206);
  Cells(first + 1, kStatusRow, Repeat(207, width - 2));
  Cell(first + width - 1, kStatusRow, 208);
}

// Shows the menu and waits for one key or click; returns the function key chosen, or 0.
uint8_t MenuChoice() {
  // The buttons take cells 1..7, 9..15, 17..22 and 24..30; the loop below fills the gaps at 8, 16
  // and 23.
  DrawMenuButton(1, 7);
  DrawMenuButton(9, 7);
  DrawMenuButton(17, 6);
  DrawMenuButton(24, 7);
  for (int gap : {8, 16, 23}) {
    Cell(gap, 18, 173);
    Cell(gap, kStatusRow, kBlank);
  }
  SmallLabel(18, 187, "F2:ZAPISZ");
  SmallLabel(98, 187, "F3:OTW`RZ");
  SmallLabel(180, 187, "F7:NOWY");
  SmallLabel(249, 187, "F9:KOMPIL");
  const ScreenInput in = WaitScreenInput();
  uint8_t choice = 0;
  if (in.isKey) {
    // A key with a character leaves the choice at 0, so it only closes the menu.
    if (in.character == 0) choice = in.scan;
  } else {
    if (!(in.buttons & kRightButton)) {
      // Each rectangle is its button less 5 pixels on either side: cells 1..7 are pixels 10..79,
      // which gives 15..74.
      if (ClickInRect(15, 74, 185, 199)) choice = scan_code::kF2;
      if (ClickInRect(95, 154, 185, 199)) choice = scan_code::kF3;
      if (ClickInRect(175, 224, 185, 199)) choice = scan_code::kF7;
      if (ClickInRect(245, 304, 185, 199)) choice = scan_code::kF9;
    }
    WaitButtonsUp();
  }
  HideCursor();
  DrawStatusLine();
  // Lets only the four menu keys through. F1 pressed in the menu gives 0, which FunctionKey
  // ignores, so the menu does not open itself again.
  switch (choice) {
    case scan_code::kF2:
    case scan_code::kF3:
    case scan_code::kF7:
    case scan_code::kF9:
      return choice;
    default:
      return 0;
  }
}

// --- the editing loop ---

void FunctionKey(uint8_t scan) {
  switch (scan) {
    case scan_code::kF2:
      Save();
      break;
    case scan_code::kF3:
      Open();
      break;
    case scan_code::kF7:
      NewProgram();
      break;
    case scan_code::kF9:
      Compile();
      break;
    default:
      break;
  }
}

void ExtendedKey(uint8_t scan) {
  ProgramEditorState& s = S();
  switch (scan) {
    case scan_code::kShiftTab: {
      // The stops rise, so the last one left of the cursor wins: column 14 goes to 11. Column 1
      // has none to its left and wraps to the end of the line.
      int column = kProgramLineLength;
      for (int stop : kTabStops) {
        if (stop < s.cursorColumn) column = stop;
      }
      s.cursorColumn = column;
      break;
    }
    // Moves within the window redraw nothing: EditingLoop has already taken the bar off and draws
    // it at the new place.
    case scan_code::kLeft:
      if (s.cursorColumn > 1) --s.cursorColumn;
      break;
    case scan_code::kRight:
      if (s.cursorColumn < kProgramLineLength) ++s.cursorColumn;
      break;
    case scan_code::kUp:
      if (s.cursorRow > 1) {
        --s.cursorRow;
      } else if (s.topLine > 1) {
        --s.topLine;
        DrawText();
      }
      break;
    case scan_code::kDown:
      if (s.cursorRow < kEditorRows) {
        ++s.cursorRow;
      } else if (s.topLine < kLastTopLine) {
        ++s.topLine;
        DrawText();
      }
      break;
    case scan_code::kPgUp:
      if (s.topLine > 16) {
        s.topLine -= 16;
      } else if (s.topLine > 1) {
        s.topLine = 1;
      } else {
        s.cursorRow = 1;
      }
      DrawText();
      break;
    case scan_code::kPgDn:
      // True while a step of 16 still ends at kLastTopLine or before it; a shorter rest goes
      // straight to the last page.
      if (s.topLine < kLastTopLine - 15) {
        s.topLine += 16;
      } else if (s.topLine < kLastTopLine) {
        s.topLine = kLastTopLine;
      } else {
        s.cursorRow = kEditorRows;
      }
      DrawText();
      break;
    case scan_code::kHome:
      s.cursorColumn = 1;
      break;
    case scan_code::kEnd:
      s.cursorColumn = EndColumn();
      break;
    case scan_code::kCtrlPgUp:
      s.topLine = 1;
      s.cursorRow = 1;
      DrawText();
      break;
    case scan_code::kCtrlPgDn:
      s.topLine = kLastTopLine;
      s.cursorRow = kEditorRows;
      DrawText();
      break;
    case scan_code::kCtrlHome:
      s.cursorRow = 1;
      break;
    case scan_code::kCtrlEnd:
      s.cursorRow = kEditorRows;
      break;
    case scan_code::kIns:
      s.insertMode = !s.insertMode;
      break;
    case scan_code::kDel:
      DeleteCharacter(s.cursorColumn);
      s.modified = true;
      DrawCursorRow();
      break;
    case scan_code::kF1:
      FunctionKey(MenuChoice());
      break;
    default:
      FunctionKey(scan);
      break;
  }
}

// A key acts by its character code alone (Ctrl+H is Backspace, Alt with the keypad types any
// code); character 0 (or E0h) is an extended key, which acts by its scan code.
void EditorKey(uint8_t character, uint8_t scan) {
  ProgramEditorState& s = S();
  if (character == 0) {
    if (scan != 0) ExtendedKey(scan);
    return;
  }
  switch (character) {
    case char_code::kEsc:
      // Only ends EditingLoop; RunProgramEditor asks about unsaved changes afterwards and may
      // start the loop again.
      s.quit = true;
      return;
    case char_code::kBackspace:
      RubOut();
      return;
    case char_code::kTab: {
      // Takes the first stop right of the cursor: column 12 goes to 17. From 26 on there is none,
      // so it wraps to column 1.
      int column = 1;
      for (int stop : kTabStops) {
        if (stop > s.cursorColumn) {
          column = stop;
          break;
        }
      }
      s.cursorColumn = column;
      return;
    }
    case char_code::kEnter:
      OpenLine();
      return;
    case char_code::kCtrlW:
      if (s.topLine > 1) {
        --s.topLine;
        if (s.cursorRow < kEditorRows) ++s.cursorRow;
        DrawText();
      }
      return;
    case char_code::kCtrlZ:
      if (s.topLine < kLastTopLine) {
        ++s.topLine;
        if (s.cursorRow > 1) --s.cursorRow;
        DrawText();
      }
      return;
    case char_code::kCtrlY:
      DeleteLine(CursorLine(s));
      s.modified = true;
      DrawText();
      return;
    default:
      break;
  }
  // 126 and 127 are not typed.
  if (character >= 32 && character <= 125) TypeCharacter(character);
}

void EditingLoop() {
  while (!S().quit) {
    DrawCursor();
    const ScreenInput in = WaitScreenInput();
    uint8_t character = in.character, scan = in.scan;
    if (!in.isKey) {
      // A click starts as no key at all, which EditorKey ignores; only the right button and the
      // menu button give it a meaning.
      character = 0;
      scan = 0;
      if (in.buttons & kRightButton) {
        character = char_code::kEsc;
      } else if (ClickInRect(255, 304, 185, 199)) {
        scan = scan_code::kF1;
      }
      WaitButtonsUp();
    }
    HideCursor();
    // Before the key acts, while the cursor still marks the cell with the bar; afterwards the bar
    // would be left behind.
    RemoveCursor();
    EditorKey(character, scan);
  }
}

void StartEditing() {
  ProgramEditorState& s = S();
  s = ProgramEditorState{};
  ClearProgramText(s.text);
  // A name from the configuration file is used only when it can name a file.
  const std::string configured = NameCharacters(NameText(config.editorProgram));
  // A different length means that NameCharacters did not keep the configured name whole, so the
  // default name is used instead of an altered one.
  if (NameText(config.editorProgram).empty() ||
      configured.size() != NameText(config.editorProgram).size()) {
    s.name = std::string(kNewName);
  } else {
    s.name = configured;
    // The state was just reset, so the changed mark is off and Load asks no question before the
    // screen is built.
    Load(s.name, false);
  }
  std::copy(screen->picture.begin(), screen->picture.end(), pc::TheMachine().Vram());
  DrawFrame();
  DrawText();
  DrawStatusLine();
  FadeIn(screen->palette, UniformPalette(0), false, false);
}

}  // namespace

std::string RunProgramEditor(bool editing, bool fadeMusic) {
  auto resources = std::make_unique<EditorScreen>();
  screen = resources.get();
  ReadDataFile({{SlotPosition(kEditorSlot), screen->picture.data(), 64000},
                {SlotPalettePosition(kEditorSlot), screen->palette.data(), 768},
                {SlotPosition(kEditorBackSlot), screen->listPicture.data(), 64000},
                {SlotPosition(kInterfaceSlot), SheetBuffer, kInterfaceSheetSize}});
  // Black until the fade-in, so that the screen is not seen while it is being built.
  SetPalette(UniformPalette(0));
  HideCursor();

  std::string result;
  if (editing) {
    // The quit mark must be cleared before another round, or EditingLoop would return at once and
    // the question would come back without end.
    StartEditing();
    // Leaving waits until nothing unsaved would be lost.
    for (EditingLoop(); !AskToSave(); EditingLoop()) S().quit = false;
    // Stored in the configuration, where StartEditing looks for the name the next time.
    SetName(config.editorProgram, S().name);
  } else {
    std::fill_n(pc::TheMachine().Vram(), 64000, 0);
    ChooserScreen box;
    box.editorPicture = screen->picture.data();
    box.listPicture = screen->listPicture.data();
    // Given here because the chooser does the fade-in itself for "cod"; Open leaves it null, as
    // the editor's screen is already lit.
    box.palette = &screen->palette;
    result = ChooseFile("cod", box);
  }
  HideCursor();
  // With fadeMusic the music dies away with the picture.
  if (fadeMusic) musicState.musicFading = true;
  FadeOut(screen->palette, false);
  std::fill_n(pc::TheMachine().Vram(), 64000, 0);
  // The pictures are freed when this function returns, so the pointer must not outlive them.
  screen = nullptr;
  return result;
}
