// The game's bitmap fonts: every letter, frame piece and button face is a glyph copied from a
// sheet straight into video memory. One drawing rule serves all six fonts.
#pragma once

#include <cstdint>
#include <string_view>

// Strings are font codes drawn byte for byte, left to right, with no wrapping or clipping at
// the screen edge. Positions are pixels unless the routine says cells.

// The clean picture of the current screen (64000 bytes): what the zero pixels of the
// transparent fonts (menu, page, big, credits) show. Set by the screen that loads it, null
// when it is gone; with none, zero pixels leave video memory as it is.
extern const uint8_t* glyphBackground;
// The menu font strip (14 rows of 320), kept by the main menu in its own memory.
extern const uint8_t* menuFontStrip;

// Top rows of the two copies of the small font in the interface sheet.
inline constexpr int kSmallFontTop = 0;
inline constexpr int kEditorSmallFontTop = 80;

// Menu font, 6 x 14, codes 48..100.
void DrawMenuText(int x, int y, std::string_view text);
// Small font, 6 x 10, codes 48..100, opaque; any other code is the blank 100.
void DrawSmallGlyph(int x, int y, uint8_t code, int sheetTop = kSmallFontTop);
// From pixel 10 column + 7 + dx, 10 row + 7 + dy, 6 pixels a character.
void DrawSmallText(int column, int row, std::string_view text, int8_t dx, int8_t dy,
                   int sheetTop = kSmallFontTop);
// 10 x 10 cells at pixel 10 column, 10 row; opaque.
void DrawCell(int column, int row, uint8_t code);
void DrawCellText(int column, int row, std::string_view text);
// A cell whose zero pixels show `background` (a 64000-byte picture).
void DrawCellOver(int column, int row, uint8_t code, const uint8_t* background);
// Page font, 10 x 16, codes 32..191.
void DrawPageGlyph(int x, int y, uint8_t code);
// Big font, 20 x 20, codes 48..110; any other code is drawn as 64.
void DrawBigGlyph(int x, int y, uint8_t code);
// A big-font line centred on x = 160; 16 glyphs fill the width.
void DrawBigLine(int y, std::string_view text);
// Credits font, 8 x 16, all 256 codes; only pixels inside the credits' scrolling window.
void DrawCreditsGlyph(int x, int y, uint8_t code);
void DrawCreditsLine(int x, int y, std::string_view text);

// The credits window, as screen offsets: first written and first not written.
inline constexpr int kCreditsWindowStart = 0x68FF;
inline constexpr int kCreditsWindowEnd = 0xDFBF;
