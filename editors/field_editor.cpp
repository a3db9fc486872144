// The battlefield editor: the tile panel at the left, a scrolled 10 x 10 view of the field at
// the right, painting with keys and the mouse, the room rule that keeps a field fightable,
// saving and opening field files. Its entry point also chooses scenarios for the scenario
// screens.
#include "editors/field_editor.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/data_file.h"
#include "base/fatal_exit.h"
#include "editors/file_chooser.h"
#include "editors/name_entry.h"
#include "editors/screen_input.h"
#include "field/field_rules.h"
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

FieldEditorState fieldEditor;

namespace {

constexpr int kScreenWidth = 320;
constexpr int kTilePixels = 20;
constexpr int kViewLeft = 120;  // the view fills x 120..319, y 0..199
constexpr int kPanelCells = 12;
constexpr int kTileCount = 8;
constexpr uint8_t kStartTile = 1;
constexpr uint8_t kStartCursor = 4;
constexpr uint8_t kUserFileError = 6;

using namespace scan_code;
constexpr uint8_t kKeySpace = 32;

// Texts in the small font's codes: "d" is the blank, "\" is C-acute, "=", "@", ">" are the
// brackets and the slash of "(T/N)".
constexpr std::string_view kTileLabels[kTileCount] = {"1:TRAWA", "2:SKA^A", "3:BECZKA", "4:DRZEWO",
                                                      "5:GA^[b", "6:WODA",  "7:cWIR",   "8:PIACH"};
constexpr int kTileLabelX[kTileCount] = {7, 7, 7, 7, 71, 77, 77, 71};
constexpr std::string_view kMenuLabel = "F1:MENU";
constexpr std::string_view kNoRoomMessage = "ZA MA^O MIEJSCA DO WALKI";
constexpr std::string_view kOverwriteQuestion = "ZNISZCZY\\dSTARYd=T@N>?";
constexpr std::string_view kSaveQuestionStart = "ZAPISA\\d";
constexpr std::string_view kSaveQuestionEnd = "d=T@N>?";
constexpr std::string_view kNewFieldName = "NONAME";

// Glyph rows of the tile panel; rows 1..16 repeat every four rows.
constexpr uint8_t kPanelTop[kPanelCells] = {154, 155, 155, 155, 155, 155,
                                            155, 155, 155, 155, 155, 156};
constexpr uint8_t kPanelTileRows[4][kPanelCells] = {
    {186, 204, 205, 157, 211, 187, 187, 211, 204, 205, 157, 188},
    {186, 209, 151, 189, 213, 187, 187, 213, 209, 151, 189, 188},
    {186, 146, 147, 221, 187, 187, 187, 187, 146, 147, 221, 188},
    {186, 187, 187, 187, 187, 187, 187, 187, 187, 187, 187, 188},
};
constexpr uint8_t kPanelButtonTop[kPanelCells] = {186, 187, 187, 187, 187, 154,
                                                  155, 155, 155, 155, 156, 188};
constexpr uint8_t kPanelButtonBottom[kPanelCells] = {186, 187, 187, 187, 187, 218,
                                                     219, 219, 219, 219, 220, 188};
constexpr uint8_t kPanelBottom[kPanelCells] = {218, 219, 219, 219, 219, 219,
                                               219, 219, 219, 219, 219, 220};
// The function-key menu's rows: a plain face with three buttons.
constexpr uint8_t kMenuFace[kPanelCells] = {186, 187, 187, 187, 187, 187,
                                            187, 187, 187, 187, 187, 188};
constexpr uint8_t kMenuButtonTop[kPanelCells] = {186, 187, 154, 155, 155, 155,
                                                 155, 155, 155, 156, 187, 188};
constexpr uint8_t kMenuButtonBottom[kPanelCells] = {186, 187, 218, 219, 219, 219,
                                                    219, 219, 219, 220, 187, 188};
struct MenuButton {
  std::string_view label;
  int labelX, labelY;
  int16_t top;  // of its click area, 16 rows high; x 22..97
  uint8_t scan;
};
constexpr MenuButton kMenuButtons[3] = {
    {"F2:ZAPISZ", 33, 45, 42, kF2},
    {"F3:OTW`RZ", 33, 95, 92, kF3},
    {"F7:NOWY", 39, 145, 142, kF7},
};

// The message box over the view: cells 13..30 of rows 9 and 10.
constexpr int kBoxColumn = 13, kBoxInside = 16, kBoxRow = 9;
constexpr int kBoxTextCentre = 218, kBoxTextY = 95;

// The screen's resources, held while the editor runs.
struct EditorScreen {
  ScreenImage tiles;  // the battlefield sheet: 16 x 10 tiles of 20 x 20
  Palette palette;
};
EditorScreen* editorScreen = nullptr;

FieldEditorState& E() { return fieldEditor; }
int LastIndex() { return config.fieldLastIndex; }
int MaxScroll() { return std::max(0, LastIndex() - (kViewSide - 1)); }

// Drawing goes straight to video memory, so the drawn mouse cursor is taken off first: it
// would otherwise put back the stale pixels it saved when it moves on.
class CursorOff {
 public:
  CursorOff() : shown_(mouseState.cursorShown) {
    if (shown_) HideCursor();
  }
  ~CursorOff() {
    if (shown_) ShowCursor();
  }
  CursorOff(const CursorOff&) = delete;
  CursorOff& operator=(const CursorOff&) = delete;

 private:
  bool shown_;
};

// Small-font text with its first glyph at pixel (x, y).
void SmallTextAt(int x, int y, std::string_view text) {
  DrawSmallText((x - 7) / 10, (y - 7) / 10, text, int8_t((x - 7) % 10), int8_t((y - 7) % 10));
}

void DrawCellRow(int column, int row, const uint8_t (&codes)[kPanelCells]) {
  for (int i = 0; i < kPanelCells; ++i) DrawCell(column + i, row, codes[i]);
}

// A tile of the sheet at pixel (x, y); with skipZero, colour 0 leaves the screen as it is.
void DrawTile(int x, int y, CellTile tile, bool skipZero) {
  uint8_t* vram = pc::TheMachine().Vram();
  const uint8_t* from = editorScreen->tiles.data() + tile.row * kTilePixels * kScreenWidth +
                        tile.column * kTilePixels;
  for (int r = 0; r < kTilePixels; ++r) {
    for (int c = 0; c < kTilePixels; ++c) {
      const uint8_t v = from[r * kScreenWidth + c];
      if (v != 0 || !skipZero) vram[(y + r) * kScreenWidth + x + c] = v;
    }
  }
}

CellTile TileOf(CellCode code) {
  // Codes no field should hold (a damaged file) show as grass rather than a stray picture.
  return CellTiles[code < kCellCodeCount ? code : CellCode(kCellGrass)];
}

// --- the panel ---

void DrawTileMark(uint8_t tile, bool selected) {
  const int column = tile < 4 ? 4 : 7;
  const int row = 4 * (tile % 4) + 1;
  DrawCell(column, row, selected ? 212 : 211);
  DrawCell(column, row + 1, selected ? 214 : 213);
}

void DrawPanel() {
  CursorOff off;
  DrawCellRow(0, 0, kPanelTop);
  for (int row = 1; row <= 16; ++row) DrawCellRow(0, row, kPanelTileRows[(row - 1) % 4]);
  DrawCellRow(0, 17, kPanelButtonTop);
  DrawCellRow(0, 18, kPanelButtonBottom);
  DrawCellRow(0, 19, kPanelBottom);
  for (int k = 0; k < 4; ++k) {
    DrawTile(15, 40 * k + 15, CellTiles[k], false);
    DrawTile(85, 40 * k + 15, CellTiles[4 + k], false);
  }
  for (int t = 0; t < kTileCount; ++t)
    SmallTextAt(kTileLabelX[t], 40 * (t % 4) + 37, kTileLabels[t]);
  SmallTextAt(59, 175, kMenuLabel);
  DrawTileMark(E().selectedTile, true);
}

void ShowCoordinates() {
  CursorOff off;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", (E().scrollX + E().cursorX) % 100,
                (E().scrollY + E().cursorY) % 100);
  SmallTextAt(7, 187, text);
}

void SelectTile(uint8_t tile) {
  CursorOff off;
  DrawTileMark(E().selectedTile, false);
  E().selectedTile = tile;
  DrawTileMark(tile, true);
}

// --- the view ---

void DrawViewCell(int i, int j) {
  CursorOff off;
  const int x = kViewLeft + kTilePixels * i, y = kTilePixels * j;
  const int fx = E().scrollX + i, fy = E().scrollY + j;
  if (fx > LastIndex() || fy > LastIndex()) {
    // Beyond a field smaller than the view: plain dark ground.
    uint8_t* vram = pc::TheMachine().Vram();
    for (int r = 0; r < kTilePixels; ++r)
      std::fill_n(vram + (y + r) * kScreenWidth + x, kTilePixels, 0);
    return;
  }
  DrawTile(x, y, TileOf(E().grid.cell[fx][fy]), true);
}

void DrawView() {
  CursorOff off;
  for (int j = 0; j < kViewSide; ++j) {
    for (int i = 0; i < kViewSide; ++i) DrawViewCell(i, j);
  }
}

void DrawEditCursor() {
  CursorOff off;
  DrawTile(kViewLeft + kTilePixels * E().cursorX, kTilePixels * E().cursorY, CellTiles[kCellCursor],
           true);
}

void RemoveEditCursor() { DrawViewCell(E().cursorX, E().cursorY); }

// --- messages and questions ---

// The message box with `text` centred in it, then the answer; the view comes back after it.
char Ask(std::string_view text) {
  {
    CursorOff off;
    DrawCell(kBoxColumn, kBoxRow, 154);
    DrawCell(kBoxColumn, kBoxRow + 1, 218);
    for (int i = 1; i <= kBoxInside; ++i) {
      DrawCell(kBoxColumn + i, kBoxRow, 155);
      DrawCell(kBoxColumn + i, kBoxRow + 1, 219);
    }
    DrawCell(kBoxColumn + kBoxInside + 1, kBoxRow, 156);
    DrawCell(kBoxColumn + kBoxInside + 1, kBoxRow + 1, 220);
    SmallTextAt(kBoxTextCentre - 3 * int(text.size()), kBoxTextY, text);
  }
  const char answer = WaitAnswerKey();
  DrawView();
  return answer;
}

// --- placing, new fields, the files ---

void PlaceTile() {
  FieldEditorState& e = E();
  const int fx = e.scrollX + e.cursorX, fy = e.scrollY + e.cursorY;
  CellCode& cell = e.grid.cell[fx][fy];
  cell = PlacedCode(cell, e.selectedTile);
  e.modified = true;
  DrawViewCell(e.cursorX, e.cursorY);
}

void FillNewField() {
  const CellCode code = NewFieldCode(E().selectedTile);
  for (auto& column : E().grid.cell) std::fill(std::begin(column), std::end(column), code);
}

// Opens and closes the file to see whether it is there; a failed close ends the game.
bool FieldFileExists(std::string_view name) {
  const std::string file = FieldFileName(name);
  pc::Machine& m = pc::TheMachine();
  uint16_t handle;
  if (file.empty() || m.DosOpen(file, pc::OpenMode::kRead, handle) != pc::kDosOk) return false;
  if (m.DosClose(handle) != pc::kDosOk) FatalExit(kUserFileError);
  return true;
}

// True when the field was written.
bool SaveField() {
  FieldEditorState& e = E();
  if (!FieldHasRoom(e.grid, LastIndex())) {
    Ask(kNoRoomMessage);
    return false;
  }
  const std::string entered = EnterName(e.name);
  DrawView();
  if (entered.empty()) return false;
  e.name = entered;
  if (FieldFileExists(e.name)) {
    const char answer = Ask(kOverwriteQuestion);
    if (answer != char_code::kEnter && answer != 'T' && answer != 't') return false;
  }
  WriteFieldFile(e.name, e.grid, LastIndex() + 1);
  e.modified = false;
  DrawView();
  return true;
}

// Asks before changes would be lost. True when the action that asked may go on: nothing was
// changed, the answer was no (the changes are given up), or the field was saved. A save
// that did not happen (no room, the name entry cancelled, no overwrite) keeps the changes
// and the changed mark, and the action does not happen.
bool AskToSave() {
  FieldEditorState& e = E();
  if (!e.modified) return true;
  std::string question(kSaveQuestionStart);
  question += e.name;
  question += kSaveQuestionEnd;
  const char answer = Ask(question);
  if (answer == char_code::kEsc || answer == 'N' || answer == 'n') {
    e.modified = false;
    return true;
  }
  return SaveField();
}

// The field of `name`, or a new one of the current size when its file cannot be opened.
void ReadField() {
  FieldEditorState& e = E();
  e.cursorX = e.cursorY = kStartCursor;
  e.scrollX = e.scrollY = 0;
  if (!ReadFieldFile(e.name, e.grid)) FillNewField();
}

void NewField() {
  if (!AskToSave()) return;
  FillNewField();
  DrawView();
}

void OpenField() {
  if (!AskToSave()) return;
  const std::string chosen =
      ChooseFile("fld", ChooserScreen{nullptr, nullptr, &editorScreen->palette, true});
  DrawPanel();
  if (chosen.empty()) return;
  E().name = chosen;
  ReadField();
  DrawView();
}

// --- input ---

struct EditorInput {
  uint8_t key = 0;   // character code, 0 for an extended key or a click
  uint8_t scan = 0;  // extended key's scan code
  uint16_t button = 0;
  int x = 0, y = 0;  // where the button went down
};

// The next key or mouse button. A button is taken when it goes down and answered once it is
// up again, so that whatever comes next does not see it still held.
EditorInput NextInput() {
  const ScreenInput wait = WaitScreenInput();
  EditorInput in;
  if (wait.isKey) {
    in.key = wait.character;
    in.scan = wait.scan;
    return in;
  }
  in.button = (wait.buttons & kRightButton) ? kRightButton : kLeftButton;
  in.x = mouseState.mouseX;
  in.y = mouseState.mouseY;
  WaitButtonsUp();
  return in;
}

bool LeftClickIn(const EditorInput& in, int x1, int x2, int y1, int y2) {
  return in.button == kLeftButton && in.x >= x1 && in.x <= x2 && in.y >= y1 && in.y <= y2;
}

// F2, F3 and F7, from the keyboard or the F1 menu; any other scan code does nothing.
void FileCommand(uint8_t scan) {
  switch (scan) {
    case kF2:
      SaveField();
      break;
    case kF3:
      OpenField();
      break;
    case kF7:
      NewField();
      break;
    default:
      break;
  }
}

void RunFunctionMenu() {
  {
    CursorOff off;
    DrawCellRow(0, 0, kPanelTop);
    for (int row = 1; row <= 18; ++row) {
      const bool top = row % 5 == 4 && row <= 14, bottom = row % 5 == 0 && row <= 15;
      DrawCellRow(0, row, top ? kMenuButtonTop : bottom ? kMenuButtonBottom : kMenuFace);
    }
    DrawCellRow(0, 19, kPanelBottom);
    for (const MenuButton& b : kMenuButtons) SmallTextAt(b.labelX, b.labelY, b.label);
  }
  const EditorInput in = NextInput();
  uint8_t scan = in.scan;
  for (const MenuButton& b : kMenuButtons) {
    if (LeftClickIn(in, 22, 97, b.top, b.top + 15)) scan = b.scan;
  }
  FileCommand(scan);
  DrawPanel();
}

void ScrollTo(uint8_t& scroll, int value) {
  scroll = uint8_t(value);
  DrawView();
}

// One cell along an axis: the cursor moves within the view, and at the view's edge the view
// scrolls instead, as far as the field goes.
void StepCursor(uint8_t& cursor, uint8_t& scroll, int step) {
  if (step < 0) {
    if (cursor > 0) {
      --cursor;
    } else if (scroll > 0) {
      ScrollTo(scroll, scroll - 1);
    }
  } else if (cursor < kViewSide - 1) {
    ++cursor;
  } else if (scroll < LastIndex() - (kViewSide - 1)) {
    ScrollTo(scroll, scroll + 1);
  }
}

void ActOnKey(uint8_t key, uint8_t scan) {
  FieldEditorState& e = E();
  if (key == char_code::kEsc) {
    e.quit = true;
  } else if (key == char_code::kEnter || key == kKeySpace) {
    PlaceTile();
  } else if (key >= '1' && key <= '8') {
    SelectTile(uint8_t(key - '1'));
  } else if (key == 0) {
    switch (scan) {
      case kLeft:
        StepCursor(e.cursorX, e.scrollX, -1);
        break;
      case kRight:
        StepCursor(e.cursorX, e.scrollX, +1);
        break;
      case kUp:
        StepCursor(e.cursorY, e.scrollY, -1);
        break;
      case kDown:
        StepCursor(e.cursorY, e.scrollY, +1);
        break;
      case kHome:
        e.cursorX = 0;
        break;
      case kEnd:
        e.cursorX = kViewSide - 1;
        break;
      case kPgUp:
        e.cursorY = 0;
        break;
      case kPgDn:
        e.cursorY = kViewSide - 1;
        break;
      case kCtrlHome:
        ScrollTo(e.scrollX, 0);
        break;
      case kCtrlEnd:
        ScrollTo(e.scrollX, MaxScroll());
        break;
      case kCtrlPgUp:
        ScrollTo(e.scrollY, 0);
        break;
      case kCtrlPgDn:
        ScrollTo(e.scrollY, MaxScroll());
        break;
      case kF1:
        RunFunctionMenu();
        break;
      default:
        FileCommand(scan);
        break;
    }
  }
}

void ActOnClick(const EditorInput& in) {
  FieldEditorState& e = E();
  if (in.button == kRightButton) {
    e.quit = true;
    return;
  }
  for (int k = 0; k < 4; ++k) {
    const int y1 = 40 * k + 10, y2 = 40 * k + 49;
    if (LeftClickIn(in, 10, 49, y1, y2)) SelectTile(uint8_t(k));
    if (LeftClickIn(in, 70, 109, y1, y2)) SelectTile(uint8_t(4 + k));
  }
  if (LeftClickIn(in, kViewLeft, kScreenWidth - 1, 0, 199)) {
    e.cursorX = uint8_t((in.x - kViewLeft) / kTilePixels);
    e.cursorY = uint8_t(in.y / kTilePixels);
    PlaceTile();
  }
  if (LeftClickIn(in, 52, 107, 172, 187)) RunFunctionMenu();
}

void EditField() {
  FieldEditorState& e = E();
  e.cursorX = e.cursorY = kStartCursor;
  e.scrollX = e.scrollY = 0;
  e.selectedTile = kStartTile;
  e.quit = e.modified = false;
  e.grid = {};
  const std::string_view configured = NameText(config.fieldName);
  // A name from the configuration is used only when it can name a user file.
  if (IsProgramName(configured)) {
    e.name = configured;
    ReadField();
  } else {
    e.name = kNewFieldName;
    FillNewField();
  }
  DrawPanel();
  DrawView();
  FadeIn(editorScreen->palette, UniformPalette(0), true, false);
  ShowCursor();

  for (;;) {
    while (!e.quit) {
      ShowCoordinates();
      DrawEditCursor();
      const EditorInput in = NextInput();
      RemoveEditCursor();
      if (in.button) {
        ActOnClick(in);
      } else {
        ActOnKey(in.key, in.scan);
      }
    }
    if (AskToSave()) break;
    e.quit = false;
  }
  SetName(config.fieldName, e.name);
}

}  // namespace

std::string RunFieldEditor(bool editing, bool allowNew, bool fadeMusic) {
  pc::Machine& m = pc::TheMachine();
  SetPalette(UniformPalette(0));
  auto resources = std::make_unique<EditorScreen>();
  ReadDataFile({{SlotPosition(kSpriteSlot), resources->tiles.data(), uint32_t(sizeof(ScreenImage))},
                {SlotPosition(kInterfaceSlot), SheetBuffer, kInterfaceSheetSize},
                {SlotPalettePosition(kInterfaceSlot), resources->palette.data(),
                 uint32_t(sizeof(Palette))}});
  editorScreen = resources.get();
  // A damaged configuration must not take the field past its grid.
  config.fieldLastIndex = uint8_t(std::min<int>(config.fieldLastIndex, kFieldMaxSide - 1));

  std::string result;
  if (editing) {
    EditField();
  } else {
    std::fill_n(m.Vram(), sizeof(ScreenImage), 0);
    result =
        ChooseFile("scn", ChooserScreen{nullptr, nullptr, &editorScreen->palette, false}, allowNew);
    // The caller's music dies away with this screen once a scenario is chosen.
    if (fadeMusic && !result.empty()) musicState.musicFading = true;
  }

  HideCursor();
  FadeOut(editorScreen->palette, false);
  editorScreen = nullptr;
  return result;
}
