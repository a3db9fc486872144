// The full-screen pictures: title, main menu and its hit map, the four banners, the tank's
// technical data, the program editor's two backgrounds, the two text pages and the credits.
// Each is composed for the text the game writes on it: those areas stay calm.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/mkdata/art.h"
#include "tools/mkdata/palette.h"
#include "tools/mkdata/scene.h"

namespace mkdata {
namespace {

// A tank sprite of the battle sheet, for icons and scenes seen from above.
void TopTank(Image& im, const Image& sprites, int x, int y, int hullCol, int hullRow, int turCol,
             int turRow) {
  Blit(im, x, y, sprites, 20 * hullCol, 20 * hullRow, 20, 20, true);
  Blit(im, x, y, sprites, 20 * turCol, 20 * turRow, 20, 20, true);
}

const Image& Sprites() {
  static const Image s = DrawBattleSprites();
  return s;
}

void Stars(Image& im, int y0, int y1, int salt) {
  for (int i = 0; i < 70; ++i) {
    int x = Hash(i, 1, salt) % 320, y = y0 + Hash(i, 2, salt) % (y1 - y0);
    im.Set(x, y, Shade(col::kGrey, 9 + Hash(i, 3, salt) % 6, 16));
  }
}

// Sky of dusk from night blue at the top to orange at the horizon.
void DuskSky(Image& im, int y0, int y1) { DitherGradient(im, 0, y0, 320, y1 - y0, col::kSky, 16); }

void Flash(Image& im, double cx, double cy, double r) {
  for (int i = 0; i < 12; ++i) {
    double a = i * 3.14159 / 6;
    double len = r * (i % 2 ? 1.0 : 1.6);
    for (double d = 0; d < len; d += 0.5)
      im.Set(static_cast<int>(cx + std::cos(a) * d), static_cast<int>(cy + std::sin(a) * d),
             Shade(col::kFire, d < len * 0.5 ? 7 : 5));
  }
  FillCircle(im, cx, cy, r * 0.6, Shade(col::kFire, 6));
  FillCircle(im, cx, cy, r * 0.35, Shade(col::kFire, 7));
}

const ShapeSet* gText = nullptr;
const ShapeSet* gNarrow = nullptr;

void Text(Image& im, int x, int y, const std::string& s, uint8_t ink,
          uint8_t shadow = col::kInkShadow) {
  DrawLabel(im, *gText, x, y, s, ink, shadow, 1);
}
void TextC(Image& im, int cx, int y, const std::string& s, uint8_t ink,
           uint8_t shadow = col::kInkShadow) {
  Text(im, cx - LabelWidth(*gText, s, 1) / 2, y, s, ink, shadow);
}
void Small(Image& im, int x, int y, const std::string& s, uint8_t ink, uint8_t shadow = 0) {
  DrawLabel(im, *gNarrow, x, y, s, ink, shadow, 1);
}

// A label beside a menu key: the bold text letters stretched to ten rows like the menu font
// (the rows under the bars doubled, so the bars stay thin), set by their inked width, so the
// labels stand up beside the big key numbers and still fit their boxes.
void MenuLabel(Image& im, int x, int y, const std::string& s) {
  static const int kSourceRow[10] = {0, 1, 1, 2, 3, 4, 4, 5, 5, 6};
  int cx = x;
  for (const std::string& l : Labels(s)) {
    auto it = gText->find(l);
    if (l == " " || it == gText->end()) {
      cx += 4;
      continue;
    }
    const Shape& g = it->second;
    int left = g.w, right = 0;
    for (int r = 3; r < 10; ++r)
      for (int k = 0; k < g.w; ++k)
        if (g.On(k, r)) {
          left = std::min(left, k);
          right = std::max(right, k + 1);
        }
    if (right <= left) continue;
    auto on = [&](int k, int r) { return r >= 0 && r < 10 && g.On(k + left, 3 + kSourceRow[r]); };
    for (int r = 0; r < 11; ++r)
      for (int k = 0; k <= right - left; ++k) {
        if (on(k, r))
          im.Set(cx + k, y + r, r < 5 ? col::kInkWhite : col::kInkLight);
        else if (on(k - 1, r - 1))
          im.Set(cx + k, y + r, col::kInkShadow);
      }
    cx += right - left + 1;
  }
}

// A flag waving on its pole: columns ride a sine wave and are lit where the cloth turns
// toward the light. `lower` 0 gives a one-colour flag.
void Flag(Image& im, int poleX, int bottom, int top, int w, int h, uint8_t upper, uint8_t lower) {
  for (int y = top - 1; y <= bottom; ++y) {
    im.Set(poleX, y, Shade(col::kWood, 5));
    im.Set(poleX + 1, y, Shade(col::kWood, 2));
  }
  FillCircle(im, poleX + 1, top - 2, 1.6, Shade(col::kGold, 6));
  for (int i = 0; i < w; ++i) {
    double phase = i * 0.45;
    int dy = static_cast<int>(std::lround(1.6 * std::sin(phase) * i / w * 1.5));
    double slope = std::cos(phase);
    for (int j = 0; j < h; ++j) {
      uint8_t base = lower && j >= h / 2 ? lower : upper;
      int lv = slope > 0.4 ? 1 : slope < -0.4 ? -1 : 0;
      uint8_t c = static_cast<uint8_t>(base + lv);
      im.Set(poleX + 2 + i, top + j + dy, c);
    }
    im.Set(poleX + 2 + i, top + h + dy, Shade(col::kSteel, 0));
  }
}

// Low storm clouds: lumpy bands lit from above.
void Clouds(Image& im, int y, int salt) {
  for (int i = 0; i < 9; ++i) {
    double cx = 20 + (Hash(i, 1, salt) % 280), cy = y + (Hash(i, 2, salt) % 10);
    double rx = 14 + Hash(i, 3, salt) % 16, ry = 4 + Hash(i, 4, salt) % 3;
    for (int yy = static_cast<int>(cy - ry); yy <= cy + ry; ++yy)
      for (int xx = static_cast<int>(cx - rx); xx <= cx + rx; ++xx) {
        double u = (xx + 0.5 - cx) / rx, v = (yy + 0.5 - cy) / ry;
        if (u * u + v * v > 1) continue;
        im.Set(xx, yy, Shade(col::kSmoke, v < -0.4 ? 4 : v < 0.3 ? 3 : 2));
      }
  }
}

void Landscape(Image& im, int horizon) {
  DuskSky(im, 0, horizon);
  Hills(im, horizon - 12, 10, horizon + 4, Shade(col::kHill, 2), 1);
  Hills(im, horizon - 4, 6, horizon + 8, Shade(col::kHill, 0), 4);
  Field(im, 0, horizon + 4, 320, 200 - horizon - 4);
}

}  // namespace

Image DrawTitle(const FontShapes& f) {
  gText = &f.text;
  gNarrow = &f.narrow;
  Image im(320, 200, 0);
  Landscape(im, 120);
  Stars(im, 0, 60, 7);
  // Two tanks in the evening field, well apart, the near one firing: the flash sits on its
  // own muzzle brake, a clear stretch of field short of the far tank's gun.
  DrawTankSide(im, 58, 180, 6, col::kBlue, false);
  DrawTankSide(im, 268, 168, 4, col::kRed, true);
  Flash(im, 58 + 53 * 1.5 + 5, 180 - 26.25 * 1.5, 7);
  // The name, big, and the line under it.
  const std::string name = "KORVANTA";
  int scale = 5;
  int w = BigWordWidth(f.narrow, name, scale);
  BigWord(im, f.narrow, 160 - w / 2, 14, name, scale);
  TextC(im, 160, 80, "POJEDYNKI PROGRAMOWANYCH CZOŁGÓW", col::kInkWhite);
  return im;
}

// Item rectangles of the main menu, items 1..10.
struct MenuItem {
  int x, y, w, h;
};
static MenuItem ItemBox(int item) {
  int col = (item - 1) / 5, row = (item - 1) % 5;
  return {8 + col * 154, 44 + row * 31, 150, 28};
}

// "F1".."F10", built by appending (GCC 12 warns falsely on "F" + std::string).
static std::string KeyName(int item) {
  std::string key(1, 'F');
  key.append(std::to_string(item));
  return key;
}

static void DrawIcon(Image& im, int item, int x, int y) {
  const Image& s = Sprites();
  Plate(im, x, y, 34, 24, false, Shade(col::kNavy, 1));
  int cx = x + 17, cy = y + 12;
  switch (item) {
    case 1: {  // a listing with a pencil
      FillRect(im, x + 6, y + 4, 18, 17, Shade(col::kPaper, 6));
      for (int i = 0; i < 5; ++i)
        HLine(im, x + 8, x + 12 + (i * 5) % 10, y + 7 + 3 * i, col::kInkDark);
      Line(im, x + 22, y + 19, x + 30, y + 5, Shade(col::kGold, 5));
      Line(im, x + 23, y + 19, x + 31, y + 5, Shade(col::kGold, 3));
      im.Set(x + 22, y + 20, col::kInkDark);
      break;
    }
    case 2:
      TopTank(im, s, cx - 10, cy - 10, 1, 3, 5, 3);
      Small(im, x + 3, y + 2, "1", col::kInkYellow, col::kInkShadow);
      break;
    case 3:
      TopTank(im, s, cx - 10, cy - 10, 4, 3, 6, 3);
      Small(im, x + 3, y + 2, "2", col::kInkYellow, col::kInkShadow);
      break;
    case 4:  // a patch of field
      Blit(im, x + 3, y + 2, s, 0, 0, 10, 10, false);
      Blit(im, x + 13, y + 2, s, 40, 160, 10, 10, false);
      Blit(im, x + 3, y + 12, s, 0, 100, 10, 10, false);
      Blit(im, x + 13, y + 12, s, 85, 165, 10, 10, false);
      Blit(im, x + 23, y + 2, s, 0, 140, 8, 20, false);
      FrameRect(im, x + 3, y + 2, 28, 20, col::kInkYellow);
      break;
    case 5: {  // a map with a flag
      FillRect(im, x + 5, y + 4, 24, 16, Shade(col::kSand, 5));
      Line(im, x + 7, y + 17, x + 15, y + 9, col::kInkRed);
      Line(im, x + 15, y + 9, x + 22, y + 13, col::kInkRed);
      VLine(im, x + 24, y + 3, y + 13, col::kInkDark);
      FillRect(im, x + 25, y + 3, 5, 4, col::kInkRed);
      break;
    }
    case 6:  // duel: two tanks face to face and a blast between
      TopTank(im, s, x - 2, cy - 10, 1, 3, 5, 3);
      TopTank(im, s, x + 16, cy - 10, 4, 3, 6, 3);
      Flash(im, cx, cy, 4);
      break;
    case 7:  // sliders
      for (int i = 0; i < 3; ++i) {
        HLine(im, x + 6, x + 28, y + 6 + 6 * i, col::kInkLight);
        int k = x + 9 + (i * 7 + 5) % 17;
        FillRect(im, k, y + 4 + 6 * i, 4, 5, col::kInkYellow);
        FrameRect(im, k, y + 4 + 6 * i, 4, 5, col::kListEdge);
      }
      break;
    case 8: {  // a scroll with a pencil
      FillRect(im, x + 6, y + 5, 16, 15, Shade(col::kSand, 6));
      FillRect(im, x + 5, y + 3, 18, 3, Shade(col::kSand, 3));
      FillRect(im, x + 5, y + 19, 18, 3, Shade(col::kSand, 3));
      for (int i = 0; i < 3; ++i) HLine(im, x + 8, x + 19, y + 9 + 3 * i, col::kInkDark);
      Line(im, x + 22, y + 20, x + 30, y + 6, Shade(col::kGold, 5));
      Line(im, x + 23, y + 20, x + 31, y + 6, Shade(col::kGold, 3));
      break;
    }
    case 9:  // blueprint
      FillRect(im, x + 3, y + 3, 28, 18, Shade(col::kBlue, 3));
      for (int i = 0; i < 28; i += 4) VLine(im, x + 3 + i, y + 3, y + 20, Shade(col::kBlue, 4));
      DrawTankSide(im, x + 15, y + 18, 1, col::kBlue, false);
      break;
    case 10: {  // an open door and an arrow
      FillRect(im, x + 8, y + 3, 12, 18, Shade(col::kNavy, 0));
      FillPolygon(
          im, {{x + 8.0, y + 3.0}, {x + 14.0, y + 6.0}, {x + 14.0, y + 23.0}, {x + 8.0, y + 21.0}},
          Shade(col::kWood, 4));
      FillRect(im, x + 20, y + 11, 7, 3, col::kInkYellow);
      for (int r = 0; r < 4; ++r) VLine(im, x + 27 + r, y + 9 + r, y + 15 - r, col::kInkYellow);
      break;
    }
  }
}

Image DrawMenu(const FontShapes& f) {
  gText = &f.text;
  gNarrow = &f.narrow;
  Image im(320, 200, 0);
  // Night-blue steel background with a faint grid.
  Gradient(im, 0, 0, 320, 200, col::kNavy, 4);
  for (int y = 0; y < 200; y += 8) HLine(im, 0, 319, y, Shade(col::kNavy, 2));
  for (int x = 0; x < 320; x += 8) VLine(im, x, 0, 199, Shade(col::kNavy, 2));
  // Title plate with the game's name and the label line.
  Plate(im, 4, 4, 312, 36, true, col::kPanel + 3);
  BigWord(im, f.narrow, 10, 8, "KORVANTA", 2, 0);
  Plate(im, 116, 11, 188, 22, false, Shade(col::kNavy, 0));
  FillRect(im, 118, 13, 184, 18, Shade(col::kNavy, 0));
  // Short names beside the keys, so the choices read even before the pointer moves; each
  // starts three pixels clear of the last inked column of its key.
  static const char* const kNames[10] = {"PROGRAM",    "CZOŁG 1",   "CZOŁG 2",    "POLE WALKI",
                                         "SCENARIUSZ", "POJEDYNEK", "USTAWIENIA", "EDYT. SCEN.",
                                         "O CZOŁGU",   "KONIEC"};
  for (int item = 1; item <= 10; ++item) {
    MenuItem b = ItemBox(item);
    Plate(im, b.x, b.y, b.w, b.h, true, col::kPanel + 3);
    DrawIcon(im, item, b.x + 3, b.y + 2);
    const Image before = im;
    BigWord(im, f.narrow, b.x + 39, b.y + 3, KeyName(item), 2, 0);
    int keyEnd = b.x + 40;
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x + 40; x < b.x + b.w; ++x)
        if (im.Get(x, y) != before.Get(x, y)) keyEnd = std::max(keyEnd, x);
    MenuLabel(im, keyEnd + 4, b.y + 12, kNames[item - 1]);
  }
  return im;
}

Image DrawMenuMap() {
  Image map(320, 200, 0);
  for (int item = 1; item <= 10; ++item) {
    MenuItem b = ItemBox(item);
    // The menu reads 8 as item 10 and 10 as item 8, so those two are stored swapped.
    int value = item == 8 ? 10 : item == 10 ? 8 : item;
    FillRect(map, b.x, b.y, b.w, b.h, static_cast<uint8_t>(value));
  }
  return map;
}

namespace {

// A column of smoke rising from (x, bottom) to `top`, drifting right as it climbs and
// thinning out in dither at its top. A column drawn before the banner's band goes on behind
// it: the plume in the sky is the one rising from the wreck below.
void SmokeColumn(Image& im, double x, int bottom, int top, int salt, double r0 = 3.5) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = bottom; y >= top; --y) {
    double t = static_cast<double>(bottom - y) / std::max(1, bottom - top);  // 0 low, 1 high
    double cx = x + t * t * 22 + 2.2 * std::sin(y * 0.21 + salt);
    double r = r0 + t * 8 + 1.4 * std::sin(y * 0.37 + salt * 2);
    for (int xx = static_cast<int>(cx - r) - 1; xx <= cx + r + 1; ++xx) {
      double u = (xx + 0.5 - cx) / r;
      if (std::abs(u) > 1) continue;
      double density = 1.6 * (1 - t * 0.55) * (1 - u * u * 0.7);
      if (density * 16 < kBayer[y % 4][xx % 4 < 0 ? 0 : xx % 4]) continue;
      int lv = 1 + (u < -0.2 ? 2 : u < 0.3 ? 1 : 0) + static_cast<int>(t * 2.5);
      im.Set(xx, y, Shade(col::kSmoke, std::min(lv, 6)));
    }
  }
}

// A burnt-out wreck, charred past any livery, so the victory picture fits either winner.
void Wreck(Image& im, int x, int y) {
  DrawTankSide(im, x, y, 3, col::kSmoke, true);
  // Its gun knocked down and a glow of embers in the hull.
  for (int i = 0; i < 9; ++i) im.Set(x - 10 - i, y - 17 + i / 3, Shade(col::kSmoke, 1));
  const int embers[][2] = {{-4, -10}, {3, -9}, {7, -11}, {-1, -8}};
  for (const auto& e : embers) im.Set(x + e[0], y + e[1], Shade(col::kFire, 4));
}

}  // namespace

Image DrawBanner(int kind, const FontShapes& f) {
  gText = &f.text;
  gNarrow = &f.narrow;
  Image im(320, 200, 0);
  // Upper scene: sky with a motif per kind; lower scene: the field, the tanks standing clear
  // below the gold line.
  Landscape(im, 48);
  if (kind == 2) {
    // Victory: the sun setting behind the mountains, its rays and its disc only on the sky,
    // so the ridges stand in front of them.
    auto sky = [&](int x, int y) {
      const uint8_t v = im.Get(x, y);
      return y >= 0 && v >= col::kSky && v < col::kSky + 16;
    };
    Image sun(320, 200, 0);
    for (int i = 0; i < 18; ++i) {
      double a = 3.14159 * (i + 0.5) / 18;
      for (double d = 8; d < 200; d += 0.5)
        if (i % 2 == 0)
          sun.Set(static_cast<int>(160 + std::cos(a) * d), static_cast<int>(50 - std::sin(a) * d),
                  Shade(col::kSky, 14, 16));
    }
    FillCircle(sun, 160, 50, 10, Shade(col::kFire, 6));
    for (int y = 0; y < 52; ++y)
      for (int x = 0; x < 320; ++x)
        if (sun.Get(x, y) && sky(x, y)) im.Set(x, y, sun.Get(x, y));
  }
  if (kind == 4) Clouds(im, 24, 5);
  if (kind == 1) {
    // Face to face, a spark between the muzzles.
    DrawTankSide(im, 80, 178, 3, col::kBlue, false);
    DrawTankSide(im, 240, 178, 3, col::kRed, true);
    Flash(im, 160, 160, 5);
  } else if (kind == 2) {
    // Whoever won: the flag planted on a rise, the loser a charred wreck that still smokes.
    FillEllipse(im, 150, 181, 30, 7, Shade(col::kGrass, 5));
    FillEllipse(im, 150, 182, 28, 6, Shade(col::kGrass, 4));
    Flag(im, 148, 176, 152, 24, 13, Shade(col::kGrey, 14, 16), Shade(col::kRed, 5));
    Wreck(im, 250, 179);
    SmokeColumn(im, 246, 170, 4, 3, 4.5);
  } else if (kind == 3) {
    // Both still standing, both hit: a column of smoke rises from each, on past the text.
    DrawTankSide(im, 84, 178, 3, col::kBlue, false);
    DrawTankSide(im, 236, 178, 3, col::kRed, true);
    SmokeColumn(im, 80, 170, 2, 1, 4.5);
    SmokeColumn(im, 232, 170, 2, 2, 4.5);
  } else {
    // Broken off: the guns lowered, a white flag between them.
    DrawTankSide(im, 96, 179, 3, col::kBlue, false);
    DrawTankSide(im, 224, 179, 3, col::kRed, true);
    Flag(im, 158, 177, 154, 16, 10, Shade(col::kGrey, 14, 16), 0);
  }
  // The calm centre band for the three lines of the big font, in a colour of its own for
  // each kind: night blue before the fight, deep red for a win, smoke for a draw, slate for
  // a fight broken off.
  static const uint8_t kBand[5] = {0, col::kNavy, col::kRed, col::kSmoke, col::kHill};
  const uint8_t band = kBand[std::clamp(kind, 1, 4)];
  // Its face is a woven cloth in the band's four darkest shades: a weft of fine rows, a
  // slow cloudiness through it, lighter toward the top.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 54; y < 146; ++y)
    for (int x = 0; x < 320; ++x) {
      const double cloud = std::sin(x * 0.045 + std::sin(y * 0.11) * 1.7) *
                               std::sin(y * 0.07 + std::sin(x * 0.023 + kind) * 2.1) * 0.5 +
                           0.5;
      const double weave = ((x / 2 + y) % 4 == 0) ? -0.6 : (y % 3 == 0 ? -0.35 : 0.0);
      const double level = 2.3 - (y - 54) / 92.0 * 1.6 + (cloud - 0.5) * 1.1 + weave;
      const int lv = static_cast<int>(level + kBayer[y % 4][x % 4] / 16.0);
      im.Set(x, y, static_cast<uint8_t>(band + std::clamp(lv, 0, 3)));
    }
  HLine(im, 0, 319, 53, Shade(col::kGold, 6));
  HLine(im, 0, 319, 52, Shade(col::kGold, 3));
  HLine(im, 0, 319, 146, Shade(col::kGold, 3));
  HLine(im, 0, 319, 147, Shade(col::kGold, 6));
  return im;
}

Image DrawTankData(const FontShapes& f) {
  gText = &f.text;
  gNarrow = &f.narrow;
  Image im(320, 200, 0);
  // Blueprint paper with its grid.
  FillRect(im, 0, 0, 320, 200, Shade(col::kBlue, 2));
  for (int y = 0; y < 200; y += 10) HLine(im, 0, 319, y, Shade(col::kBlue, 3));
  for (int x = 0; x < 320; x += 10) VLine(im, x, 0, 199, Shade(col::kBlue, 3));
  FrameRect(im, 3, 3, 314, 194, Shade(col::kBlue, 6));
  FrameRect(im, 5, 5, 310, 190, Shade(col::kBlue, 5));
  TextC(im, 160, 10, "DANE TECHNICZNE CZOŁGU", col::kInkWhite, Shade(col::kBlue, 0));
  HLine(im, 40, 280, 27, Shade(col::kBlue, 6));
  // The drawing, with leader lines to its parts.
  int tx = 150, ty = 108;
  DrawTankSide(im, tx, ty, 6, col::kBlue, false);
  auto lead = [&](int x0, int y0, int x1, int y1, const std::string& label, bool right) {
    Line(im, x0, y0, x1, y1, col::kInkWhite);
    FillRect(im, x0 - 1, y0 - 1, 3, 3, col::kInkYellow);
    HLine(im, x1, right ? x1 + 6 : x1 - 6, y1, col::kInkWhite);
    int w = LabelWidth(f.narrow, label, 1);
    Small(im, right ? x1 + 8 : x1 - 8 - w, y1 - 5, label, col::kInkYellow, Shade(col::kBlue, 0));
  };
  lead(tx + 60, ty - 40, 234, 44, "LUFA 120 MM", true);
  lead(tx - 16, ty - 58, 62, 40, "RADAR", false);
  lead(tx, ty - 44, 92, 58, "WIEŻA", false);
  lead(tx + 30, ty - 24, 240, 100, "KADŁUB", true);
  lead(tx - 30, ty - 8, 86, 122, "GĄSIENICE", false);
  // Size line under the drawing.
  HLine(im, tx - 48, tx + 80, ty + 8, Shade(col::kBlue, 6));
  VLine(im, tx - 48, ty + 5, ty + 11, Shade(col::kBlue, 6));
  VLine(im, tx + 80, ty + 5, ty + 11, Shade(col::kBlue, 6));
  Small(im, tx + 4, ty + 11, "9,6 M", col::kInkWhite);
  // The data table.
  // Under the size line with room for the comma's tail, clear of the frame below.
  Plate(im, 14, 131, 292, 62, false, Shade(col::kBlue, 1));
  static const char* const kRows[][2] = {
      {"MASA BOJOWA", "42 T"},          {"PRĘDKOŚĆ", "1 POLE NA TURĘ"},
      {"POCISKI FILO", "BEZ LIMITU"},   {"POCISKI FIRE", "WEDŁUG ATOMÓW"},
      {"ZASIĘG STRZAŁU", "1 DO 9 PÓL"}, {"RADAR", "7 X 7 PÓL"},
  };
  for (int i = 0; i < 6; ++i) {
    // Two pixels of leading between a label and its value, three between the rows.
    int x = i % 2 ? 164 : 22, y = 133 + (i / 2) * 19;
    Small(im, x, y, kRows[i][0], col::kInkLight);
    Small(im, x + 10, y + 9, kRows[i][1], col::kInkYellow);
  }
  return im;
}

Image DrawEditorPicture(bool listVariant) {
  Image im(320, 200, 0);
  // The text area is sunk into the frame like the interface's lists, and its blue is the
  // colour of a marked list row: the chooser box marks its entry by letting this picture
  // show, so the box reads like the panels' lists. Faint dotted lines under each text row,
  // the line numbers on the list face.
  Bevel(im, 6, 6, 308, 178, false, col::kMark);
  for (int r = 1; r <= 17; ++r)
    for (int x = 50; x < 310; x += 2) im.Set(x, 10 * r + 9, col::kMarkLine);
  FillRect(im, 10, 10, 30, 170, col::kListBg);
  VLine(im, 40, 10, 179, col::kListEdge);
  // Tab stops as faint marks under the first row.
  for (int c : {1, 11, 17, 26}) VLine(im, 40 + 10 * c, 10, 12, col::kMarkLine);
  // The status line below the frame: a dark steel strip with a lit top edge.
  FillRect(im, 0, 190, 320, 10, col::kPanel + 1);
  HLine(im, 0, 319, 190, col::kPanel + 3);
  if (listVariant) {
    // The chooser box: a sunken list on the panels' face, inside the frame's strip.
    Bevel(im, 106, 26, 108, 138, false, col::kListBg);
    FillRect(im, 90, 30, 20, 20, col::kListBg);
    FillRect(im, 90, 140, 20, 20, col::kListBg);
  }
  return im;
}

Image DrawPagePicture(int variant) {
  Image im(320, 200, 0);
  // Old parchment: a calm middle tone with broad, soft mottling; edges worn darker along a
  // frayed line, with a few nicks; two stains, a cup ring and a water mark, in the margins
  // and corners. Text goes from x 20 to 299 and stays on the calm middle.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  auto soft = [&](double x, double y, int salt) {
    // Smooth value noise on a 40-pixel lattice.
    double fx = x / 40, fy = y / 40;
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    double tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto n = [&](int a, int b) { return (Hash(a, b, salt) % 1000) / 1000.0; };
    return (n(ix, iy) * (1 - tx) + n(ix + 1, iy) * tx) * (1 - ty) +
           (n(ix, iy + 1) * (1 - tx) + n(ix + 1, iy + 1) * tx) * ty;
  };
  const int salt = 60 + variant;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Mottling: lighter patches dithered into the middle tone, never more than one step.
      double m = soft(x, y, salt);
      int lv = 6 + ((m - 0.7) * 30 > kBayer[y % 4][x % 4] ? 1 : 0);
      // Worn edge: the distance to the sheet's edge, frayed by finer noise.
      double edge = std::min({x - 10.0, 309.0 - x, y - 16.0, 183.0 - y});
      double fray = edge + (Hash(x / 2, y / 2, salt + 5) % 100) / 100.0 * 3 +
                    soft(x * 3, y * 3, salt + 9) * 4;
      if (fray < 2.5)
        lv = 4;
      else if (fray < 5.5)
        lv = 5;
      else if (fray < 7.5 && (x + y) % 2 == 0)
        lv = 5;
      im.Set(x, y, Shade(col::kPaper, lv));
    }
  // Nicks in the worn edge.
  for (int i = 0; i < 9; ++i) {
    int side = Hash(i, 1, salt) % 4, at = Hash(i, 2, salt) % 260 + 30;
    int len = 2 + Hash(i, 3, salt) % 3;
    for (int k = 0; k < len; ++k) {
      int x = side == 0 ? 10 + k : side == 1 ? 309 - k : at;
      int y = side == 2 ? 16 + k : side == 3 ? 183 - k : at * 160 / 290 + 20;
      if (side >= 2) x = at;
      im.Set(x, y, Shade(col::kPaper, 3));
      im.Set(x + (side >= 2 ? 1 : 0), y + (side < 2 ? 1 : 0), Shade(col::kPaper, 4));
    }
  }
  // Stains: a tide line one step darker with a faint dithered inside.
  auto stain = [&](double cx, double cy, double rx, double ry, bool ring) {
    for (int y = static_cast<int>(cy - ry) - 2; y <= cy + ry + 2; ++y)
      for (int x = static_cast<int>(cx - rx) - 2; x <= cx + rx + 2; ++x) {
        if (!im.Inside(x, y)) continue;
        double a = std::atan2(y - cy, x - cx);
        double wob = 1 + 0.08 * std::sin(a * 3 + cx) + 0.05 * std::sin(a * 7 + cy);
        double d = std::hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry) / wob;
        uint8_t c = im.Get(x, y);
        if (c < Shade(col::kPaper, 5)) continue;
        if (std::abs(d - 1) < 0.06 || (ring && std::abs(d - 0.93) < 0.03 && (x + y) % 2 == 0))
          im.Set(x, y, Shade(col::kPaper, 5));
        else if (!ring && d < 1 && (x + 2 * y) % 5 == 0)
          im.Set(x, y, Shade(col::kPaper, 5));
      }
  };
  if (variant == 1) {
    stain(282, 38, 15, 14, true);
    stain(40, 170, 26, 10, false);
  } else {
    stain(36, 40, 14, 13, true);
    stain(270, 176, 30, 9, false);
  }
  // A faint watermark in the lower right: a tank (page 1) or a compass (page 2).
  Image mark(320, 200, 0);
  if (variant == 1) {
    DrawTankSide(mark, 250, 178, 3, col::kPaper, false);
  } else {
    for (int i = 0; i < 8; ++i) {
      double a = i * 3.14159 / 4;
      double len = i % 2 ? 14 : 26;
      FillPolygon(mark,
                  {{250.0, 150.0},
                   {250 + std::cos(a + 0.2) * 5, 150 + std::sin(a + 0.2) * 5},
                   {250 + std::cos(a) * len, 150 + std::sin(a) * len},
                   {250 + std::cos(a - 0.2) * 5, 150 + std::sin(a - 0.2) * 5}},
                  1);
    }
    // A double ring round the rose.
    for (int y = 110; y < 190; ++y)
      for (int x = 210; x < 290; ++x) {
        double r = std::hypot(x + 0.5 - 250.5, y + 0.5 - 150.5);
        if (std::abs(r - 30) < 0.6 || std::abs(r - 27) < 0.5) mark.Set(x, y, 1);
      }
  }
  // Pressed into the paper: a dotted face, a dark edge below and right, a light one above
  // and left.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      if (mark.Get(x, y)) {
        if ((x + y) % 2 == 0) im.Set(x, y, Shade(col::kPaper, 5));
        if (!mark.Get(x + 1, y + 1)) im.Set(x, y, Shade(col::kPaper, 5));
      } else if (mark.Get(x + 1, y + 1)) {
        im.Set(x, y, Shade(col::kPaper, 7));
      }
    }
  return im;
}

Image DrawCreditsPicture() {
  // Only colours 0..159 in the scene: they fade in while the text (160 and up) scrolls.
  Image im(320, 200, 0);
  DuskSky(im, 0, 140);
  Stars(im, 0, 70, 3);
  // A crescent moon: the disc less a second, offset one.
  for (int y = 20; y < 48; ++y)
    for (int x = 248; x < 276; ++x) {
      double ax = x + 0.5 - 262, ay = y + 0.5 - 34, bx = x + 0.5 - 268, by = y + 0.5 - 30;
      if (ax * ax + ay * ay <= 13 * 13 && bx * bx + by * by > 11 * 11)
        im.Set(x, y, Shade(col::kPaper, ax + ay < -6 ? 7 : 6));
    }
  Hills(im, 132, 12, 150, Shade(col::kHill, 2), 2);
  Hills(im, 142, 6, 156, Shade(col::kHill, 0), 6);
  Field(im, 0, 150, 320, 50);
  // The tanks face each other across the window, their muzzles well short of its frame.
  DrawTankSide(im, 18, 186, 2, col::kBlue, false);
  DrawTankSide(im, 302, 186, 2, col::kRed, true);
  // The window the text scrolls through: dark glass in a riveted steel frame, the text rows
  // inside it calm; a faint sheen runs across the glass from the top left.
  const int gx0 = 56, gy0 = 82, gx1 = 263, gy1 = 181;
  for (int y = gy0 - 4; y <= gy1 + 4; ++y)
    for (int x = gx0 - 4; x <= gx1 + 4; ++x) {
      int d = std::min({x - (gx0 - 4), y - (gy0 - 4), gx1 + 4 - x, gy1 + 4 - y});
      if (d >= 4) continue;
      bool lit = (x - (gx0 - 4)) == d || (y - (gy0 - 4)) == d;
      int lv = d == 0 ? 0 : d == 3 ? 1 : lit ? 6 : 3;
      im.Set(x, y, Shade(col::kSteel, lv));
    }
  for (int y = gy0; y <= gy1; ++y)
    for (int x = gx0; x <= gx1; ++x) {
      // The sheen: a soft diagonal band, dithered at its edges; the inner rim in shade.
      int band = (x - gx0) + 2 * (y - gy0);
      bool sheen = band > 40 && band < 70 && ((band < 46 || band > 64) ? (x + y) % 2 == 0 : true);
      bool rim = (y - gy0) < 2 || (x - gx0) < 2;
      im.Set(x, y, rim ? Shade(col::kSteel, 0) : Shade(col::kHill, sheen ? 1 : 0));
    }
  for (int x : {gx0 + 6, gx1 - 6})
    for (int y : {gy0 - 2, gy1 + 2}) {
      im.Set(x, y, Shade(col::kSteel, 7));
      im.Set(x + 1, y + 1, Shade(col::kSteel, 1));
    }
  return im;
}

}  // namespace mkdata
