// The glyph table and the font sheets. Glyph shapes live in data/fonts/ as text; here they are
// placed at their codes and given their colours and effects.
#include "tools/mkdata/glyphs.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/mkdata/palette.h"

namespace mkdata {

ShapeSet ParseShapes(const std::string& text, const std::string& name) {
  ShapeSet set;
  std::istringstream in(text);
  std::string line, label;
  int w = 0, h = 0, lineNo = 0;
  Shape* cur = nullptr;
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(name + ":" + std::to_string(lineNo) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comments only in the header: after the size line '#' is ink.
    if (line.empty() || (w == 0 && line[0] == '#')) continue;
    if (line.rfind("size ", 0) == 0) {
      std::istringstream s(line.substr(5));
      if (!(s >> w >> h) || w <= 0 || h <= 0 || w > 64 || h > 64) fail("bad size line");
      continue;
    }
    if (line.rfind(": ", 0) == 0) {
      if (w == 0) fail("glyph before the size line");
      if (cur && static_cast<int>(cur->rows.size()) != h) fail("glyph '" + label + "' is short");
      label = line.substr(2);
      if (label.empty()) fail("glyph without a label");
      if (set.count(label)) fail("glyph '" + label + "' twice");
      cur = &set[label];
      cur->w = w;
      cur->h = h;
      continue;
    }
    if (!cur) fail("pixels outside a glyph");
    if (static_cast<int>(line.size()) != w) fail("row of the wrong width");
    if (static_cast<int>(cur->rows.size()) == h) fail("glyph '" + label + "' is too tall");
    cur->rows.push_back(line);
  }
  if (cur && static_cast<int>(cur->rows.size()) != h) fail("glyph '" + label + "' is short");
  return set;
}

ShapeSet LoadShapes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ParseShapes(ss.str(), path);
}

namespace {

// Polish capitals and small letters, in the order the game's codes list them.
const char* const kPolishCaps[9] = {"Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"};
const char* const kPolishSmall[9] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż"};

std::string Ascii(int c) { return std::string(1, static_cast<char>(c)); }

std::string AsciiName(int c) {
  if (c == 32) return "space";  // never reached: the space is listed as a blank
  return std::string("'") + static_cast<char>(c) + "'";
}

std::vector<GlyphUse> BuildTable() {
  std::vector<GlyphUse> t;
  auto add = [&t](Sheet s, int code, const std::string& shape, const std::string& purpose) {
    t.push_back({s, code, shape, purpose});
  };

  // The three small fonts and the menu font: 6 pixels wide, codes 48..100. Digits and
  // capitals are their ASCII codes, the Polish capitals 91..99, the blank 100; the marks
  // between the digits and the capitals differ by sheet.
  for (Sheet s : {Sheet::kSmall, Sheet::kSmallEditor, Sheet::kSmallBattle, Sheet::kMenu}) {
    for (int c = '0'; c <= '9'; ++c) add(s, c, Ascii(c), "digit " + Ascii(c));
    for (int c = 'A'; c <= 'Z'; ++c) add(s, c, Ascii(c), "letter " + Ascii(c));
    for (int i = 0; i < 9; ++i)
      add(s, 91 + i, kPolishCaps[i], std::string("letter ") + kPolishCaps[i]);
    add(s, 100, "[blank]", "blank: the blank and the filler of labels");
  }
  for (Sheet s : {Sheet::kSmall, Sheet::kSmallEditor, Sheet::kSmallBattle}) {
    add(s, 58, ":", "colon (\"1:TRAWA\", register lines)");
    add(s, 59, ";", "semicolon");
    add(s, 62, ")", "closing bracket (\"=T@N>?\" reads (T/N)?)");
    add(s, 63, "?", "question mark");
    add(s, 64, "/", "slash (\"T@N\", the music position)");
  }
  add(Sheet::kSmall, 60, "[cursor]", "name entry cursor (\"<d\" after the name)");
  add(Sheet::kSmall, 61, "(", "opening bracket (\"=T@N>?\")");
  add(Sheet::kSmallEditor, 60, "[up]", "up arrow mark of the chooser's arrow button");
  add(Sheet::kSmallEditor, 61, "[down]", "down arrow mark of the chooser's arrow button");
  add(Sheet::kSmallBattle, 60, "[cursor]", "cursor mark");
  add(Sheet::kSmallBattle, 61, "[minus]", "minus sign of numbers (\"=5\" is -5)");
  add(Sheet::kMenu, 58, ":", "colon");
  add(Sheet::kMenu, 59, "(", "opening bracket before a name (\"d;\")");
  add(Sheet::kMenu, 60, ")", "closing bracket after a name (\"<\")");
  add(Sheet::kMenu, 61, "-", "dash");
  add(Sheet::kMenu, 62, ".", "full stop");
  add(Sheet::kMenu, 63, "?", "question mark");
  add(Sheet::kMenu, 64, "/", "slash");

  // Interface cells, codes 32..255: program text in ASCII, the Polish letters, then the
  // frame pieces, buttons, arrows and switches of the editors and settings.
  add(Sheet::kCells, 32, " ", "blank: the space");
  for (int c = 33; c <= 126; ++c) add(Sheet::kCells, c, Ascii(c), "program text " + AsciiName(c));
  add(Sheet::kCells, 127, "", "blank");
  for (int i = 0; i < 9; ++i) {
    add(Sheet::kCells, 128 + i, kPolishCaps[i], std::string("letter ") + kPolishCaps[i]);
    add(Sheet::kCells, 137 + i, kPolishSmall[i], std::string("letter ") + kPolishSmall[i]);
  }
  const std::pair<int, const char*> pieces[] = {
      {146, "sunken box, bottom left"},
      {147, "sunken box, bottom edge"},
      {221, "sunken box, bottom right"},
      {204, "sunken box, top left"},
      {205, "sunken box, top edge"},
      {157, "sunken box, top right"},
      {209, "sunken box, left edge"},
      {151, "sunken box, inside (list rows)"},
      {189, "sunken box, right edge"},
      {154, "raised panel, top left"},
      {155, "raised panel, top edge"},
      {156, "raised panel, top right"},
      {186, "raised panel, left edge"},
      {187, "raised panel, face"},
      {188, "raised panel, right edge"},
      {218, "raised panel, bottom left"},
      {219, "raised panel, bottom edge"},
      {220, "raised panel, bottom right"},
      {152, "editor arrow button, top left"},
      {153, "editor arrow button, top right"},
      {216, "editor arrow button, bottom left"},
      {217, "editor arrow button, bottom right"},
      {160, "up arrow button, top left"},
      {161, "up arrow button, top right"},
      {192, "up arrow button, bottom left"},
      {193, "up arrow button, bottom right"},
      {162, "down arrow button, top left"},
      {163, "down arrow button, top right"},
      {194, "down arrow button, bottom left"},
      {195, "down arrow button, bottom right"},
      {164, "switch off, top left"},
      {165, "switch off, top right"},
      {196, "switch off, bottom left"},
      {197, "switch off, bottom right"},
      {166, "switch on, top left"},
      {167, "switch on, top right"},
      {198, "switch on, bottom left"},
      {199, "switch on, bottom right"},
      {168, "groove across a panel face, left end"},
      {169, "groove across a panel face"},
      {170, "groove across a panel face, right end"},
      {172, "editor frame, bottom left"},
      {173, "editor frame, bottom edge"},
      {177, "editor frame, bottom right"},
      {174, "editor button top on the frame, left"},
      {175, "editor button top on the frame"},
      {176, "editor button top on the frame, right"},
      {206, "editor button bottom, left"},
      {207, "editor button bottom"},
      {208, "editor button bottom, right"},
      {178, "editor frame, top left"},
      {179, "editor frame, top edge"},
      {183, "editor frame, top right"},
      {210, "editor frame, left side"},
      {215, "editor frame, right side"},
      {211, "tile mark off, upper half"},
      {213, "tile mark off, lower half"},
      {212, "tile mark on, upper half"},
      {214, "tile mark on, lower half"},
  };
  for (const auto& [code, what] : pieces) add(Sheet::kCells, code, "", what);
  for (int c = 146; c <= 255; ++c) {
    bool used = false;
    for (const auto& p : pieces) used = used || p.first == c;
    if (!used) add(Sheet::kCells, c, "", "blank");
  }

  // Battle cells, codes 32..95: the side panel's frame, its three boxes and the mode buttons.
  const std::pair<int, const char*> battle[] = {
      {32, "panel frame, top left"},
      {33, "panel frame, top edge"},
      {37, "panel frame, top right"},
      {38, "panel frame, left side"},
      {44, "panel frame, left side beside a box"},
      {43, "panel frame, right side"},
      {49, "panel frame, right side beside a box"},
      {55, "panel frame, right side below a box"},
      {56, "panel frame, bottom left"},
      {57, "panel frame, bottom edge"},
      {61, "panel frame, bottom right"},
      {42, "panel face between two boxes"},
      {39, "display box, top left"},
      {40, "display box, top edge"},
      {41, "display box, top right"},
      {45, "display box, left edge"},
      {46, "display box, inside"},
      {47, "display box, right edge"},
      {51, "display box, bottom left"},
      {52, "display box, bottom edge"},
      {53, "display box, bottom right"},
  };
  for (const auto& [code, what] : battle) add(Sheet::kBattleCells, code, "", what);
  for (int c = 64; c <= 73; ++c)
    add(Sheet::kBattleCells, c, "", "mode buttons, upper half, part " + std::to_string(c - 63));
  for (int c = 74; c <= 83; ++c)
    add(Sheet::kBattleCells, c, "", "mode buttons, lower half, part " + std::to_string(c - 73));
  for (int c = 32; c <= 95; ++c) {
    bool used = (c >= 64 && c <= 83);
    for (const auto& p : battle) used = used || p.first == c;
    if (!used) add(Sheet::kBattleCells, c, "", "blank");
  }

  // Page font, codes 32..191: ASCII, the Polish letters, the page frame.
  add(Sheet::kPage, 32, " ", "blank: the space");
  for (int c = 33; c <= 126; ++c) add(Sheet::kPage, c, Ascii(c), "text " + AsciiName(c));
  add(Sheet::kPage, 127, "", "blank");
  for (int i = 0; i < 9; ++i) {
    add(Sheet::kPage, 128 + i, kPolishCaps[i], std::string("letter ") + kPolishCaps[i]);
    add(Sheet::kPage, 137 + i, kPolishSmall[i], std::string("letter ") + kPolishSmall[i]);
  }
  const char* const frame[8] = {"top left",   "top edge",    "top right",   "left side",
                                "right side", "bottom left", "bottom edge", "bottom right"};
  for (int i = 0; i < 8; ++i)
    add(Sheet::kPage, 146 + i, "", std::string("page frame, ") + frame[i]);
  for (int c = 154; c <= 191; ++c) add(Sheet::kPage, c, "", "blank");

  // Big font, codes 48..110: digits, marks, capitals, the banner frame and the Polish letters.
  for (int c = '0'; c <= '9'; ++c) add(Sheet::kBig, c, Ascii(c), "digit " + Ascii(c));
  add(Sheet::kBig, 58, ":", "colon of the score");
  add(Sheet::kBig, 59, "!", "exclamation mark");
  add(Sheet::kBig, 60, "-", "dash");
  add(Sheet::kBig, 61, ".", "full stop");
  add(Sheet::kBig, 62, "?", "question mark");
  add(Sheet::kBig, 63, ",", "comma");
  add(Sheet::kBig, 64, "[blank]", "blank; every code outside 48..110 is drawn as this");
  for (int c = 'A'; c <= 'Z'; ++c) add(Sheet::kBig, c, Ascii(c), "letter " + Ascii(c));
  add(Sheet::kBig, 91, "/", "slash");
  add(Sheet::kBig, 92, "", "banner frame, left side");
  add(Sheet::kBig, 93, "", "blank: banner frame inside, the picture shows through");
  add(Sheet::kBig, 94, "", "banner frame, right side");
  add(Sheet::kBig, 95, "'", "apostrophe");
  for (int i = 0; i < 9; ++i)
    add(Sheet::kBig, 96 + i, kPolishCaps[i], std::string("letter ") + kPolishCaps[i]);
  add(Sheet::kBig, 105, "", "banner frame, top left");
  add(Sheet::kBig, 106, "", "banner frame, top edge");
  add(Sheet::kBig, 107, "", "banner frame, top right");
  add(Sheet::kBig, 108, "", "banner frame, bottom left");
  add(Sheet::kBig, 109, "", "banner frame, bottom edge");
  add(Sheet::kBig, 110, "", "banner frame, bottom right");

  // Credits font, codes 0..255: ASCII and the Polish letters at the page font's codes.
  for (int c = 0; c <= 255; ++c) {
    if (c == 32) {
      add(Sheet::kCredits, c, " ", "blank: the space");
    } else if (c > 32 && c <= 126) {
      add(Sheet::kCredits, c, Ascii(c), "text " + AsciiName(c));
    } else if (c >= 128 && c <= 136) {
      add(Sheet::kCredits, c, kPolishCaps[c - 128], std::string("letter ") + kPolishCaps[c - 128]);
    } else if (c >= 137 && c <= 145) {
      add(Sheet::kCredits, c, kPolishSmall[c - 137],
          std::string("letter ") + kPolishSmall[c - 137]);
    } else {
      add(Sheet::kCredits, c, "", "blank");
    }
  }
  return t;
}

}  // namespace

const std::vector<GlyphUse>& GlyphTable() {
  static const std::vector<GlyphUse> table = BuildTable();
  return table;
}

const GlyphUse* FindGlyph(Sheet sheet, int code) {
  for (const GlyphUse& g : GlyphTable())
    if (g.sheet == sheet && g.code == code) return &g;
  return nullptr;
}

SheetGeometry Geometry(Sheet sheet) {
  switch (sheet) {
    case Sheet::kSmall:
    case Sheet::kSmallEditor:
    case Sheet::kSmallBattle:
      return {48, 100, 6, 10};
    case Sheet::kMenu:
      return {48, 100, 6, 14};
    case Sheet::kCells:
      return {32, 255, 10, 10};
    case Sheet::kBattleCells:
      return {32, 95, 10, 10};
    case Sheet::kPage:
      return {32, 191, 10, 16};
    case Sheet::kBig:
      return {48, 110, 20, 20};
    case Sheet::kCredits:
      return {0, 255, 8, 16};
  }
  return {0, 0, 0, 0};
}

void GlyphOrigin(Sheet sheet, int code, int& x, int& y) {
  switch (sheet) {
    case Sheet::kSmall:
    case Sheet::kSmallBattle:
    case Sheet::kMenu:
      x = 6 * (code - 48);
      y = 0;
      return;
    case Sheet::kSmallEditor:
      x = 6 * (code - 48);
      y = 80;
      return;
    case Sheet::kCells:
    case Sheet::kBattleCells:
      x = 10 * (code % 32);
      y = 10 * (code / 32);
      return;
    case Sheet::kPage:
      x = 10 * ((code - 32) % 32);
      y = 16 * ((code - 32) / 32);
      return;
    case Sheet::kBig:
      x = 20 * ((code - 48) % 16);
      y = 20 * ((code - 48) / 16);
      return;
    case Sheet::kCredits:
      x = 0;
      y = 16 * code;
      return;
  }
}

namespace {

const Shape& Need(const ShapeSet& set, const std::string& label) {
  auto it = set.find(label);
  if (it == set.end()) throw std::runtime_error("no glyph shape '" + label + "'");
  return it->second;
}

// The narrow shapes folded to 10 rows: the capital marks share one row, the two descender
// rows one more, so the small fonts keep their marks and ogonki.
bool NarrowSmall(const Shape& s, int x, int y) {
  if (y < 0 || y > 9) return false;
  if (y <= 8) return s.On(x, y);
  return s.On(x, 9) || s.On(x, 10);
}

// The interface's small font sits one row higher: its marks in row 0, the letters in rows
// 1..7, ogonki in row 8. The settings pages set their two-line labels 8 pixels apart, so the
// second line's top rows cover the first line's rows 8 and 9; the letters stay whole.
bool NarrowCompact(const Shape& s, int x, int y) {
  if (y == 0) return s.On(x, 0) || s.On(x, 1);
  if (y >= 1 && y <= 7) return s.On(x, y + 1);
  if (y == 8) return s.On(x, 9) || s.On(x, 10);
  return false;
}

}  // namespace

void DrawSmallFont(Image& sheet, int top, Sheet which, const FontShapes& f, uint8_t ink,
                   uint8_t bg) {
  for (int code = 48; code <= 100; ++code) {
    const GlyphUse* g = FindGlyph(which, code);
    int ox = 6 * (code - 48);
    FillRect(sheet, ox, top, 6, 10, bg);
    if (!g || g->shape.empty()) continue;
    const Shape& s = Need(f.narrow, g->shape);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 5; ++x)
        if (which == Sheet::kSmall ? NarrowCompact(s, x, y) : NarrowSmall(s, x, y))
          sheet.Set(ox + x, top + y, ink);
  }
}

Image DrawMenuFont(const FontShapes& f) {
  // The narrow letters stretched to 10 rows (the rows under the top and the middle bar are
  // doubled, so the bars stay one pixel), in a gold ramp with a drop shadow.
  static const int kSourceRow[10] = {0, 1, 1, 2, 3, 4, 4, 5, 5, 6};
  Image strip(320, 14, 0);
  for (int code = 48; code <= 100; ++code) {
    const GlyphUse* g = FindGlyph(Sheet::kMenu, code);
    if (!g || g->shape.empty()) continue;
    const Shape& s = Need(f.narrow, g->shape);
    Image glyph(6, 14, 0);
    auto on = [&](int x, int y) -> bool {
      if (y < 0 || x < 0 || x > 4) return false;
      if (y < 2) return s.On(x, y);
      if (y < 12) return s.On(x, 2 + kSourceRow[y - 2]);
      if (y < 14) return s.On(x, 9 + (y - 12));
      return false;
    };
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 6; ++x) {
        if (on(x, y)) {
          int level = y <= 4 ? 0 : y <= 7 ? 1 : y <= 10 ? 2 : 3;
          glyph.Set(x, y, static_cast<uint8_t>(col::kBevel + level));
        } else if (on(x - 1, y - 1)) {
          glyph.Set(x, y, col::kInkShadow);
        }
      }
    Blit(strip, 6 * (code - 48), 0, glyph, 0, 0, 6, 14, false);
  }
  return strip;
}

void DrawCellLetters(Image& sheet, Sheet which, const FontShapes& f, uint8_t ink, uint8_t shadow) {
  // The two-pixel strokes of the text letters, so program text fills its 10-pixel cells: the
  // capitals stand in rows 1..7 under one row for their marks, descenders and ogonki take
  // rows 8..9, and a cursor bar in rows 8..9 runs just under the line.
  for (const GlyphUse& g : GlyphTable()) {
    if (g.sheet != which || g.shape.empty()) continue;
    const Shape& s = Need(f.text, g.shape);
    auto on = [&](int x, int y) {
      if (y < 0 || y > 9) return false;
      if (y == 0) return s.On(x, 1) || s.On(x, 2);
      if (y <= 7) return s.On(x, y + 2);
      if (y == 8) return s.On(x, 10) || s.On(x, 11);
      return s.On(x, 12);
    };
    int ox, oy;
    GlyphOrigin(which, g.code, ox, oy);
    FillRect(sheet, ox, oy, 10, 10, 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 9; ++x) {
        if (on(x, y))
          sheet.Set(ox + 1 + x, oy + y, ink);
        else if (shadow && on(x - 1, y - 1))
          sheet.Set(ox + 1 + x, oy + y, shadow);
      }
  }
}

Image DrawPageFont(const FontShapes& f) {
  // Dark ink on the paper of the page pictures, with a light edge under each stroke so the
  // letters look pressed into the page.
  Image sheet(320, 80, 0);
  for (const GlyphUse& g : GlyphTable()) {
    if (g.sheet != Sheet::kPage || g.shape.empty()) continue;
    const Shape& s = Need(f.text, g.shape);
    int ox, oy;
    GlyphOrigin(Sheet::kPage, g.code, ox, oy);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 10; ++x) {
        int sx = x - 1, sy = y - 1;
        if (s.On(sx, sy)) {
          sheet.Set(ox + x, oy + y, col::kInkDark);
        } else if (s.On(sx, sy - 1) && !s.On(sx - 1, sy)) {
          sheet.Set(ox + x, oy + y, static_cast<uint8_t>(col::kPaper + 7));
        }
      }
  }
  return sheet;
}

Image DrawBigFont(const FontShapes& f) {
  Image sheet(320, 80, 0);
  for (const GlyphUse& g : GlyphTable()) {
    if (g.sheet != Sheet::kBig || g.shape.empty() || g.shape == "[blank]") continue;
    const Shape& s = Need(f.text, g.shape);
    // The bold text letters doubled (Scale2x, so diagonals stay smooth): the letter's seven
    // rows become y 2..15, the marks above take y 0..1 and the ogonki and tails y 16..18.
    Image mask(20, 20, 0);
    auto src = [&](int x, int y) { return s.On(x, y); };
    for (int y = 3; y < 10; ++y)
      for (int x = 0; x < 7; ++x) {
        bool p = src(x, y), a = src(x, y - 1), b = src(x + 1, y), c = src(x - 1, y),
             d = src(x, y + 1);
        // Scale2x: a corner takes its two neighbours' value where they agree across a
        // diagonal edge.
        bool e0 = (c == a && c != d && a != b) ? a : p;
        bool e1 = (a == b && a != c && b != d) ? b : p;
        bool e2 = (d == c && d != b && c != a) ? c : p;
        bool e3 = (b == d && b != a && d != c) ? d : p;
        int mx = 1 + 2 * x, my = 2 + 2 * (y - 3);
        if (e0) mask.Set(mx, my, 1);
        if (e1) mask.Set(mx + 1, my, 1);
        if (e2) mask.Set(mx, my + 1, 1);
        if (e3) mask.Set(mx + 1, my + 1, 1);
      }
    for (int x = 0; x < 7; ++x) {
      for (int r = 0; r < 2; ++r)
        if (src(x, 1 + r)) {
          mask.Set(1 + 2 * x, r, 1);
          mask.Set(2 + 2 * x, r, 1);
        }
      for (int r = 0; r < 3; ++r)
        if (src(x, 10 + r)) {
          mask.Set(1 + 2 * x, 16 + r, 1);
          mask.Set(2 + 2 * x, 16 + r, 1);
        }
    }
    // Bevel: light where the stroke faces the top left, dark toward the bottom right, a
    // gold ramp from top to bottom in between, and a black outline around it all.
    Image glyph(20, 20, 0);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        if (!mask.Get(x, y)) continue;
        bool lit = !mask.Get(x - 1, y) || !mask.Get(x, y - 1);
        bool dark = !mask.Get(x + 1, y) || !mask.Get(x, y + 1);
        int level = y < 6 ? 1 : y < 11 ? 2 : 3;
        if (lit && !dark) level = 0;
        if (dark && !lit) level = y < 9 ? 3 : 4;
        if (dark && lit) level = 2;
        glyph.Set(x, y, static_cast<uint8_t>(col::kBevel + level));
      }
    Outline(glyph, col::kInkShadow);
    int ox, oy;
    GlyphOrigin(Sheet::kBig, g.code, ox, oy);
    Blit(sheet, ox + 2, oy, glyph, 0, 0, 18, 20, false);
  }
  return sheet;
}

std::vector<uint8_t> DrawCreditsFont(const FontShapes& f) {
  std::vector<uint8_t> font(256 * 128, 0);
  for (const GlyphUse& g : GlyphTable()) {
    if (g.sheet != Sheet::kCredits || g.shape.empty()) continue;
    const Shape& s = Need(f.text, g.shape);
    uint8_t* out = &font[128 * g.code];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        int sy = y - 1;
        if (s.On(x, sy)) {
          out[8 * y + x] = sy < 6 ? col::kInkWhite : sy < 9 ? col::kInkLight : col::kInkCyan;
        } else if (s.On(x - 1, sy - 1)) {
          out[8 * y + x] = col::kInkShadow;
        }
      }
  }
  return font;
}

}  // namespace mkdata
