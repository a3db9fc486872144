// The scenario editor's page editor, as rules without the screen: eleven lines of up to 28
// page-font codes, a cursor at line L and column C, and what each key does to them. Polish
// letters are typed with Alt and a letter key.
#pragma once

#include <cstdint>

#include "screen/pictures.h"

struct PageEditorState {
  TextPageLines lines{};
  int line = 1;    // L, 1..11
  int column = 1;  // C, 1..28
};

// What the screen must draw again after a key.
enum class PageRedraw : uint8_t { kNone, kLine, kAll };

struct PageKeyResult {
  bool ends = false;
  PageRedraw redraw = PageRedraw::kNone;
  int redrawLine = 0;  // for kLine: the line as it was when the key came (1..11)
};

// Bits of the BIOS keyboard flags byte the Polish letters look at.
inline constexpr uint8_t kRightShiftFlag = 0x01;
inline constexpr uint8_t kLeftShiftFlag = 0x02;
inline constexpr uint8_t kCapsLockFlag = 0x40;

// The page-font code Alt + the key of `scan` gives: upper case when exactly one of Shift and
// Caps Lock is on. 0 for a key without a Polish letter.
uint8_t PolishLetter(uint8_t scan, uint8_t flags);

// Acts on one input: `character` as GetKey returned it, `scan` the extended scan code when
// character is 0, `flags` the keyboard flags byte at that moment. Esc (27) ends the editor;
// the right mouse button is given as Esc.
PageKeyResult PageEditorKey(PageEditorState& s, uint8_t character, uint8_t scan, uint8_t flags);
