// Glyph shapes from the text files in data/fonts/, the one table of what every code of every
// sheet is for, and the drawing of the font sheets from them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/mkdata/image.h"

namespace mkdata {

// One-bit (or lettered) glyph shapes, keyed by label: the character itself, a Polish letter in
// UTF-8, or a [name].
struct Shape {
  int w = 0, h = 0;
  std::vector<std::string> rows;  // h strings of w characters; '.' is empty
  bool On(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && rows[y][x] != '.'; }
  char At(int x, int y) const { return On(x, y) ? rows[y][x] : '.'; }
};
using ShapeSet = std::map<std::string, Shape>;

// Reads a glyph file; throws std::runtime_error with the line on malformed input.
ShapeSet LoadShapes(const std::string& path);
ShapeSet ParseShapes(const std::string& text, const std::string& name);

// The sheets that hold glyphs.
enum class Sheet {
  kSmall,        // small font of the interface sheet, rows 0..9
  kSmallEditor,  // the program editor's copy, interface sheet rows 80..89
  kSmallBattle,  // small font of the battle cell sheet
  kMenu,         // menu font strip
  kCells,        // 10 x 10 cells of the interface sheet
  kBattleCells,  // 10 x 10 cells of the battle cell sheet
  kPage,         // page font
  kBig,          // big font
  kCredits,      // credits font
};

// What one code of one sheet is for. A shape names a letter of the font files; a piece names
// a frame piece, button part or mark drawn by code. Codes a sheet leaves empty on purpose have
// purpose "blank".
struct GlyphUse {
  Sheet sheet;
  int code;
  std::string shape;  // label in the font files, or "" for a drawn piece
  std::string purpose;
};
const std::vector<GlyphUse>& GlyphTable();
// The entry of a code, or null when the table has none.
const GlyphUse* FindGlyph(Sheet sheet, int code);
// Code range and glyph size of each sheet, and where a code's glyph lies in its sheet image.
struct SheetGeometry {
  int firstCode, lastCode, w, h;
};
SheetGeometry Geometry(Sheet sheet);
// Top-left pixel of the glyph within the sheet image (the credits font: its 8 x 16 block
// counted as 8-pixel rows, x = 0, y = 16 * code).
void GlyphOrigin(Sheet sheet, int code, int& x, int& y);

struct FontShapes {
  ShapeSet narrow, text;
};

// Font sheets drawn from the shapes (the frame and button pieces of the cell sheets and the
// big and page fonts are drawn by the art code on top).
void DrawSmallFont(Image& sheet, int top, Sheet which, const FontShapes& f, uint8_t ink,
                   uint8_t bg);
Image DrawMenuFont(const FontShapes& f);
void DrawCellLetters(Image& sheet, Sheet which, const FontShapes& f, uint8_t ink, uint8_t shadow);
Image DrawPageFont(const FontShapes& f);
Image DrawBigFont(const FontShapes& f);
std::vector<uint8_t> DrawCreditsFont(const FontShapes& f);

}  // namespace mkdata
