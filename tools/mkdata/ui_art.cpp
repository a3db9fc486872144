// The interface sheet (frames, boxes, buttons, switches and program text of the editors and
// settings), the battle cell sheet (the side panel) and the mouse pointer. Panel faces are
// colour 235, so the marks of list rows and the setup highlight show on them.
#include <cmath>
#include <stdexcept>

#include "tools/mkdata/art.h"
#include "tools/mkdata/palette.h"
#include "tools/mkdata/scene.h"

namespace mkdata {
namespace {

constexpr uint8_t kFace = col::kListBg;
constexpr uint8_t kHi = kBevelHi, kHi2 = kBevelHi2;
constexpr uint8_t kLo = kBevelLo, kLo2 = kBevelLo2;
constexpr uint8_t kEdge = col::kListEdge;
constexpr uint8_t kButtonFace = col::kPanel + 4;

// Copies a 3 x 3 block of 10 x 10 pieces cut from `src` (30 x 30) to the given codes.
void Slice9(Image& sheet, const Image& src, const int codes[9]) {
  for (int i = 0; i < 9; ++i) {
    int sx = 10 * (i % 3), sy = 10 * (i / 3);
    int c = codes[i];
    Blit(sheet, 10 * (c % 32), 10 * (c / 32), src, sx, sy, 10, 10, false);
  }
}

void Piece(Image& sheet, int code, const Image& src, int sx, int sy) {
  Blit(sheet, 10 * (code % 32), 10 * (code / 32), src, sx, sy, 10, 10, false);
}

// A 20 x 20 button with a face, split into its four pieces.
void Button4(Image& sheet, const Image& b, int tl, int tr, int bl, int br) {
  Piece(sheet, tl, b, 0, 0);
  Piece(sheet, tr, b, 10, 0);
  Piece(sheet, bl, b, 0, 10);
  Piece(sheet, br, b, 10, 10);
}

void Arrow(Image& im, int cx, int top, bool up, uint8_t c, uint8_t shade) {
  // A filled triangle of 5 rows over a 3-wide stem.
  for (int r = 0; r < 5; ++r) {
    int y = up ? top + r : top + 8 - r;
    HLine(im, cx - r, cx + r, y, c);
    im.Set(cx + r + 1, y, shade);
  }
  for (int r = 0; r < 4; ++r) {
    int y = up ? top + 5 + r : top + 3 - r;
    HLine(im, cx - 1, cx + 1, y, c);
    im.Set(cx + 2, y, shade);
  }
}

// A round indicator lamp behind glass. Lit, it glows from a hot core out to a rim that is
// darker on the side away from the light, and throws a faint halo on the face around it.
void Lamp(Image& im, double cx, double cy, double r, bool on, bool green) {
  uint8_t ramp = green ? col::kGrass : col::kGold;
  if (on)
    for (int y = static_cast<int>(cy - r - 3); y <= static_cast<int>(cy + r + 3); ++y)
      for (int x = static_cast<int>(cx - r - 3); x <= static_cast<int>(cx + r + 3); ++x) {
        double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d > r + 1 && d <= r + 2.2 && (x + y) % 2 == 0) im.Set(x, y, Shade(ramp, 3));
      }
  FillCircle(im, cx, cy, r + 1, kEdge);
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
    for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d > r) continue;
      bool far = dx + dy > r * 0.5;  // the side away from the light
      if (on) {
        int top = green ? 7 : 6;  // the gold ramp is a step shorter
        int lv = d < r * 0.4 ? top : d < r * 0.75 ? top - 1 : far ? top - 3 : top - 2;
        im.Set(x, y, Shade(ramp, lv));
      } else {
        im.Set(x, y, Shade(col::kSteel, d < r * 0.6 && !far ? 2 : 1));
      }
    }
  im.Set(static_cast<int>(cx - r * 0.45), static_cast<int>(cy - r * 0.45),
         on ? col::kInkWhite : Shade(col::kSteel, 4));
}

// Tiny 3 x 5 digits and "F" for labels drawn into art.
void Mini(Image& im, int x, int y, char c, uint8_t ink) {
  static const char* const kDigits[] = {
      "###"
      "#.#"
      "#.#"
      "#.#"
      "###",
      ".#."
      "##."
      ".#."
      ".#."
      "###",
      "###"
      "..#"
      "###"
      "#.."
      "###",
      "###"
      "..#"
      ".##"
      "..#"
      "###"};
  const char* g = c == 'F' ? "###"
                             "#.."
                             "##."
                             "#.."
                             "#.."
                           : kDigits[c - '0'];
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 3; ++i)
      if (g[3 * j + i] == '#') im.Set(x + i, y + j, ink);
}

}  // namespace

Image DrawInterfaceSheet(const FontShapes& f) {
  Image sheet(320, 90, 0);
  DrawSmallFont(sheet, 0, Sheet::kSmall, f, col::kInkWhite, kFace);
  DrawSmallFont(sheet, 80, Sheet::kSmallEditor, f, col::kInkShadow, kButtonFace);
  DrawCellLetters(sheet, Sheet::kCells, f, col::kInkWhite, col::kInkShadow);

  // Raised panel: faces of panels, buttons, boxes and the setup frame.
  {
    Image b(30, 30, 0);
    Bevel(b, 0, 0, 30, 30, true, kFace, 2);
    const int codes[9] = {154, 155, 156, 186, 187, 188, 218, 219, 220};
    Slice9(sheet, b, codes);
  }
  // Sunken box: the list of the file chooser and the wells of the tile palette. Its edge is
  // within 5 pixels of the outside, where list text and tiles begin.
  {
    Image b(30, 30, kFace);
    Bevel(b, 2, 2, 26, 26, false, kFace, 2);
    const int codes[9] = {204, 205, 157, 209, 151, 189, 146, 147, 221};
    Slice9(sheet, b, codes);
  }
  // Groove across a face.
  {
    Image b(30, 10, kFace);
    HLine(b, 2, 27, 4, kLo2);
    HLine(b, 3, 27, 5, kHi2);
    Piece(sheet, 168, b, 0, 0);
    Piece(sheet, 169, b, 10, 0);
    Piece(sheet, 170, b, 20, 0);
  }
  // Arrow buttons of the panel chooser.
  for (int up = 0; up < 2; ++up) {
    Image b(20, 20, 0);
    Bevel(b, 0, 0, 20, 20, true, kButtonFace, 2);
    Arrow(b, 9, 5, up == 1, col::kInkShadow, kHi2);
    if (up)
      Button4(sheet, b, 160, 161, 192, 193);
    else
      Button4(sheet, b, 162, 163, 194, 195);
  }
  // Switch boxes, off and on.
  for (int on = 0; on < 2; ++on) {
    Image b(20, 20, 0);
    Bevel(b, 0, 0, 20, 20, false, kFace, 2);
    Lamp(b, 10, 10, 4.5, on == 1, true);
    if (on)
      Button4(sheet, b, 166, 167, 198, 199);
    else
      Button4(sheet, b, 164, 165, 196, 197);
  }
  // Marks beside the tile wells: a lamp that lights for the chosen tile.
  for (int on = 0; on < 2; ++on) {
    Image b(10, 20, kFace);
    Lamp(b, 5, 10, 3.2, on == 1, false);
    Piece(sheet, on ? 212 : 211, b, 0, 0);
    Piece(sheet, on ? 214 : 213, b, 0, 10);
  }

  // The program editor's frame, which is also the chooser box's: a strip 6 pixels wide of
  // the raised panels' face and bevel, open inside (its pixels of colour 0 show the picture
  // under it, which draws the sunken edge of the text area or the list, so the box looks
  // like the panels' lists). Steps outside in: dark edge, two bevel steps, then the face.
  const uint8_t kLitSide[6] = {kEdge, kHi, kHi2, kFace, kFace, kFace};
  const uint8_t kDarkSide[6] = {kEdge, kLo2, kLo, kFace, kFace, kFace};
  {
    Image fr(30, 30, 0);
    for (int i = 0; i < 6; ++i) {
      HLine(fr, i, 29 - i, i, kLitSide[i]);
      VLine(fr, i, i, 29, kLitSide[i]);
      VLine(fr, 29 - i, i + 1, 29, kDarkSide[i]);
    }
    Piece(sheet, 178, fr, 0, 0);
    Piece(sheet, 179, fr, 10, 0);
    Piece(sheet, 183, fr, 20, 0);
    Piece(sheet, 210, fr, 0, 10);
    Piece(sheet, 215, fr, 20, 10);
  }
  {
    // Bottom edge: the strip closes under the text, its bottom the dark side.
    Image fr(30, 10, 0);
    for (int i = 0; i < 6; ++i) {
      VLine(fr, i, 0, 9 - i, kLitSide[i]);
      HLine(fr, i, 29 - i, 9 - i, kDarkSide[i]);
      VLine(fr, 29 - i, 0, 9 - i, kDarkSide[i]);
    }
    Piece(sheet, 172, fr, 0, 0);
    Piece(sheet, 173, fr, 10, 0);
    Piece(sheet, 177, fr, 20, 0);
    // A button rising out of the strip, and its lower half on the status line.
    Image bt(30, 20, 0);
    for (int i = 0; i < 6; ++i) HLine(bt, 0, 29, 9 - i, kDarkSide[i]);
    Bevel(bt, 2, 3, 26, 17, true, kButtonFace, 1);
    Piece(sheet, 174, bt, 0, 0);
    Piece(sheet, 175, bt, 10, 0);
    Piece(sheet, 176, bt, 20, 0);
    Piece(sheet, 206, bt, 0, 10);
    Piece(sheet, 207, bt, 10, 10);
    Piece(sheet, 208, bt, 20, 10);
  }
  // The chooser box's arrow buttons in the editor: a plain button; the arrow is a letter
  // of the editor's small font.
  {
    Image b(20, 20, 0);
    Bevel(b, 0, 0, 20, 20, true, kButtonFace, 2);
    Button4(sheet, b, 152, 153, 216, 217);
  }
  return sheet;
}

Image DrawBattleCells(const FontShapes& f) {
  Image sheet(320, 30, 0);
  DrawSmallFont(sheet, 0, Sheet::kSmallBattle, f, col::kInkGreen, kFace);
  constexpr uint8_t kMetal = col::kPanel + 3;
  // The panel frame (outer, metal) with its display boxes cut in, built as one piece and cut.
  Image p(120, 50, kMetal);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 120; ++x)
      if ((x * 3 + y * 5) % 11 == 0) p.Set(x, y, col::kPanel + 4);  // brushed metal
  Bevel(p, 0, 0, 120, 50, true, kMetal, 2, true);
  for (int y = 3; y < 47; ++y)
    for (int x = 3; x < 117; ++x)
      if ((x * 3 + y * 5) % 11 == 0) p.Set(x, y, col::kPanel + 4);
  // Display box from x 15 to 109, y 12 to 38 (rows 1..3 of the panel).
  Bevel(p, 15, 12, 94, 26, false, kFace, 2, true);
  // Rivets.
  const int rivets[][2] = {{5, 5}, {114, 5}, {5, 44}, {114, 44}};
  for (const auto& r : rivets) {
    p.Set(r[0], r[1], col::kPanel + 7);
    p.Set(r[0] + 1, r[1] + 1, col::kPanel + 1);
  }
  auto cut = [&](int code, int sx, int sy) { Piece(sheet, code, p, sx, sy); };
  cut(32, 0, 0);   // top left
  cut(33, 50, 0);  // top edge
  cut(37, 110, 0);
  cut(38, 0, 10);  // left side beside the box's top
  cut(44, 0, 20);
  cut(43, 110, 10);
  cut(49, 110, 20);
  cut(55, 110, 30);
  cut(56, 0, 40);
  cut(57, 50, 40);
  cut(61, 110, 40);
  cut(39, 10, 10);
  cut(40, 50, 10);
  cut(41, 100, 10);
  cut(45, 10, 20);
  cut(46, 50, 20);
  cut(47, 100, 20);
  cut(51, 10, 30);
  cut(52, 50, 30);
  cut(53, 100, 30);
  // The face between boxes, without frame edges.
  {
    Image face(10, 10, kMetal);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        if ((x * 3 + y * 5) % 11 == 0) face.Set(x, y, col::kPanel + 4);
    HLine(face, 0, 9, 4, col::kPanel + 1);
    HLine(face, 0, 9, 5, col::kPanel + 6);
    Piece(sheet, 42, face, 0, 0);
  }
  // The mode buttons: step, normal and fast, with their keys above them.
  {
    Image m(100, 20, kMetal);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x)
        if ((x * 3 + y * 5) % 11 == 0) m.Set(x, y, col::kPanel + 4);
    const int bx[3] = {5, 39, 73};
    for (int i = 0; i < 3; ++i) {
      Bevel(m, bx[i], 8, 23, 10, true, kButtonFace, 1, true);
      Mini(m, bx[i] + 8, 1, 'F', col::kInkYellow);
      Mini(m, bx[i] + 12, 1, static_cast<char>('1' + i), col::kInkYellow);
      int cx = bx[i] + 11, cy = 12;
      auto tri = [&](int x0) {
        for (int r = 0; r < 3; ++r) VLine(m, x0 + r, cy - 2 + r, cy + 2 - r, col::kInkShadow);
      };
      if (i == 0) {
        VLine(m, cx - 3, cy - 2, cy + 2, col::kInkShadow);
        tri(cx - 1);
        VLine(m, cx + 3, cy - 2, cy + 2, col::kInkShadow);
      } else if (i == 1) {
        tri(cx - 1);
      } else {
        tri(cx - 4);
        tri(cx);
      }
    }
    for (int k = 0; k < 10; ++k) {
      Piece(sheet, 64 + k, m, 10 * k, 0);
      Piece(sheet, 74 + k, m, 10 * k, 10);
    }
  }
  return sheet;
}

Image DrawCursor(const ShapeSet& cursor) {
  auto it = cursor.find("[pointer]");
  if (it == cursor.end() || it->second.w != 9 || it->second.h != 14)
    throw std::runtime_error("cursor.txt needs a 9 x 14 [pointer]");
  Image im(9, 14, 0);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 9; ++x) {
      char c = it->second.At(x, y);
      if (c == 'o') im.Set(x, y, col::kFixedBlack);
      if (c == '#') im.Set(x, y, col::kInkWhite);
    }
  return im;
}

}  // namespace mkdata

namespace mkdata {
namespace {

// A bar lit from the top left: `horizontal` bars light their top rows, vertical bars their
// left columns; the far side is dark, with a black edge all round.
void Bar(Image& im, int x, int y, int w, int h, uint8_t ramp, int steps, bool horizontal) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int along = horizontal ? j : i, size = horizontal ? h : w;
      double t = (along + 0.5) / size;
      int lv = t < 0.25 ? 0 : t < 0.5 ? 1 : t < 0.75 ? 2 : 3;
      lv = lv * (steps - 1) / 3;
      im.Set(x + i, y + j, static_cast<uint8_t>(ramp + lv));
    }
}

}  // namespace

void DrawBigFrame(Image& sheet) {
  // The banner frame: a bevelled gold bar round the screen, 9 pixels wide; the inside piece
  // is empty so the banner picture shows.
  Image full(60, 60, 0);
  auto bevel = [&](int x, int y, int w, int h, bool horizontal) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        int along = horizontal ? j : i, size = horizontal ? h : w;
        int lv = along == 0          ? 0
                 : along == size - 1 ? 4
                 : along < size / 2  ? 1
                 : along < size - 2  ? 2
                                     : 3;
        full.Set(x + i, y + j, static_cast<uint8_t>(col::kBevel + lv));
      }
  };
  bevel(1, 1, 58, 8, true);
  bevel(1, 51, 58, 8, true);
  bevel(1, 1, 8, 58, false);
  bevel(51, 1, 8, 58, false);
  FrameRect(full, 0, 0, 60, 60, col::kInkShadow);
  FrameRect(full, 9, 9, 42, 42, col::kInkShadow);
  for (int c : {0, 50}) {
    // Corner studs.
    for (int r : {0, 50}) {
      FillRect(full, c + 2, r + 2, 6, 6, static_cast<uint8_t>(col::kBevel + 2));
      HLine(full, c + 2, c + 7, r + 2, col::kBevel);
      VLine(full, c + 2, r + 2, r + 7, col::kBevel);
      HLine(full, c + 3, c + 7, r + 7, static_cast<uint8_t>(col::kBevel + 5));
      VLine(full, c + 7, r + 3, r + 7, static_cast<uint8_t>(col::kBevel + 5));
    }
  }
  // Rivets in the middle of each edge piece.
  for (int k : {29}) {
    for (auto [x, y] : {std::pair{k, 4}, std::pair{k, 54}, std::pair{4, k}, std::pair{54, k}}) {
      full.Set(x, y, col::kInkWhite);
      full.Set(x + 1, y + 1, static_cast<uint8_t>(col::kBevel + 5));
    }
  }
  for (int x = 10; x < 50; ++x)
    for (int y = 10; y < 50; ++y) full.Set(x, y, 0);
  const int codes[9] = {105, 106, 107, 92, 93, 94, 108, 109, 110};
  for (int i = 0; i < 9; ++i) {
    int code = codes[i];
    int x = 20 * ((code - 48) % 16), y = 20 * ((code - 48) / 16);
    FillRect(sheet, x, y, 20, 20, 0);
    Blit(sheet, x, y, full, 20 * (i % 3), 20 * (i / 3), 20, 20, false);
  }
}

void DrawPageFrame(Image& sheet) {
  // The page frame: a dark wooden bar, 6 pixels wide, with brass corners. The top bar sits
  // in the first rows of its glyph and the bottom bar in the last, clear of the text lines.
  auto piece = [&](int code, auto draw) {
    Image g(10, 16, 0);
    draw(g);
    int x = 10 * ((code - 32) % 32), y = 16 * ((code - 32) / 32);
    Blit(sheet, x, y, g, 0, 0, 10, 16, false);
  };
  auto top = [](Image& g, int y) {
    Bar(g, 0, y, 10, 6, col::kWood, 8, true);
    HLine(g, 0, 9, y + 6, col::kInkDark);
  };
  auto side = [](Image& g, int x) {
    Bar(g, x, 0, 6, 16, col::kWood, 8, false);
    VLine(g, x + 6, 0, 15, col::kInkDark);
    if (x > 0) VLine(g, x - 1, 0, 15, col::kInkDark);
  };
  auto stud = [](Image& g, int x, int y) {
    FillRect(g, x, y, 6, 6, Shade(col::kGold, 4));
    HLine(g, x, x + 5, y, Shade(col::kGold, 6, 7));
    VLine(g, x, y, y + 5, Shade(col::kGold, 6, 7));
    HLine(g, x + 1, x + 5, y + 5, Shade(col::kGold, 2));
    VLine(g, x + 5, y + 1, y + 5, Shade(col::kGold, 2));
  };
  piece(147, [&](Image& g) { top(g, 0); });
  piece(152, [&](Image& g) { top(g, 9); });
  piece(149, [&](Image& g) { side(g, 0); });
  piece(150, [&](Image& g) { side(g, 4); });
  piece(146, [&](Image& g) {
    side(g, 0);
    top(g, 0);
    stud(g, 0, 0);
  });
  piece(148, [&](Image& g) {
    side(g, 4);
    top(g, 0);
    stud(g, 4, 0);
  });
  piece(151, [&](Image& g) {
    side(g, 0);
    top(g, 9);
    stud(g, 0, 9);
  });
  piece(153, [&](Image& g) {
    side(g, 4);
    top(g, 9);
    stud(g, 4, 9);
  });
}

}  // namespace mkdata
