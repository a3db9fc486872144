// The battle's sprite sheet: terrain tiles by cell code, the two tanks and their turret in 16
// headings, the firing and radar steps, shells, explosions and the cursor frame. Light falls
// from the top left; every object has a one-pixel dark outline.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/mkdata/art.h"
#include "tools/mkdata/palette.h"

namespace mkdata {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- ground ----

enum Ground { kGrassGround, kSandGround, kGravelGround, kWaterGround, kMudGround };

uint8_t GroundRamp(Ground g) {
  switch (g) {
    case kGrassGround:
      return col::kGrass;
    case kSandGround:
      return col::kSand;
    case kGravelGround:
      return col::kGravel;
    case kWaterGround:
      return col::kWater;
    case kMudGround:
      return col::kMud;
  }
  return col::kGrass;
}

// Ground as ramp levels, so objects can darken it for their shadows.
struct LevelTile {
  int level[20][20];
};

LevelTile GroundLevels(Ground g) {
  LevelTile t{};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      uint32_t h = Hash(x, y, static_cast<int>(g) + 11) % 100;
      int lv = 3;
      switch (g) {
        case kGrassGround:
          // Short blades: a light tip with a darker root under it.
          if (h < 9)
            lv = 5;
          else if (h < 14)
            lv = 4;
          else if (h < 24)
            lv = 2;
          if (Hash(x, (y + 19) % 20, 11) % 100 < 9) lv = std::min(lv, 2);
          break;
        case kSandGround: {
          int wave = static_cast<int>(std::lround(1.6 * std::sin(2 * kPi * x / 20.0)));
          int r = ((y + wave) % 10 + 10) % 10;
          lv = r == 0 ? 5 : r == 1 ? 3 : 4;
          if (h < 6)
            lv = 6;
          else if (h < 10)
            lv = 3;
          break;
        }
        case kGravelGround:
          lv = h < 30 ? 1 : 2;
          break;
        case kWaterGround: {
          int wave = static_cast<int>(std::lround(1.2 * std::sin(2 * kPi * (x + 3) / 10.0)));
          int r = ((y + wave) % 5 + 5) % 5;
          lv = r == 0 ? 2 : 3;
          break;
        }
        case kMudGround:
          lv = h < 15 ? 2 : h < 25 ? 4 : 3;
          break;
      }
      t.level[y][x] = lv;
    }
  if (g == kGravelGround) {
    // Pebbles, each lit from the top left; placed by hash, wrapping at the tile edge.
    for (int i = 0; i < 22; ++i) {
      int px = Hash(i, 1, 77) % 20, py = Hash(i, 2, 77) % 20;
      int w = 2 + Hash(i, 3, 77) % 2, hgt = 2;
      int base = 3 + Hash(i, 4, 77) % 3;
      for (int dy = 0; dy < hgt; ++dy)
        for (int dx = 0; dx < w; ++dx) {
          int lv = base;
          if (dx == 0 && dy == 0)
            lv = base + 2;
          else if (dy == hgt - 1 && dx == w - 1)
            lv = base - 1;
          t.level[(py + dy) % 20][(px + dx) % 20] = lv;
        }
      t.level[(py + hgt) % 20][(px + 1) % 20] = 0;  // its shadow
    }
  }
  if (g == kWaterGround) {
    // Glints on the wave crests.
    for (int i = 0; i < 7; ++i) {
      int px = Hash(i, 5, 91) % 20, py = Hash(i, 6, 91) % 20;
      int len = 2 + Hash(i, 7, 91) % 3;
      for (int dx = 0; dx < len; ++dx)
        t.level[py][(px + dx) % 20] = dx == 0 || dx == len - 1 ? 5 : 6;
      for (int dx = 0; dx < len; ++dx) t.level[(py + 1) % 20][(px + dx) % 20] = 1;
    }
  }
  return t;
}

void PutGround(Image& tile, const LevelTile& t, Ground g) {
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) tile.Set(x, y, Shade(GroundRamp(g), t.level[y][x]));
}

// Darkens the ground under an object's mask shifted by (dx, dy): its shadow.
void CastShadow(Image& tile, const Image& mask, int dx, int dy, Ground g) {
  uint8_t ramp = GroundRamp(g);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      if (!mask.Get(x - dx, y - dy) || mask.Get(x, y)) continue;
      uint8_t v = tile.Get(x, y);
      if (v >= ramp && v < ramp + 8) tile.Set(x, y, Shade(ramp, v - ramp - 2));
    }
}

// ---- shaded shapes ----

// A lumpy boulder: an ellipsoid lit from the top left, quantised to a few flat facets.
void DrawRock(Image& tile, Ground g, double cx, double cy, double rx, double ry, int salt) {
  Image mask(20, 20, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      double a = std::atan2(v, u);
      double lump = 1.0 + 0.12 * std::sin(3 * a + salt) + 0.08 * std::sin(5 * a + 2 * salt);
      if (u * u + v * v <= lump * lump) mask.Set(x, y, 1);
    }
  CastShadow(tile, mask, 2, 2, g);
  const double lx = -0.55, ly = -0.6, lz = 0.58;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      if (!mask.Get(x, y)) continue;
      double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      // Facets: the normal is taken at a coarse grid so each facet is one flat shade.
      double fu = std::round(u * 2.5) / 2.5, fv = std::round(v * 2.5) / 2.5;
      double nz = std::sqrt(std::max(0.05, 1 - fu * fu - fv * fv));
      double len = std::sqrt(fu * fu + fv * fv + nz * nz);
      double lit = (fu * lx + fv * ly + nz * lz) / len;
      int level = 3 + static_cast<int>(std::lround(lit * 8)) - 4;
      tile.Set(x, y, Shade(col::kGrey, 4 + level, 16));
    }
  // A crack and the outline.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (mask.Get(x, y) && (!mask.Get(x + 1, y) || !mask.Get(x, y + 1) || !mask.Get(x - 1, y) ||
                             !mask.Get(x, y - 1)))
        tile.Set(x, y, Shade(col::kGrey, 1, 16));
  int kx = static_cast<int>(cx) + 1, ky = static_cast<int>(cy) - 1;
  tile.Set(kx, ky, Shade(col::kGrey, 3, 16));
  tile.Set(kx + 1, ky + 1, Shade(col::kGrey, 3, 16));
  tile.Set(kx + 1, ky + 2, Shade(col::kGrey, 3, 16));
}

// An oil drum from above: rim, lid with its two rings and bung, a shine at the top left.
void DrawBarrel(Image& tile, Ground g, double cx, double cy) {
  Image mask(20, 20, 0);
  FillCircle(mask, cx, cy, 6.6, 1);
  CastShadow(tile, mask, 2, 2, g);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      if (!mask.Get(x, y)) continue;
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy, r = std::sqrt(dx * dx + dy * dy);
      double side = (-dx - dy) / (r + 0.001);  // facing the light
      int lv;
      if (r > 5.6)
        lv = side > 0.3 ? 5 : side > -0.4 ? 3 : 1;  // rim
      else if (r > 4.6)
        lv = side > 0 ? 2 : 1;  // groove
      else if (r > 2.2 && r < 3.0)
        lv = side > 0 ? 6 : 3;  // inner ring
      else
        lv = 4 + (side > 0.5 && r > 1.5 ? 1 : 0);  // lid
      tile.Set(x, y, Shade(col::kRust, lv));
    }
  Outline(mask, 2);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (mask.Get(x, y) == 2) tile.Set(x, y, Shade(col::kRust, 0));
  tile.Set(static_cast<int>(cx) + 2, static_cast<int>(cy) + 1, Shade(col::kSteel, 0));
  tile.Set(static_cast<int>(cx) + 3, static_cast<int>(cy) + 1, Shade(col::kSteel, 1));
  tile.Set(static_cast<int>(cx) - 3, static_cast<int>(cy) - 4, Shade(col::kRust, 7));
  tile.Set(static_cast<int>(cx) - 4, static_cast<int>(cy) - 3, Shade(col::kRust, 7));
}

// A tree crown of leaf clusters, each lit from the top left, over its shadow.
void DrawTree(Image& tile, Ground g, double cx, double cy) {
  struct Blob {
    double x, y, r;
  };
  const Blob blobs[] = {
      {-3.2, -2.0, 4.3}, {2.8, -2.6, 4.1}, {-2.6, 3.0, 4.0}, {3.0, 2.6, 4.2}, {0.0, 0.0, 4.6}};
  Image mask(20, 20, 0);
  for (const Blob& b : blobs) FillCircle(mask, cx + b.x, cy + b.y, b.r, 1);
  CastShadow(tile, mask, 3, 3, g);
  CastShadow(tile, mask, 2, 2, g);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      if (!mask.Get(x, y)) continue;
      // The topmost cluster under this pixel decides its shade (later blobs lie on top).
      int level = 2;
      for (const Blob& b : blobs) {
        double dx = x + 0.5 - cx - b.x, dy = y + 0.5 - cy - b.y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d > b.r) continue;
        double lit = (-dx - dy) / (b.r * 1.41);
        level = d > b.r - 1.0 && lit < 0 ? 1 : 3 + static_cast<int>(std::lround(lit * 3));
      }
      if (Hash(x, y, 5) % 9 == 0) level += 1;  // leaf glints
      tile.Set(x, y, Shade(col::kLeaf, level));
    }
  Image edge = mask;
  Outline(edge, 2);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (edge.Get(x, y) == 2) tile.Set(x, y, Shade(col::kLeaf, 0));
}

// A fallen branch: a crooked stick with twigs and a few leaves.
void DrawBranch(Image& tile, double cx, double cy, bool floating) {
  Image m(20, 20, 0);
  auto stick = [&](double x0, double y0, double x1, double y1, uint8_t c) {
    int n = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * 2) + 1;
    for (int i = 0; i <= n; ++i) {
      double t = static_cast<double>(i) / n;
      m.Set(static_cast<int>(x0 + (x1 - x0) * t), static_cast<int>(y0 + (y1 - y0) * t), c);
    }
  };
  stick(cx - 7, cy + 4, cx + 6, cy - 4, 3);
  stick(cx - 7, cy + 5, cx + 6, cy - 3, 2);
  stick(cx - 1, cy, cx - 2, cy - 6, 3);
  stick(cx + 2, cy - 2, cx + 6, cy + 3, 3);
  stick(cx - 4, cy + 3, cx - 6, cy - 1, 3);
  const double leaves[][2] = {{-2, -6}, {-3, -5}, {6, 3}, {5, 4}, {-6, -1}, {6, -4}, {-7, 4}};
  for (const auto& l : leaves) {
    m.Set(static_cast<int>(cx + l[0]), static_cast<int>(cy + l[1]), 5);
    m.Set(static_cast<int>(cx + l[0]) + 1, static_cast<int>(cy + l[1]), 4);
  }
  Image shadowMask(20, 20, 0);
  for (int i = 0; i < 400; ++i)
    if (m.px[i]) shadowMask.px[i] = 1;
  (void)floating;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      uint8_t v = m.Get(x, y);
      if (!v) continue;
      if (v == 5 || v == 4)
        tile.Set(x, y, Shade(col::kLeaf, v == 5 ? 5 : 3));
      else
        tile.Set(x, y, Shade(col::kWood, v == 3 ? 5 : 2));
    }
  Image edge = shadowMask;
  Outline(edge, 2);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (edge.Get(x, y) == 2 && (x + y) % 1 == 0) {
        // Outline only below and right of the stick, where its shadow falls.
        if (shadowMask.Get(x - 1, y) || shadowMask.Get(x, y - 1) || shadowMask.Get(x - 1, y - 1))
          tile.Set(x, y, Shade(col::kWood, 0));
      }
}

void Ripples(Image& tile, double cx, double cy, double r) {
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double dx = (x + 0.5 - cx) / 1.0, dy = (y + 0.5 - cy) / 0.8;
      double d = std::sqrt(dx * dx + dy * dy);
      uint8_t v = tile.Get(x, y);
      if (v < col::kWater || v >= col::kWater + 8) continue;
      if (std::abs(d - r) < 0.55)
        tile.Set(x, y, Shade(col::kWater, (x + y) % 3 ? 5 : 6));
      else if (std::abs(d - r - 2.5) < 0.5 && (x * 7 + y) % 3)
        tile.Set(x, y, Shade(col::kWater, 4));
    }
}

void DrawMine(Image& tile, Ground g) {
  uint8_t ramp = GroundRamp(g);
  // The churned soil around the buried mine.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double dx = x + 0.5 - 10, dy = y + 0.5 - 10, d = std::sqrt(dx * dx + dy * dy);
      if (d < 6.5 && d > 4.6) tile.Set(x, y, Shade(ramp, (Hash(x, y, 3) % 2) ? 1 : 2));
    }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double dx = x + 0.5 - 10, dy = y + 0.5 - 10, d = std::sqrt(dx * dx + dy * dy);
      if (d >= 4.6) continue;
      double lit = (-dx - dy) / (d + 0.01);
      int lv = d > 3.6 ? (lit > 0.2 ? 4 : 1) : (d < 1.6 ? 5 : 3);
      tile.Set(x, y, Shade(col::kSteel, lv));
    }
  // Pressure studs and the red marker.
  const int studs[][2] = {{10, 7}, {13, 10}, {10, 13}, {7, 10}};
  for (const auto& s : studs) tile.Set(s[0], s[1], Shade(col::kSteel, 6));
  tile.Set(10, 10, Shade(col::kRed, 6));
  tile.Set(9, 10, Shade(col::kRed, 4));
}

void DrawBlock(Image& tile, Ground g) {
  Image mask(20, 20, 0);
  // Two crossed stakes, then coils of wire along them.
  auto thick = [&](int x0, int y0, int x1, int y1, uint8_t c) {
    Line(mask, x0, y0, x1, y1, c);
    Line(mask, x0 + 1, y0, x1 + 1, y1, c);
  };
  thick(3, 3, 15, 16, 1);
  thick(15, 3, 3, 16, 1);
  CastShadow(tile, mask, 2, 2, g);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (mask.Get(x, y)) tile.Set(x, y, Shade(col::kWood, (x + y) % 4 == 0 ? 3 : 5));
  Image wire(20, 20, 0);
  for (int i = 0; i < 7; ++i) {
    double cx = 3.5 + i * 2.2, cy = 9.5;
    for (int a = 0; a < 16; ++a) {
      double t = a * 2 * kPi / 16;
      int x = static_cast<int>(std::lround(cx + 2.2 * std::cos(t)));
      int y = static_cast<int>(std::lround(cy + 3.4 * std::sin(t)));
      wire.Set(x, y, std::sin(t) < 0 ? 2 : 1);
    }
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      uint8_t v = wire.Get(x, y);
      if (v) tile.Set(x, y, Shade(col::kGrey, v == 2 ? 13 : 8, 16));
    }
  // Barbs.
  const int barbs[][2] = {{4, 6}, {9, 13}, {13, 6}, {16, 12}, {6, 12}};
  for (const auto& b : barbs) tile.Set(b[0], b[1], Shade(col::kGrey, 15, 16));
}

// Scorched earth, the picture of code 8.
void DrawCrater(Image& tile) {
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double dx = x + 0.5 - 10, dy = (y + 0.5 - 10) * 1.1, d = std::sqrt(dx * dx + dy * dy);
      double wob = 0.8 * std::sin(std::atan2(dy, dx) * 5);
      if (d < 8.5 + wob) tile.Set(x, y, Shade(col::kMud, Hash(x, y, 9) % 4 == 0 ? 1 : 2));
      if (d < 6 + wob * 0.5) tile.Set(x, y, Shade(col::kMud, d < 4 ? 1 : 0));
      if (d >= 6 + wob * 0.5 && d < 7.2 && dx + dy > 0) tile.Set(x, y, Shade(col::kMud, 4));
      if (d < 4 && Hash(x, y, 4) % 7 == 0) tile.Set(x, y, Shade(col::kSmoke, 1));
    }
}

}  // namespace

Image DrawTerrainTile(int code) {
  Image tile(20, 20, 0);
  auto ground = [&](Ground g) { PutGround(tile, GroundLevels(g), g); };
  Ground g = kGrassGround;
  if (code >= 15 && code <= 18) g = kSandGround;
  if (code >= 19 && code <= 22) g = kGravelGround;
  if (code >= 23 && code <= 26) g = kWaterGround;
  switch (code) {
    case 5:
      g = kWaterGround;
      break;
    case 6:
    case 28:
    case 31:
      g = kGravelGround;
      break;
    case 7:
    case 29:
    case 32:
      g = kSandGround;
      break;
    case 9:
      g = kMudGround;
      break;
    default:
      break;
  }
  ground(g);
  int kind = -1;  // 0 rock, 1 barrel, 2 tree, 3 branch
  if (code >= 1 && code <= 4) kind = code - 1;
  if (code >= 11 && code <= 26) kind = (code - 11) % 4;
  bool wet = g == kWaterGround;
  switch (kind) {
    case 0:
      if (wet) Ripples(tile, 10, 10.5, 7.2);
      DrawRock(tile, g, 9.6, 9.6, 7.2, 6.2, code);
      break;
    case 1:
      if (wet) Ripples(tile, 10, 10, 7.4);
      DrawBarrel(tile, g, 9.5, 9.5);
      break;
    case 2:
      if (wet) Ripples(tile, 10, 10.5, 8.2);
      DrawTree(tile, g, 9.5, 9.5);
      break;
    case 3:
      if (wet) Ripples(tile, 10, 10, 5.0);
      DrawBranch(tile, 10, 10, wet);
      break;
    default:
      break;
  }
  if (code >= 27 && code <= 29) DrawMine(tile, g);
  if (code >= 30 && code <= 32) DrawBlock(tile, g);
  if (code == 8) DrawCrater(tile);
  return tile;
}

namespace {

// ---- tanks ----

enum Material {
  kNone,
  kTrack,
  kTrackEdge,
  kHull,
  kDeck,
  kGlacis,
  kGrille,
  kTurret,
  kHatch,
  kBarrel,
  kMuzzle
};

struct Sample {
  Material m;
  double height;
};

using Model = std::function<Sample(double u, double v)>;

Sample HullModel(double u, double v) {
  double au = std::abs(u);
  if (au > 7.0 || std::abs(v) > 7.8) return {kNone, 0};
  if (au > 4.5) {
    // Tracks with rounded ends.
    if (std::abs(v) > 6.9 && au > 6.2) return {kNone, 0};
    return {au > 6.4 ? kTrackEdge : kTrack, 1.0};
  }
  if (v > 7.2 || v < -7.3) return {kNone, 0};
  if (v > 4.6) return {kGlacis, 1.7};
  if (v < -4.4) return {std::fmod(std::abs(v), 1.0) < 0.5 && au < 3.0 ? kGrille : kDeck, 1.9};
  return {kHull, 2.2};
}

Sample TurretModel(double u, double v, double recoil) {
  double du = u, dv = v + 1.0;
  if (du * du + dv * dv * 0.75 < 3.3 * 3.3) {
    if ((du - 1.2) * (du - 1.2) + (dv + 1.0) * (dv + 1.0) < 1.0) return {kHatch, 3.6};
    return {kTurret, 3.4};
  }
  double tip = 9.4 - recoil;
  if (std::abs(u) < 1.3 && v >= tip - 1.5 && v < tip) return {kMuzzle, 3.2};
  if (std::abs(u) < 0.95 && v > 2.0 && v < tip) return {kBarrel, 3.2};
  return {kNone, 0};
}

struct Rendered {
  Material m[20][20];
  double h[20][20];
  double v[20][20];  // model v, for the tread pattern
};

Rendered Render(double headingDeg, const Model& model) {
  Rendered r{};
  double th = headingDeg * kPi / 180;
  double fx = std::sin(th), fy = -std::cos(th);  // forward on screen
  double rx = std::cos(th), ry = std::sin(th);   // right on screen
  for (int py = 0; py < 20; ++py)
    for (int px = 0; px < 20; ++px) {
      int votes[16] = {0};
      double hs[16] = {0}, vs[16] = {0};
      for (int sy = 0; sy < 3; ++sy)
        for (int sx = 0; sx < 3; ++sx) {
          double dx = px + (sx + 0.5) / 3 - 10, dy = py + (sy + 0.5) / 3 - 10;
          double u = dx * rx + dy * ry, v = dx * fx + dy * fy;
          Sample s = model(u, v);
          votes[s.m]++;
          hs[s.m] += s.height;
          vs[s.m] += v;
        }
      int best = 0;
      for (int i = 1; i < 16; ++i)
        if (votes[i] > votes[best] || (best == 0 && votes[i] >= 5)) best = i;
      if (votes[0] >= 5) best = 0;
      r.m[py][px] = static_cast<Material>(best);
      r.h[py][px] = best ? hs[best] / votes[best] : 0;
      r.v[py][px] = best ? vs[best] / votes[best] : 0;
    }
  return r;
}

uint8_t MaterialColour(Material m, uint8_t livery, int light, double v) {
  switch (m) {
    case kTrack: {
      int tread = static_cast<int>(std::floor((v + 20) / 1.4)) % 2;
      return Shade(col::kSteel, 1 + 3 * tread + light / 2);
    }
    case kTrackEdge:
      return Shade(col::kSteel, 1 + light);
    case kHull:
      return Shade(livery, 5 + light);
    case kDeck:
      return Shade(livery, 4 + light);
    case kGlacis:
      return Shade(livery, 6 + light);
    case kGrille:
      return Shade(col::kSteel, 2 + light);
    case kTurret:
      return Shade(livery, 5 + light);
    case kHatch:
      return Shade(livery, 3 + light);
    case kBarrel:
      return Shade(col::kSteel, 4 + light);
    case kMuzzle:
      return Shade(col::kSteel, 3 + light);
    default:
      return 0;
  }
}

void Paint(Image& sheet, int ox, int oy, const Rendered& r, uint8_t livery) {
  Image cell(20, 20, 0);
  auto H = [&](int x, int y) { return (x < 0 || y < 0 || x > 19 || y > 19) ? 0.0 : r.h[y][x]; };
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      Material m = r.m[y][x];
      if (m == kNone) continue;
      double here = r.h[y][x];
      int light = 0;
      if (here - H(x - 1, y - 1) > 0.4 || here - H(x - 1, y) > 0.4 || here - H(x, y - 1) > 0.4)
        light = 2;
      else if (here - H(x + 1, y + 1) > 0.4 || here - H(x + 1, y) > 0.4 || here - H(x, y + 1) > 0.4)
        light = -2;
      cell.Set(x, y, MaterialColour(m, livery, light, r.v[y][x]));
    }
  Outline(cell, Shade(col::kSteel, 0));
  Blit(sheet, ox, oy, cell, 0, 0, 20, 20, true);
}

// Heading in degrees of rotation step j of direction d: the step pictures lead back toward
// the direction a right turn comes from.
double StepHeading(int d, int j) { return 90.0 * d - 22.5 * j; }

// Both tanks share the turret, so it is gunmetal grey, part of neither livery.
constexpr uint8_t kTurretRamp = col::kGrey + 5;

const int kHull1[4][2] = {{2, 7}, {1, 3}, {1, 7}, {2, 3}};
const int kHull2[4][2] = {{4, 7}, {3, 3}, {3, 7}, {4, 3}};
const int kTurretCell[4][2] = {{6, 7}, {5, 3}, {5, 7}, {6, 3}};

void Glow(Image& sheet, int ox, int oy, double cx, double cy, double r) {
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d > r) continue;
      double t = d / r;
      int lv = t < 0.35 ? 7 : t < 0.6 ? 6 : t < 0.85 ? 5 : 3;
      sheet.Set(ox + x, oy + y, Shade(col::kFire, lv));
    }
}

// Explosions: a fireball of overlapping blobs that grows, darkens into smoke and thins out.
void DrawExplosion(Image& sheet, int ox, int oy, int frame) {
  struct Blob {
    double x, y, r;
  };
  Image cell(20, 20, 0);
  double grow = std::min(1.0, 0.35 + 0.16 * frame);
  double heat = std::max(0.0, 1.0 - frame * 0.13);  // 1 white hot .. 0 cold smoke
  int count = 7;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double field = 0;
      double core = 0;
      for (int i = 0; i < count; ++i) {
        double a = i * 2 * kPi / count + frame * 0.3;
        double dist = i == 0 ? 0 : (2.0 + 3.5 * grow) * (0.8 + 0.4 * (Hash(i, 0, 5) % 100) / 100.0);
        double bx = 10 + (i == 0 ? 0 : std::cos(a) * dist);
        double by = 10 + (i == 0 ? 0 : std::sin(a) * dist) - frame * 0.25;
        double br = (i == 0 ? 4.5 : 3.0) * grow * (frame > 6 ? 1.0 - (frame - 6) * 0.12 : 1.0);
        double dx = x + 0.5 - bx, dy = y + 0.5 - by;
        double f = br * br / (dx * dx + dy * dy + 0.5);
        field += f;
        if (i == 0) core = f;
      }
      if (field < 1.0) continue;
      // Later frames break up into wisps.
      if (frame >= 6 && Hash(x, y, frame) % 10 < static_cast<uint32_t>(frame - 5)) continue;
      double t = std::min(1.0, (field - 1.0) / 3.0 + core * 0.1);
      uint8_t c;
      if (heat > 0.55) {
        int lv = static_cast<int>(std::lround(3 + t * 4 * heat + (heat - 0.55) * 4));
        c = Shade(col::kFire, lv);
      } else if (heat > 0.2) {
        c = t > 0.6 ? Shade(col::kFire, 2 + static_cast<int>(t * 3))
                    : Shade(col::kSmoke, 2 + static_cast<int>(t * 2));
      } else {
        c = Shade(col::kSmoke, 1 + static_cast<int>(t * 3) + (frame >= 8 ? 2 : 0));
      }
      cell.Set(x, y, c);
    }
  if (frame <= 2) {
    // The first flash: rays.
    for (int i = 0; i < 8; ++i) {
      double a = i * kPi / 4 + 0.2;
      for (double d = 3; d < 5.5 + frame * 2.5; d += 0.5)
        cell.Set(static_cast<int>(10 + std::cos(a) * d), static_cast<int>(10 + std::sin(a) * d),
                 Shade(col::kFire, d < 5 ? 7 : 5));
    }
  }
  if (frame >= 3 && frame <= 6) {
    // Flying sparks.
    for (int i = 0; i < 6; ++i) {
      double a = i * 1.1 + frame;
      double d = 6 + frame * 0.6;
      cell.Set(static_cast<int>(10 + std::cos(a) * d), static_cast<int>(10 + std::sin(a) * d),
               Shade(col::kFire, 6));
    }
  }
  Blit(sheet, ox, oy, cell, 0, 0, 20, 20, true);
}

// The last wisp of smoke, which also serves as the folded radar mast over a turret.
void DrawWisp(Image& sheet, int ox, int oy) {
  const int dots[][3] = {{9, 8, 5},  {10, 8, 6},  {8, 9, 4}, {11, 9, 5}, {8, 10, 3}, {11, 10, 4},
                         {9, 11, 3}, {10, 11, 2}, {9, 9, 7}, {6, 6, 4},  {13, 7, 3}, {12, 13, 3}};
  for (const auto& d : dots) sheet.Set(ox + d[0], oy + d[1], Shade(col::kSmoke, d[2]));
}

void DrawRadar(Image& sheet, int ox, int oy, int step) {
  double a = step * 36.0 * kPi / 180;
  double cx = 10, cy = 9.4;
  // The beam: a fan of dots out to the field's edge, brightest at the leading edge.
  for (int k = 0; k < 3; ++k) {
    double aa = a - k * 0.22;
    for (double d = 4.5; d < 9.8; d += 1.0) {
      int x = static_cast<int>(std::lround(cx + std::sin(aa) * d - 0.5));
      int y = static_cast<int>(std::lround(cy - std::cos(aa) * d - 0.5));
      if (k == 0 || (static_cast<int>(d) + k) % 2 == 0)
        sheet.Set(ox + x, oy + y, k == 0 ? col::kInkGreen : Shade(col::kGrass, 6 - k));
    }
  }
  // The dish: a short bar across the beam, on a mast at the turret's middle.
  for (double t = -2.5; t <= 2.5; t += 0.5) {
    double bx = cx + std::sin(a) * 1.6 + std::cos(a) * t;
    double by = cy - std::cos(a) * 1.6 + std::sin(a) * t;
    sheet.Set(ox + static_cast<int>(std::lround(bx - 0.5)),
              oy + static_cast<int>(std::lround(by - 0.5)),
              std::abs(t) < 1 ? col::kInkWhite : col::kInkLight);
  }
  sheet.Set(ox + 9, oy + 9, Shade(col::kSteel, 1));
}

}  // namespace

Image DrawBattleSprites() {
  Image sheet(320, 200, 0);
  auto at = [](int c, int r) { return std::pair<int, int>(20 * c, 20 * r); };
  auto putTile = [&](int c, int r, int code) {
    Image t = DrawTerrainTile(code);
    Blit(sheet, 20 * c, 20 * r, t, 0, 0, 20, 20, false);
  };
  // Terrain by cell code (the cell-code table of the field file).
  for (int code = 0; code <= 9; ++code) putTile(0, code, code);
  const int obstacles[][3] = {{11, 2, 8},  {12, 3, 8},  {13, 4, 8},  {14, 5, 8},  {15, 2, 9},
                              {16, 3, 9},  {17, 4, 9},  {18, 5, 9},  {19, 12, 0}, {20, 12, 1},
                              {21, 12, 2}, {22, 12, 3}, {23, 12, 4}, {24, 12, 5}, {25, 12, 6},
                              {26, 12, 7}, {27, 14, 0}, {28, 14, 1}, {29, 14, 2}, {30, 14, 3},
                              {31, 14, 4}, {32, 14, 5}};
  for (const auto& o : obstacles) putTile(o[1], o[2], o[0]);

  // Hulls and turrets in 16 headings.
  for (int d = 0; d < 4; ++d)
    for (int j = 0; j < 4; ++j) {
      double hd = StepHeading(d, j);
      Rendered hull = Render(hd, HullModel);
      Paint(sheet, 20 * kHull1[d][0], 20 * (kHull1[d][1] - j), hull, col::kBlue);
      Paint(sheet, 20 * kHull2[d][0], 20 * (kHull2[d][1] - j), hull, col::kRed);
      Rendered turret = Render(hd, [](double u, double v) { return TurretModel(u, v, 0); });
      Paint(sheet, 20 * kTurretCell[d][0], 20 * (kTurretCell[d][1] - j), turret, kTurretRamp);
    }
  // Firing: recoil and back, with the muzzle flash and a puff of smoke.
  static const double kRecoil[10] = {2.5, 3.0, 2.5, 2.0, 1.5, 1.0, 0.6, 0.3, 0.1, 0.0};
  for (int d = 0; d < 4; ++d)
    for (int k = 0; k < 10; ++k) {
      double rec = kRecoil[k];
      Rendered turret =
          Render(90.0 * d, [rec](double u, double v) { return TurretModel(u, v, rec); });
      auto [ox, oy] = at(7 + d, k);
      Paint(sheet, ox, oy, turret, kTurretRamp);
      double fx = std::sin(d * kPi / 2), fy = -std::cos(d * kPi / 2);
      if (k < 3) {
        double dist = 8.2 - rec + (k == 0 ? 0.5 : 1.0);
        Glow(sheet, ox, oy, 10 + fx * dist, 10 + fy * dist, k == 0 ? 2.6 : k == 1 ? 2.1 : 1.4);
      } else if (k < 7) {
        double dist = 8.5 + (k - 3) * 0.3;
        int lv = 6 - (k - 3);
        for (int i = 0; i < 3; ++i) {
          double sx = 10 + fx * dist + (i - 1) * fy * 1.4, sy = 10 + fy * dist + (i - 1) * fx * 1.4;
          sheet.Set(ox + static_cast<int>(sx), oy + static_cast<int>(sy), Shade(col::kSmoke, lv));
        }
      }
    }
  // Radar sweep and the idle mast (shared with the last explosion picture).
  for (int k = 0; k < 10; ++k) DrawRadar(sheet, 20 * 15, 20 * k, k);
  DrawWisp(sheet, 20 * 6, 20 * 9);
  for (int v = 0; v < 10; ++v) DrawExplosion(sheet, 20 * 11, 20 * v, v);

  // Camouflage: a branch laid over the tank (also the picture of code 33).
  {
    Image cam(20, 20, 0);
    const int leaves[][2] = {{5, 5},  {6, 4},   {7, 6},  {12, 4},  {13, 5},
                             {14, 7}, {4, 12},  {5, 13}, {14, 13}, {13, 14},
                             {9, 15}, {10, 14}, {8, 3},  {15, 10}, {3, 9}};
    for (int i = 0; i < 15; ++i) {
      int x = 3 + i, y = 16 - i;
      cam.Set(x, y, Shade(col::kWood, 4));
      if (i % 2 == 0) cam.Set(x, y + 1, Shade(col::kWood, 2));
    }
    Line(cam, 6, 6, 9, 11, Shade(col::kWood, 4));
    Line(cam, 11, 11, 14, 14, Shade(col::kWood, 4));
    for (const auto& l : leaves) {
      cam.Set(l[0], l[1], Shade(col::kLeaf, 5));
      cam.Set(l[0] + 1, l[1], Shade(col::kLeaf, 3));
      cam.Set(l[0], l[1] + 1, Shade(col::kLeaf, 2));
    }
    Blit(sheet, 20, 160, cam, 0, 0, 20, 20, true);
  }
  // The FILO shell: a glowing slug.
  {
    auto [ox, oy] = at(6, 8);
    FillCircle(sheet, ox + 10, oy + 10, 2.2, Shade(col::kFire, 4));
    FillCircle(sheet, ox + 9.6, oy + 9.6, 1.2, Shade(col::kFire, 7));
    Image tmp(20, 20, 0);
    Blit(tmp, 0, 0, sheet, ox, oy, 20, 20, false);
    Outline(tmp, Shade(col::kSteel, 0));
    Blit(sheet, ox, oy, tmp, 0, 0, 20, 20, true);
  }
  // The FIRE shell rising: the higher it flies, the bigger it looks and the farther its
  // shadow falls.
  for (int h = 0; h <= 8; ++h) {
    auto [ox, oy] = at(13, h);
    Image cell(20, 20, 0);
    double r = 1.6 + h * 0.3;
    double bx = 10 - h * 0.35, by = 10 - h * 0.35;
    double sx = 10 + h * 0.45, sy = 10 + h * 0.45;
    if (h > 0)
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
          double dx = x + 0.5 - sx, dy = y + 0.5 - sy;
          if (dx * dx + dy * dy <= r * r * 0.8 && (x + y) % 2 == 0)
            cell.Set(x, y, Shade(col::kGrey, 1, 16));
        }
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        double dx = x + 0.5 - bx, dy = y + 0.5 - by, d = std::sqrt(dx * dx + dy * dy);
        if (d > r) continue;
        double lit = (-dx - dy) / (r * 1.41);
        int lv = d < r * 0.45 ? 7 : lit > 0.1 ? 6 : lit > -0.4 ? 5 : 3;
        cell.Set(x, y, Shade(col::kFire, lv));
      }
    Image ball = cell;
    Blit(sheet, ox, oy, ball, 0, 0, 20, 20, true);
    // Dark rim around the ball only, not its shadow.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        double dx = x + 0.5 - bx, dy = y + 0.5 - by, d = std::sqrt(dx * dx + dy * dy);
        if (d > r && d <= r + 1.0) sheet.Set(ox + x, oy + y, Shade(col::kFire, 0));
      }
  }
  // The cursor frame: bright corner brackets.
  {
    auto [ox, oy] = at(1, 9);
    Image cur(20, 20, 0);
    for (int i = 0; i < 6; ++i)
      for (int t = 0; t < 2; ++t) {
        cur.Set(1 + i, 1 + t, col::kInkYellow);
        cur.Set(1 + t, 1 + i, col::kInkYellow);
        cur.Set(18 - i, 1 + t, col::kInkYellow);
        cur.Set(18 - t, 1 + i, col::kInkYellow);
        cur.Set(1 + i, 18 - t, col::kInkYellow);
        cur.Set(1 + t, 18 - i, col::kInkYellow);
        cur.Set(18 - i, 18 - t, col::kInkYellow);
        cur.Set(18 - t, 18 - i, col::kInkYellow);
      }
    Outline(cur, col::kInkShadow);
    Blit(sheet, ox, oy, cur, 0, 0, 20, 20, true);
  }
  return sheet;
}

}  // namespace mkdata
