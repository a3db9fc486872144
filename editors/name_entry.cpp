// The name entry shared by the editors.
#include "editors/name_entry.h"

#include "editors/screen_input.h"
#include "lang/user_file.h"
#include "pc/machine.h"
#include "screen/fonts.h"
#include "sys/input.h"
#include "sys/mouse.h"

namespace {

// Edits a file name key by key in two places on the screen. Both EnterName variants filter the
// starting name through NameCharacters, draw it, take a key from NextNameKey and pass it to
// NameEntryKey until that returns true. A cancelled entry comes back as an empty string, so Enter
// on an empty name looks the same to the caller.
constexpr uint8_t kCursorColour = 252;
constexpr uint8_t kBlank = ' ';

// Waits for the next keystroke or button; the left button is Enter, the right one Esc.
uint8_t NextNameKey() {
  const ScreenInput in = WaitScreenInput(false);
  uint8_t key = in.character;
  if (!in.isKey) {
    key = (in.buttons & kRightButton) ? char_code::kEsc : char_code::kEnter;
    // Waits for the release, so that one long press does not count as a second Enter or Esc.
    WaitButtonsUp();
  }
  HideCursor();
  return key;
}

}  // namespace

bool NameEntryKey(std::string& name, uint8_t character) {
  switch (character) {
    case char_code::kBackspace:
      if (!name.empty()) name.pop_back();
      return false;
    case char_code::kEsc:
      name.clear();
      return true;
    case char_code::kEnter:
      return true;
    default:
      break;
  }
  const uint8_t up = CapitalLetter(character);
  if (IsNameCharacter(up) && name.size() < size_t(kMaxNameLength)) name += char(up);
  return false;
}

void DrawCursorBar(int column, int row, bool insertMode) {
  uint8_t* vram = pc::TheMachine().Vram();
  const int x = 10 * column, y = 10 * row;
  for (int r = insertMode ? 8 : 6; r <= 9; ++r) {
    const int at = (y + r) * 320 + x;
    // Pixel rows outside the 64000 bytes of the screen are skipped. Cell (7, 19) just fits: its
    // last row starts at 199 * 320 + 70 = 63750.
    if (at < 0 || at + 10 > 64000) continue;
    for (int k = 0; k < 10; ++k) vram[at + k] = kCursorColour;
  }
}

std::string EnterName(std::string_view start, const uint8_t* editorPicture, bool insertMode) {
  constexpr int kColumn = 7, kRow = 19;
  HideCursor();
  std::string name = NameCharacters(start);
  for (;;) {
    const int n = int(name.size());
    for (int k = 0; k < n; ++k) DrawCellOver(kColumn + k, kRow, uint8_t(name[k]), editorPicture);
    DrawCellOver(kColumn + n, kRow, kBlank, editorPicture);
    DrawCursorBar(kColumn + n, kRow, insertMode);
    const uint8_t key = NextNameKey();
    // The bar must go before the key acts. After Backspace the next pass draws only up to the cell
    // left of this one, so a bar left here would stay.
    DrawCellOver(kColumn + n, kRow, kBlank, editorPicture);
    if (NameEntryKey(name, key)) return name;
  }
}

std::string EnterName(std::string_view start) {
  HideCursor();
  std::string top(1, char(154)), bottom(1, char(218));
  top.append(10, char(155));
  bottom.append(10, char(219));
  top += char(156);
  bottom += char(220);
  DrawCellText(16, 9, top);
  DrawCellText(16, 10, bottom);
  auto small = [](int x, int y, std::string_view text) {
    for (size_t k = 0; k < text.size(); ++k) DrawSmallGlyph(x + 6 * int(k), y, uint8_t(text[k]));
  };
  small(171, 95, "NAZWA:");
  std::string name = NameCharacters(start);
  for (;;) {
    // The cursor mark and a blank behind the name: the blank wipes out the mark of a
    // longer name when a character is taken off.
    small(213, 95, name + "<d");
    if (NameEntryKey(name, NextNameKey())) return name;
  }
}
