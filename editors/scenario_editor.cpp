// The scenario editor's screens: the framed page with its cursor bar, and the one-line entry
// box for the three names.
#include "editors/scenario_editor.h"

#include <algorithm>
#include <memory>
#include <new>

#include "base/data_file.h"
#include "editors/field_editor.h"
#include "editors/file_chooser.h"
#include "editors/name_entry.h"
#include "editors/page_editor.h"
#include "pc/machine.h"
#include "scenario/scenario_file.h"
#include "screen/fonts.h"
#include "screen/palette.h"
#include "screen/pictures.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"

namespace {

// Cells are 10 pixels wide and start at x = 20, so column 28 ends at x = 299.
constexpr int kColumns = 28;
// Address of the BIOS shift-state byte in low memory. Its current value goes to PageEditorKey with
// each key.
constexpr uint32_t kKeyboardFlags = 0x417;
constexpr uint8_t kCursorColour = 253;

struct EditorPicture {
  ScreenImage picture;
  Palette palette;
};

// Columns count from 1. Positions past the line's stored length come back as spaces, so redrawing
// a shortened line also wipes the characters it lost.
uint8_t CodeAt(const TextPageLine& line, int column) {
  return column <= std::min<int>(line.length, kColumns) ? line.chars[column - 1] : uint8_t(' ');
}

void DrawCell(const PageEditorState& s, int l, int c) {
  DrawPageGlyph(10 * c + 10, 16 * l - 4, CodeAt(s.lines[l - 1], c));
}

void DrawLine(const PageEditorState& s, int l) {
  for (int c = 1; c <= kColumns; ++c) DrawCell(s, l, c);
}

void DrawAllLines(const PageEditorState& s) {
  for (int l = 1; l <= 11; ++l) DrawLine(s, l);
}

void DrawCursor(const PageEditorState& s) {
  uint8_t* vram = pc::TheMachine().Vram();
  for (int y = 16 * s.line + 7; y <= 16 * s.line + 8; ++y) {
    std::fill_n(vram + 320 * y + 10 * s.column + 10, 10, kCursorColour);
  }
}

// The page editor until Esc or the right button.
void RunPageEditor(PageEditorState& s) {
  pc::Machine& m = pc::TheMachine();
  for (;;) {
    DrawCursor(s);
    while (!KeyWaiting() && !(mouseState.mouseButtons & kRightButton) && !m.CloseRequested())
      m.Idle();
    // Esc is the default, so a right click that ends the wait without a key is handled as Esc.
    uint8_t character = 27, scan = 0;
    if (KeyWaiting()) {
      character = GetKey();
      scan = extendedScan;
    }
    // A button still held here would be taken at once as an answer by the first entry box.
    WaitButtonsUp();
    // Erases the cursor bar while line and column still hold its old position, because
    // PageEditorKey may move them.
    DrawCell(s, s.line, s.column);
    if (m.CloseRequested()) {
      // The window is being closed: the page ends as with Esc and nothing is saved.
      DiscardKeys();
      return;
    }
    const PageKeyResult r = PageEditorKey(s, character, scan, *m.Mem(kKeyboardFlags));
    if (r.ends) return;
    if (r.redraw == PageRedraw::kAll) DrawAllLines(s);
    if (r.redraw == PageRedraw::kLine) DrawLine(s, r.redrawLine);
  }
}

// One of the three entries: the box across the screen, the label and the value with its
// underscore cursor. Returns the value, empty after Esc.
std::string EnterLine(std::string_view label, std::string value, const Palette& palette) {
  pc::Machine& m = pc::TheMachine();
  const Palette black = UniformPalette(0);
  SetPalette(black);
  DrawPageGlyph(0, 76, 146);
  DrawPageGlyph(0, 92, 149);
  DrawPageGlyph(0, 108, 151);
  for (int x = 10; x <= 300; x += 10) {
    DrawPageGlyph(x, 76, 147);
    DrawPageGlyph(x, 92, 32);
    DrawPageGlyph(x, 108, 152);
  }
  DrawPageGlyph(310, 76, 148);
  DrawPageGlyph(310, 92, 150);
  DrawPageGlyph(310, 108, 153);
  for (size_t k = 0; k < label.size(); ++k) DrawPageGlyph(20 + 10 * int(k), 92, uint8_t(label[k]));
  FadeIn(palette, black, false, false);

  // The value follows the label directly: a 12-character label fills x = 20 to 139, start is 130,
  // and the first value character goes to 140.
  const int start = 10 * int(label.size()) + 10;
  for (;;) {
    // The trailing space covers the old underscore when the value gets one character shorter.
    const std::string shown = value + "_ ";
    for (size_t k = 0; k < shown.size(); ++k) {
      DrawPageGlyph(start + 10 * int(k + 1), 92, uint8_t(shown[k]));
    }
    while (!KeyWaiting() && !(mouseState.mouseButtons & (kLeftButton | kRightButton)) &&
           !m.CloseRequested()) {
      m.Idle();
    }
    uint8_t key;
    // A waiting key wins over the mouse. Otherwise the right button counts as Esc and the left one
    // as Enter.
    if (KeyWaiting()) {
      key = GetKey();
    } else if (mouseState.mouseButtons & kRightButton) {
      key = 27;
    } else if (mouseState.mouseButtons & kLeftButton) {
      key = 13;
    } else {
      key = 27;  // the window is being closed: nothing is saved
    }
    WaitButtonsUp();
    if (NameEntryKey(value, key)) break;
  }
  FadeOut(palette, false);
  return value;
}

}  // namespace

void EditScenario() {
  pc::Machine& m = pc::TheMachine();
  const std::string chosen = RunFieldEditor(false, true, false);
  if (chosen.empty()) return;

  std::unique_ptr<EditorPicture> screen(new (std::nothrow) EditorPicture);
  if (!screen) return;  // no memory for the page: back to the menu, as after Esc
  ReadDataFile(
      {{SlotPosition(kFirstTextPageSlot), screen->picture.data(), uint32_t(sizeof(ScreenImage))},
       {SlotPalettePosition(kFirstTextPageSlot), screen->palette.data(),
        uint32_t(sizeof(Palette))}});
  ReadDataFile(SlotPosition(kPageFontSlot), SheetBuffer, kPageFontSheetSize);

  const bool isNew = chosen == kNewFileChoice;
  Scenario scenario;
  if (!isNew) scenario = ReadScenario(chosen);

  const Palette black = UniformPalette(0);
  SetPalette(black);
  std::copy(screen->picture.begin(), screen->picture.end(), m.Vram());
  // Points into the picture owned by `screen`, so it must not outlive that allocation.
  glyphBackground = screen->picture.data();
  DrawTextPageFrame();
  PageEditorState page;
  // The page edits a copy of the lines, which is copied back once the page editor returns,
  // whichever way it ended.
  page.lines = scenario.lines;
  DrawAllLines(page);
  FadeIn(screen->palette, black, false, false);
  RunPageEditor(page);
  FadeOut(screen->palette, false);
  std::fill_n(m.Vram(), sizeof(ScreenImage), 0);
  scenario.lines = page.lines;

  // Esc in one entry only empties that value, and the following entries are still asked. The title
  // alone decides about saving: it starts as the chosen name, and a changed one writes the
  // scenario under the new name.
  scenario.program = EnterLine(kProgramLabel, scenario.program, screen->palette);
  scenario.field = EnterLine(kFieldLabel, scenario.field, screen->palette);
  const std::string name = EnterLine(kTitleLabel, isNew ? std::string() : chosen, screen->palette);
  if (!name.empty()) WriteScenario(name, scenario);
  // Reset before `screen` frees the picture on return, or the pointer would dangle.
  glyphBackground = nullptr;
}
