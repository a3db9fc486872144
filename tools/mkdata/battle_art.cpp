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

// Ground as ramp levels, so objects can darken it for their shadows. Each pixel names its
// ramp too: a ground carries a few grains of the grounds it meets.
struct LevelTile {
  int level[20][20];
  uint8_t ramp[20][20];
};

// Value noise that repeats every 20 pixels: smooth, so a tile's texture has no seam with
// its copies.
double TileNoise(int x, int y, int step, int seed) {
  const int n = 20 / step;
  const double fx = static_cast<double>(x) / step, fy = static_cast<double>(y) / step;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto at = [&](int a, int b) { return (Hash((a % n + n) % n, (b % n + n) % n, seed) % 1000) / 1000.0; };
  const double top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
  const double bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
  return top * (1 - ty) + bottom * ty;
}

// The first entry of the ground ramp colour v belongs to, or -1.
int GroundRampOf(uint8_t v) {
  for (uint8_t r : {col::kGrass, col::kSand, col::kGravel, col::kWater, col::kMud})
    if (v >= r && v < r + 8) return r;
  return -1;
}

// The ground tiles repeat every cell, so they hold no feature the eye could pick out and
// find again 20 pixels on: fine grains spread evenly, light and dark in balance, and no
// patch of the tile lighter or darker than the rest (a blotch a few pixels across comes
// back every cell and shows as a lattice). Where two grounds meet, the cells' straight
// edges are what the eye finds, so each ground carries, spread evenly over the whole tile, a
// few grains in the tones of the grounds it meets: bare earth in the grass, dry blades in
// the sand, sand in the gravel. Evenly, never gathered at the rim: a rim would draw the grid
// over a field of one ground. Only single grains: a tuft of several pixels in another
// ground's colour also comes back every cell and shows as a lattice.
LevelTile GroundLevels(Ground g) {
  LevelTile t{};
  const uint8_t own = GroundRamp(g);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      uint32_t h = Hash(x, y, static_cast<int>(g) + 11) % 100;
      int lv = 3;
      uint8_t ramp = own;
      // Grains of a neighbouring ground, one or two pixels each.
      const uint32_t stray = Hash(x, y, 200 + static_cast<int>(g)) % 1000;
      const bool pair = TileNoise(x, y, 2, 210 + static_cast<int>(g)) > 0.5;  // two-pixel grains
      switch (g) {
        case kGrassGround:
          // Short blades: a light tip with a darker root under it, in small tufts whose
          // density wanders so the blades never line up in rows.
          {
            const double tuft = TileNoise(x, y, 4, 31) * 0.6 + TileNoise(x, y, 2, 32) * 0.4;
            const int tip = static_cast<int>(9 + 7 * tuft);
            if (h < static_cast<uint32_t>(tip / 2))
              lv = 5;
            else if (h < static_cast<uint32_t>(tip))
              lv = 4;
            else if (h < static_cast<uint32_t>(tip + 10))
              lv = 2;
            if (Hash(x, (y + 19) % 20, 11) % 100 < static_cast<uint32_t>(tip / 2)) lv = std::min(lv, 2);
            // Bare earth between the tufts.
            if (stray < (pair ? 50u : 20u)) {
              ramp = col::kSand;
              lv = 2 + static_cast<int>(Hash(x, y, 202) % 2);
            }
          }
          break;
        case kSandGround: {
          // Wind ripples of uneven spacing and waver, broken here and there.
          const double wave = 1.4 * std::sin(2 * kPi * x / 20.0) + 0.7 * std::sin(4 * kPi * x / 20.0 + 1.3) +
                              (TileNoise(x, y, 5, 41) - 0.5) * 1.6;
          const int r = ((y + static_cast<int>(std::lround(wave))) % 20 + 20) % 20;
          const bool crest = r == 0 || r == 7 || r == 13;
          const bool lee = r == 1 || r == 8 || r == 14;
          const bool broken = TileNoise(x, y, 4, 42) < 0.3;
          lv = crest && !broken ? 5 : lee && !broken ? 3 : 4;
          if (h < 5)
            lv = 6;
          else if (h < 10)
            lv = 3;
          // Dry blades blown in from the grass.
          if (stray < (pair ? 16u : 6u)) {
            ramp = col::kGrass;
            lv = 4;
          }
          break;
        }
        case kGravelGround:
          // Packed grit: a calm middle tone with darker and lighter grains, a little thicker
          // in places.
          {
            const uint32_t grit = static_cast<uint32_t>(8 + 10 * TileNoise(x, y, 4, 51));
            lv = h < grit ? 2 : h < grit + 6 ? 4 : 3;
            // Sand blown in between the stones.
            if (stray < (pair ? 70u : 30u)) {
              ramp = col::kSand;
              lv = 2 + static_cast<int>(Hash(x, y, 222) % 2);
            }
          }
          break;
        case kWaterGround: {
          const double wave = 1.2 * std::sin(2 * kPi * (x + 3) / 10.0) + (TileNoise(x, y, 5, 61) - 0.5) * 1.4;
          int r = ((y + static_cast<int>(std::lround(wave))) % 5 + 5) % 5;
          lv = r == 0 ? 2 : 3;
          break;
        }
        case kMudGround:
          lv = h < 15 ? 2 : h < 25 ? 4 : 3;
          break;
      }
      t.level[y][x] = std::clamp(lv, 0, 7);
      t.ramp[y][x] = ramp;
    }
  if (g == kGravelGround) {
    // Small pebbles on a jittered 4 x 4 grid, so they spread evenly without lining up when
    // the tile repeats, of a few sizes; each is lit from the top left and casts a one-pixel
    // shadow.
    for (int i = 0; i < 16; ++i) {
      int px = (i % 4) * 5 + Hash(i, 1, 79) % 4;
      int py = (i / 4) * 5 + Hash(i, 2, 79) % 4;
      int w = 1 + Hash(i, 3, 79) % 2, hgt = 1 + (Hash(i, 5, 79) % 3 == 0);
      if (Hash(i, 6, 79) % 5 == 0) continue;  // gaps, so no row of them shows
      int base = 4 + Hash(i, 4, 79) % 2;
      auto at = [&](int dx, int dy) -> int& {
        t.ramp[(py + dy) % 20][(px + dx) % 20] = own;
        return t.level[(py + dy) % 20][(px + dx) % 20];
      };
      for (int dy = 0; dy <= hgt; ++dy)
        for (int dx = 0; dx <= w; ++dx)
          if ((dx == w || dy == hgt) && !(dx == 0 && dy == hgt) && !(dx == w && dy == 0))
            at(dx, dy) = 1;  // its shadow, below and to the right
      for (int dy = 0; dy < hgt; ++dy)
        for (int dx = 0; dx < w; ++dx) {
          bool lit = dx + dy == 0, dark = dx == w - 1 && dy == hgt - 1 && w + hgt > 2;
          at(dx, dy) = lit ? base + 2 : dark ? base - 1 : base;
        }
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

void PutGround(Image& tile, const LevelTile& t) {
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) tile.Set(x, y, Shade(t.ramp[y][x], t.level[y][x]));
}

// Darkens the ground under an object's mask shifted by (dx, dy): its shadow.
void CastShadow(Image& tile, const Image& mask, int dx, int dy) {
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      if (!mask.Get(x - dx, y - dy) || mask.Get(x, y)) continue;
      uint8_t v = tile.Get(x, y);
      const int first = GroundRampOf(v);
      if (first >= 0) tile.Set(x, y, static_cast<uint8_t>(std::max(first, v - 2)));
    }
}

// ---- shaded shapes ----

// A lumpy boulder: an ellipsoid lit from the top left, quantised to a few flat facets.
void DrawRock(Image& tile, double cx, double cy, double rx, double ry, int salt) {
  Image mask(20, 20, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      double a = std::atan2(v, u);
      double lump = 1.0 + 0.12 * std::sin(3 * a + salt) + 0.08 * std::sin(5 * a + 2 * salt);
      if (u * u + v * v <= lump * lump) mask.Set(x, y, 1);
    }
  CastShadow(tile, mask, 2, 2);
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
void DrawBarrel(Image& tile, double cx, double cy) {
  Image mask(20, 20, 0);
  FillCircle(mask, cx, cy, 6.6, 1);
  CastShadow(tile, mask, 2, 2);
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

// A tree crown of leaf clusters seen from above, over its shadow. Each cluster is shaded as a
// dome lit from the top left; where one cluster lies over another a dark seam parts them, and
// small leaf tufts break up the surface so the crown reads as foliage, not a ball.
void DrawTree(Image& tile, double cx, double cy) {
  struct Blob {
    double x, y, r;
  };
  // Back clusters first; the last ones lie on top.
  const Blob blobs[] = {{3.4, 3.2, 3.9},   {-3.4, 3.0, 3.8}, {3.6, -2.4, 3.8},
                        {-3.0, -2.8, 4.0}, {0.4, 1.2, 4.1},  {-0.8, -1.6, 3.3}};
  constexpr int kBlobs = sizeof(blobs) / sizeof(blobs[0]);
  Image mask(20, 20, 0);
  for (const Blob& b : blobs) FillCircle(mask, cx + b.x, cy + b.y, b.r, 1);
  CastShadow(tile, mask, 3, 3);
  CastShadow(tile, mask, 2, 2);
  const double lx = -0.55, ly = -0.62, lz = 0.56;
  int top[20][20];
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      top[y][x] = -1;
      for (int i = 0; i < kBlobs; ++i) {
        double dx = x + 0.5 - cx - blobs[i].x, dy = y + 0.5 - cy - blobs[i].y;
        if (dx * dx + dy * dy <= blobs[i].r * blobs[i].r) top[y][x] = i;
      }
    }
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      int i = top[y][x];
      if (i < 0) continue;
      const Blob& b = blobs[i];
      double u = (x + 0.5 - cx - b.x) / b.r, v = (y + 0.5 - cy - b.y) / b.r;
      double nz = std::sqrt(std::max(0.0, 1 - u * u - v * v));
      double lit = u * lx + v * ly + nz * lz;  // -0.8 .. 1
      // A little lumpiness so the light breaks into tufts of leaves.
      lit += ((Hash(x / 2, y / 2, 23 + i) % 3) - 1) * 0.12;
      int level = 1 + static_cast<int>(std::lround((lit + 0.2) * 4.2));
      // The seam where this cluster's edge lies over another one.
      for (int j = 0; j < i; ++j) {
        double dx = x + 0.5 - cx - b.x, dy = y + 0.5 - cy - b.y;
        double d = std::sqrt(dx * dx + dy * dy);
        double jx = x + 0.5 - cx - blobs[j].x, jy = y + 0.5 - cy - blobs[j].y;
        if (d > b.r - 1.0 && jx * jx + jy * jy <= blobs[j].r * blobs[j].r && dx + dy > -1)
          level = 1;
      }
      tile.Set(x, y, Shade(col::kLeaf, std::clamp(level, 1, 6)));
    }
  // Sunlit leaf tips on the top left of each cluster.
  for (int i = 0; i < kBlobs; ++i) {
    int hx = static_cast<int>(std::floor(cx + blobs[i].x - blobs[i].r * 0.42));
    int hy = static_cast<int>(std::floor(cy + blobs[i].y - blobs[i].r * 0.42));
    if (top[hy][hx] != i) continue;
    tile.Set(hx, hy, Shade(col::kLeaf, 7));
    if (top[hy][hx + 1] == i) tile.Set(hx + 1, hy, Shade(col::kLeaf, 6));
    if (top[hy + 1][hx] == i) tile.Set(hx, hy + 1, Shade(col::kLeaf, 6));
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

// An anti-tank mine half dug in: a ring of turned earth, the steel case with its rim and bolt
// ring, the raised pressure plate and the red-capped fuze in the middle.
void DrawMine(Image& tile, Ground g) {
  (void)g;
  const double cx = 10, cy = 10;
  auto dist = [&](int x, int y) { return std::hypot(x + 0.5 - cx, y + 0.5 - cy); };
  auto light = [&](int x, int y) {
    double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    return (-dx - dy) / (std::hypot(dx, dy) * 1.41 + 0.01);  // -1 .. 1, toward the light
  };
  // Turned earth: a lumpy ring, its far side catching the light, with crumbs thrown out.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double d = dist(x, y), a = std::atan2(y + 0.5 - cy, x + 0.5 - cx);
      double edge = 7.0 + 0.6 * std::sin(5 * a + 1.3) + 0.4 * std::sin(3 * a);
      if (d >= edge || d < 4.6) continue;
      int lv = d > edge - 1.0 ? 2 : light(x, y) < -0.2 ? 4 : 3;  // the hole's lit far wall
      if (Hash(x, y, 31) % 5 == 0) lv += 1;
      tile.Set(x, y, Shade(col::kMud, lv));
    }
  for (int i = 0; i < 6; ++i) {
    double a = i * 1.05 + 0.4, d = 8.0 + Hash(i, 0, 32) % 2;
    int x = static_cast<int>(std::floor(cx + std::cos(a) * d));
    int y = static_cast<int>(std::floor(cy + std::sin(a) * d));
    tile.Set(x, y, Shade(col::kMud, 4));
    tile.Set(x + 1, y + 1, Shade(col::kMud, 1));
  }
  // The case.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double d = dist(x, y), lit = light(x, y);
      if (d >= 4.7) continue;
      int lv;
      if (d > 3.8)
        lv = lit > 0.35 ? 5 : lit > -0.35 ? 3 : 2;  // rounded rim
      else if (d > 3.0)
        lv = lit > 0 ? 2 : 3;  // the groove inside the rim, its shadow on the lit side
      else if (d > 1.9)
        lv = 4;  // top of the case
      else
        lv = d > 1.2 ? (lit > 0 ? 6 : 2) : 4;  // pressure plate
      tile.Set(x, y, Shade(col::kSteel, lv));
    }
  // Bolts round the plate.
  for (int i = 0; i < 6; ++i) {
    double a = i * kPi / 3 + kPi / 6;
    int x = static_cast<int>(std::floor(cx + std::cos(a) * 2.5));
    int y = static_cast<int>(std::floor(cy + std::sin(a) * 2.5));
    tile.Set(x, y, Shade(col::kSteel, 7));
  }
  // The fuze cap.
  tile.Set(9, 9, Shade(col::kRed, 7));
  tile.Set(10, 9, Shade(col::kRed, 5));
  tile.Set(9, 10, Shade(col::kRed, 5));
  tile.Set(10, 10, Shade(col::kRed, 2));
  // Outline the case against the earth.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double d = dist(x, y);
      if (d >= 4.7 && d < 5.5) tile.Set(x, y, Shade(col::kSteel, 0));
    }
}

void DrawBlock(Image& tile) {
  Image mask(20, 20, 0);
  // Two crossed stakes, then coils of wire along them.
  auto thick = [&](int x0, int y0, int x1, int y1, uint8_t c) {
    Line(mask, x0, y0, x1, y1, c);
    Line(mask, x0 + 1, y0, x1 + 1, y1, c);
  };
  thick(3, 3, 15, 16, 1);
  thick(15, 3, 3, 16, 1);
  CastShadow(tile, mask, 2, 2);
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
  auto ground = [&](Ground g) { PutGround(tile, GroundLevels(g)); };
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
      DrawRock(tile, 9.6, 9.6, 7.2, 6.2, code);
      break;
    case 1:
      if (wet) Ripples(tile, 10, 10, 7.4);
      DrawBarrel(tile, 9.5, 9.5);
      break;
    case 2:
      if (wet) Ripples(tile, 10, 10.5, 8.2);
      DrawTree(tile, 9.5, 9.5);
      break;
    case 3:
      if (wet) Ripples(tile, 10, 10, 5.0);
      DrawBranch(tile, 10, 10, wet);
      break;
    default:
      break;
  }
  if (code >= 27 && code <= 29) DrawMine(tile, g);
  if (code >= 30 && code <= 32) DrawBlock(tile);
  if (code == 8) DrawCrater(tile);
  return tile;
}

namespace {

// ---- tanks ----

// A tank is modelled once as a height field over its own axes (u to the right, v forward, in
// pixels from the middle of the cell) and rendered at each heading: every pixel is sampled
// 4 x 4 times, takes the material most of its samples hit, and is lit from the top left by
// the slope of the height field, so the shading stays put on screen while the tank turns.
enum Material {
  kNone,
  kTrack,
  kHull,
  kDeck,
  kGrille,
  kLamp,
  kExhaust,
  kTurret,
  kHatch,
  kMantlet,
  kBarrel,
  kMuzzle,
  kCount
};

struct Sample {
  Material m = kNone;
  double h = 0;  // height above the ground
  int tone = 0;  // extra shade steps: tread links, grille slats, rivets
};

using Model = std::function<Sample(double u, double v)>;

double Clamp01(double t) { return t < 0 ? 0 : t > 1 ? 1 : t; }

// Everything a tank picture holds stays inside |u|, |v| < 7.9, so the outer ring of pixels of
// its cell is empty: a tank that moves or bumps leaves no pixel of itself on the next cell.
Sample HullModel(double u, double v) {
  double au = std::abs(u), av = std::abs(v);
  // Hull body between the tracks, the front corners cut. The front carries a glacis that
  // slopes down to the nose with two lamps on it; the rear a raised engine deck with its
  // grille, and two exhausts standing out behind.
  const double halfW = 4.5, front = 7.0, back = -6.6;
  bool inHull = au <= halfW && v <= front && v >= back && au <= halfW + 0.6 - (v - 5.6) * 1.1;
  if (inHull) {
    double side = Clamp01((halfW - au) / 0.9);  // 0 at the side edge
    double h = 1.6 + 0.9 * side;
    if (v > 2.6) h -= (v - 2.6) * 0.42;  // the glacis
    Sample s{kHull, h, 0};
    if (v > 6.2) s.tone = -1;  // the nose plate under the glacis
    if (au > 2.4 && au < 3.7 && v > 5.0 && v < 6.3) return {kLamp, h + 0.1, 0};
    if (v < -2.6) {
      // Engine deck: a step up behind the turret ring, slats across it.
      s.m = kDeck;
      s.h = h + 0.35;
      if (au < 3.1 && v > -5.9 && v < -3.2) {
        s.m = kGrille;
        s.tone = (static_cast<int>(std::floor((v + 20) * 1.0)) % 2) ? -2 : 0;
      }
    }
    return s;
  }
  if (au > 2.0 && au < 3.5 && v < back && v > -7.7) return {kExhaust, 1.3, 0};
  // Tracks, their ends rounded; the links run across in one-pixel bars, the inner edge sinks
  // into a dark gap beside the hull.
  if (au >= 4.5 && au <= 7.0 && av <= 7.6) {
    double cu = au - 5.75, cv = av - 6.5;
    if (cv > 0 && cu * cu + cv * cv > 1.25 * 1.25 && std::abs(cu) > 0.3) return {};
    if (au < 4.9) return {kTrack, 0.2, -2};
    double across = Clamp01((7.0 - au) / 0.7);  // the outer edge rolls down
    // Links 2.5 pixels apart with a one-pixel groove between them: coarse enough to stay a
    // row of bars when the tank is turned and every pixel mixes samples of both.
    bool groove = std::fmod(v + 20, 2.5) < 1.0;
    return {kTrack, groove ? 0.6 : 0.9 + 0.5 * across, groove ? -2 : 1};
  }
  return {};
}

Sample TurretModel(double u, double v, double recoil) {
  // Cast turret: a rounded dome, set a little back and narrower than the hull, so the deck
  // and the tracks show round it; the commander's cupola with its hatch on the left.
  double tu = u / 2.7, tv = (v + 0.9) / (v + 0.9 > 0 ? 2.8 : 3.1);
  double r = std::pow(std::pow(std::abs(tu), 2.4) + std::pow(std::abs(tv), 2.4), 1 / 2.4);
  double hu = u + 1.0, hv = v + 1.7, hr = std::sqrt(hu * hu + hv * hv);
  // The cupola: a dark ring round a lighter lid, its hinge a dark dot at the back.
  if (hr < 1.3) {
    if (hr > 0.8) return {kHatch, 4.6, -2};
    return {kHatch, 4.9, hv < -0.35 && std::abs(hu) < 0.35 ? -2 : 2};
  }
  if (r <= 1.0) return {kTurret, 3.0 + 1.5 * std::sqrt(1 - r * r), 0};
  // Gun: the mantlet across the turret's front, barrel and muzzle brake; the barrel slides
  // back when it fires. The brake is two pixels long, so it shows at every step of the
  // recoil and the last firing picture ends on the same barrel as the resting one.
  double tip = 7.8 - recoil;
  if (std::abs(u) < 1.6 && v >= tip - 1.8 && v < tip)
    return {kMuzzle, 3.3 + 0.6 * std::sqrt(Clamp01(1 - u * u / 2.6)), 0};
  if (std::abs(u) < 1.7 && v >= 1.4 && v < 3.1)
    return {kMantlet, 3.5 + 0.6 * std::sqrt(Clamp01(1 - u * u / 2.9)), 0};
  if (std::abs(u) < 0.8 && v >= 3.1 && v < tip)
    return {kBarrel, 3.4 + 0.7 * std::sqrt(Clamp01(1 - u * u / 0.64)), 0};
  return {};
}

struct Rendered {
  Material m[20][20];
  double h[20][20];
  int tone[20][20];
  double gx[20][20], gy[20][20];  // slope of the height field on screen
};

Rendered Render(double headingDeg, const Model& model) {
  constexpr int kS = 4;
  Rendered r{};
  double th = headingDeg * kPi / 180;
  double fx = std::sin(th), fy = -std::cos(th);  // forward on screen
  double rx = std::cos(th), ry = std::sin(th);   // right on screen
  const double e = 0.15;
  for (int py = 0; py < 20; ++py)
    for (int px = 0; px < 20; ++px) {
      int votes[kCount] = {0};
      double hs[kCount] = {0}, gxs[kCount] = {0}, gys[kCount] = {0};
      int tones[kCount][5] = {{0}};
      for (int sy = 0; sy < kS; ++sy)
        for (int sx = 0; sx < kS; ++sx) {
          double dx = px + (sx + 0.5) / kS - 10, dy = py + (sy + 0.5) / kS - 10;
          double u = dx * rx + dy * ry, v = dx * fx + dy * fy;
          Sample s = model(u, v);
          votes[s.m]++;
          if (s.m == kNone) continue;
          // Slope in the tank's axes from the same material's neighbours, then on screen.
          auto hAt = [&](double uu, double vv) {
            Sample n = model(uu, vv);
            return n.m == s.m ? n.h : s.h;
          };
          double gu = (hAt(u + e, v) - hAt(u - e, v)) / (2 * e);
          double gv = (hAt(u, v + e) - hAt(u, v - e)) / (2 * e);
          hs[s.m] += s.h;
          gxs[s.m] += gu * rx + gv * fx;
          gys[s.m] += gu * ry + gv * fy;
          tones[s.m][std::clamp(s.tone + 2, 0, 4)]++;
        }
      int best = kNone;
      if (votes[kNone] * 2 <= kS * kS) {
        // Higher parts win ties, so the barrel and the turret keep their width.
        for (int i = 1; i < kCount; ++i)
          if (best == kNone || votes[i] > votes[best] ||
              (votes[i] == votes[best] &&
               hs[i] / std::max(1, votes[i]) > hs[best] / std::max(1, votes[best])))
            if (votes[i] > 0) best = i;
      }
      r.m[py][px] = static_cast<Material>(best);
      if (best == kNone) continue;
      int n = votes[best];
      r.h[py][px] = hs[best] / n;
      r.gx[py][px] = gxs[best] / n;
      r.gy[py][px] = gys[best] / n;
      int tb = 2;
      for (int t = 0; t < 5; ++t)
        if (tones[best][t] > tones[best][tb]) tb = t;
      r.tone[py][px] = tb - 2;
    }
  return r;
}

// Base step of each material in its ramp (8-step ramps; the turret's is 16 steps).
int BaseLevel(Material m) {
  switch (m) {
    case kTrack:
      return 3;
    case kHull:
      return 4;
    case kDeck:
      return 3;
    case kGrille:
      return 3;
    case kLamp:
      return 6;
    case kExhaust:
      return 2;
    case kTurret:
      return 9;
    case kHatch:
      return 9;
    case kMantlet:
      return 5;
    case kBarrel:
      return 10;
    case kMuzzle:
      return 9;
    default:
      return 0;
  }
}

void Paint(Image& sheet, int ox, int oy, const Rendered& r, uint8_t livery, uint8_t gunRamp) {
  // Light from the top left and a little above.
  const double lx = -0.55, ly = -0.62, lz = 0.56;
  Image cell(20, 20, 0);
  auto H = [&](int x, int y) {
    return (x < 0 || y < 0 || x > 19 || y > 19 || r.m[y][x] == kNone) ? 0.0 : r.h[y][x];
  };
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      Material m = r.m[y][x];
      if (m == kNone) continue;
      double gx = r.gx[y][x], gy = r.gy[y][x];
      double len = std::sqrt(gx * gx + gy * gy + 1);
      double lit = (-gx * lx - gy * ly + lz) / len - lz;
      bool gun = m == kTurret || m == kHatch || m == kMantlet || m == kBarrel || m == kMuzzle;
      int steps = gun ? 16 : 8;
      double gain = gun ? 11.0 : 5.0;
      // Tones are steps of an 8-step ramp; the gun's 16-step ramp needs bigger ones to match.
      int level = BaseLevel(m) + static_cast<int>(std::lround(lit * gain)) +
                  r.tone[y][x] * (gun ? 3 : 1);
      // A step down into the light's direction leaves a shadow; a step up catches it.
      double here = r.h[y][x];
      double up = std::max(H(x - 1, y), H(x, y - 1));
      if (up - here > 0.6) level -= gun ? 3 : 2;
      if (here - std::max(H(x + 1, y), H(x, y + 1)) > 0.6 && up - here < 0.3) level -= gun ? 2 : 1;
      uint8_t ramp = m == kTrack || m == kExhaust ? col::kSteel : gun ? gunRamp : livery;
      if (m == kLamp) {
        // Lamps stay bright whichever way the tank faces, so its front reads at a glance.
        cell.Set(x, y, level >= 6 ? col::kInkYellow : Shade(col::kGold, 5, 7));
        continue;
      }
      cell.Set(x, y, Shade(ramp, std::clamp(level, 1, steps - 1), steps));
    }
  Outline(cell, Shade(col::kSteel, 0));
  Blit(sheet, ox, oy, cell, 0, 0, 20, 20, true);
}

// Heading in degrees of rotation step j of direction d: the step pictures lead back toward
// the direction a right turn comes from.
double StepHeading(int d, int j) { return 90.0 * d - 22.5 * j; }

// Both tanks share the turret, so it is gunmetal grey, part of neither livery.
constexpr uint8_t kTurretRamp = col::kGrey;

const int kHull1[4][2] = {{2, 7}, {1, 3}, {1, 7}, {2, 3}};
const int kHull2[4][2] = {{4, 7}, {3, 3}, {3, 7}, {4, 3}};
const int kTurretCell[4][2] = {{6, 7}, {5, 3}, {5, 7}, {6, 3}};
// Value noise in 0..1 that repeats every 20 pixels both ways: every cell of a blast shows the
// same picture, so a pattern that runs on across the cell's edges joins the neighbouring
// cells into one cloud.
double CellNoise(int x, int y, int salt, double fine = 0.35) {
  auto octave = [&](int step, int seed) {
    const int n = 20 / step;
    double fx = static_cast<double>(x) / step, fy = static_cast<double>(y) / step;
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    double tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int a, int b) {
      return (Hash((a % n + n) % n, (b % n + n) % n, seed) % 1000) / 1000.0;
    };
    double top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
    double bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
    return top * (1 - ty) + bottom * ty;
  };
  return (1 - fine) * octave(5, salt) + fine * octave(2, salt + 7);
}

// Explosions: a white flash with rays, then a fireball that runs on into the neighbouring
// cells and cools from yellow to red, so the nine cells of a blast burn as one cloud; then
// dark smoke that thins out, dithered into the ground it lies on.
void DrawExplosion(Image& sheet, int ox, int oy, int frame) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  Image cell(20, 20, 0);
  // Frames 0..9: how much of the cell the cloud covers, how hot it still is, and how far in
  // from the cell's edge the cloud thins out; the first two are the white flash, a spray of
  // sparks that thickens into the fireball. The nine cells of a blast show the same picture,
  // so everything below is a pattern that runs on across the cell's edges (CellNoise): side
  // by side the cells make one cloud, not nine blobs. Where the cloud thins it is dithered
  // into the ground; a full cloud thins toward the cell's edge in scattered holes, so the
  // square outline of the blast frays instead of showing.
  static const double kCover[10] = {0.24, 0.4, 0.56, 0.8, 0.9, 0.9, 0.82, 0.7, 0.56, 0.42};
  static const double kHeat[10] = {1.6, 1.3, 0.98, 0.86, 0.7, 0.52, 0.36, 0.18, 0.0, 0.0};
  static const double kFray[10] = {0, 0, 0.15, 0.3, 0.25, 0.25, 0.3, 0.35, 0.3, 0.1};
  const double cover = kCover[frame], heat = kHeat[frame], fray = kFray[frame];
  const int salt = 40 + frame / 2;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // A thin cloud shows only its densest spots: there the fine grain leads, so they come
      // several to a cell and no one puff marks out the 20-pixel repeat.
      const double fine = cover < 0.7 ? 0.6 : 0.35;
      const double n = CellNoise(x, y, salt, fine);
      // Broad swells of the cloud (hot cores and cooler folds), a quarter cell apart.
      const double swell = CellNoise(x + 7, y + 3, salt + 20, fine);
      // Toward the cell's edge the cloud is eaten by scattered holes, not cut by a line: inside
      // a blast they read as its texture, at its rim they fray the outline.
      const double edge = std::max(0.0, 1 - std::min({x + 0.5, 19.5 - x, y + 0.5, 19.5 - y}) / 3);
      const double speck = (Hash(x, y, salt) % 1000) / 1000.0;
      const double density =
          cover * 1.25 + (n - 0.5) * 0.9 + (swell - 0.5) * 0.3 - edge * fray * 2 * speck;
      // Ordered dither across the cloud's edge: wide for thin smoke, narrow for the fireball.
      const double band = frame >= 7 || frame <= 1 ? 0.45 : 0.18;
      if (density < 0.5 + (kBayer[y % 4][x % 4] / 15.0 - 0.5) * band) continue;
      // Light from the top left on the cloud's own relief.
      const double lit =
          (CellNoise(x - 1, y - 1, salt, fine) - CellNoise(x + 1, y + 1, salt, fine)) * 3.0;
      const double inside = std::clamp((density - 0.5) / 0.4, 0.0, 1.0);
      const double t = heat * (0.75 + 0.5 * swell + (n - 0.5) * 0.4);
      uint8_t c;
      if (t > 0.3) {
        const int lv = static_cast<int>(std::lround(1 + t * (2.6 + 3.4 * inside) + lit * 1.2));
        c = Shade(col::kFire, std::clamp(lv, 1, 7));
      } else {
        const int lv = static_cast<int>(
            std::lround(0.6 + (frame - 5) * 0.55 + lit * 1.5 + inside * 1.2 + (swell - 0.5)));
        c = Shade(col::kSmoke, std::clamp(lv, frame <= 6 ? 2 : 0, 6));  // no soot holes in fire
        // Embers glowing in the smoke while it is still hot.
        if (t > 0.1 && Hash(x, y, frame) % 9 == 0) c = Shade(col::kFire, 3);
      }
      cell.Set(x, y, c);
    }
  if (frame >= 2 && frame <= 4) {
    // Sparks and debris thrown out over the cloud.
    for (int i = 0; i < 6; ++i) {
      int x = 1 + static_cast<int>(Hash(i, frame, 3) % 18),
          y = 1 + static_cast<int>(Hash(i, frame, 4) % 18);
      cell.Set(x, y, i % 3 == 0 ? Shade(col::kFire, 2) : Shade(col::kFire, 7));
    }
  }
  Blit(sheet, ox, oy, cell, 0, 0, 20, 20, true);
}

// The last wisp of smoke, which also serves as the folded radar mast over a turret.
void DrawWisp(Image& sheet, int ox, int oy) {
  const int dots[][3] = {{9, 7, 5},  {10, 7, 6}, {8, 8, 4},   {11, 8, 5}, {9, 8, 6},
                         {10, 8, 5}, {8, 9, 3},  {11, 9, 4},  {9, 10, 3}, {10, 10, 2},
                         {6, 5, 4},  {13, 6, 3}, {12, 12, 3}, {7, 12, 2}};
  for (const auto& d : dots) sheet.Set(ox + d[0], oy + d[1], Shade(col::kSmoke, d[2]));
}

// Radar: a sweeping beam with a dithered wedge of afterglow behind it, and the dish on its mast turning
// with it. The beam is taken along its exact line and the afterglow in bands of angle, so its
// edges stay straight at every step of the sweep.
void DrawRadar(Image& sheet, int ox, int oy, int step) {
  const double a = step * 36.0 * kPi / 180;  // clockwise from north
  const double cx = 10, cy = 10;
  const double fx = std::sin(a), fy = -std::cos(a);
  // The beam, solid and outlined; the afterglow behind it only a dither over the tank, so
  // the tank shows through the sweep.
  Image cell(20, 20, 0), glow(20, 20, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
      if (d < 3.2 || d > 9.6) continue;
      double along = dx * fx + dy * fy, across = dx * fy - dy * fx;  // across > 0: behind
      double behind = std::fmod(a - std::atan2(dx, -dy) + 4 * kPi, 2 * kPi);
      if (along > 0 && std::abs(across) < 0.62)
        cell.Set(x, y, d > 7.4 ? col::kInkWhite : col::kInkGreen);
      else if (behind < 0.3 && (x + y) % 2 == 0)
        glow.Set(x, y, Shade(col::kGrass, 7));
      else if (behind < 0.6 && d > 4.2 && x % 2 == 0 && y % 2 == 0)
        glow.Set(x, y, Shade(col::kGrass, 5));
    }
  Outline(cell, Shade(col::kGrass, 0));
  for (int i = 0; i < 400; ++i)
    if (!cell.px[i]) cell.px[i] = glow.px[i];
  // The dish: a shallow curve facing the beam, bright on its inside, on a dark mast.
  Image dish(20, 20, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double along = dx * fx + dy * fy, across = dx * fy - dy * fx;
      double curve = -0.6 + across * across * 0.16;  // the dish bows back at its ends
      if (std::abs(across) <= 3.0 && along >= curve - 0.3 && along <= curve + 0.95)
        dish.Set(x, y, along > curve + 0.35 ? 1 : 2);
    }
  for (int i = 0; i < 400; ++i)
    if (dish.px[i]) cell.px[i] = dish.px[i] == 1 ? col::kInkWhite : col::kInkLight;
  Outline(dish, 3);
  for (int i = 0; i < 400; ++i)
    if (dish.px[i] == 3) cell.px[i] = Shade(col::kSteel, 0);
  cell.Set(static_cast<int>(cx - fx * 1.5), static_cast<int>(cy - fy * 1.5), Shade(col::kSteel, 2));
  Blit(sheet, ox, oy, cell, 0, 0, 20, 20, true);
}

// The muzzle flash of a shot: the brake throws fire out to both sides, a tongue forward,
// then puffs of smoke drift off and thin out. fx, fy point along the barrel.
void DrawMuzzleFire(Image& sheet, int ox, int oy, double tip, int step, double fx, double fy) {
  Image cell(20, 20, 0);
  auto put = [&](double along, double side, uint8_t c) {
    double x = 10 + fx * along - fy * side, y = 10 + fy * along + fx * side;
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    if (ix >= 0 && iy >= 0 && ix < 20 && iy < 20) cell.Set(ix, iy, c);
  };
  double m = tip - 0.6;  // the middle of the muzzle brake
  if (step <= 2) {
    const double reach = step == 0 ? 5.0 : step == 1 ? 3.8 : 2.4;
    for (double s = 1.2; s <= reach; s += 0.25)
      for (double w = -1.4; w <= 1.4; w += 0.25) {
        double k = (s - 1.2) / (reach - 1.2);
        if (std::abs(w) > 1.4 - 0.8 * k) continue;
        uint8_t c = Shade(col::kFire, k < 0.35 ? 7 - step : k < 0.7 ? 6 - step : 4 - step);
        put(m + w, s, c);
        put(m + w, -s, c);
      }
    for (double f = 0; f < 3.5 - step; f += 0.25)
      for (double w = -1.2; w <= 1.2; w += 0.25)
        if (std::abs(w) < 1.2 - f * 0.3) put(tip + f, w, Shade(col::kFire, f < 1.2 ? 7 : 5));
  }
  if (step >= 2 && step <= 6) {
    double drift = 2.6 + (step - 2) * 0.7;
    int lv = 6 - (step - 2);
    for (int side = -1; side <= 1; side += 2)
      for (double dy = -0.8; dy <= 0.8; dy += 0.4)
        for (double dx = -0.8; dx <= 0.8; dx += 0.4)
          if (dx * dx + dy * dy < 0.7 - (step - 2) * 0.08)
            put(m - 0.3 * (step - 2) + dy, side * drift + dx, Shade(col::kSmoke, lv));
  }
  Blit(sheet, ox, oy, cell, 0, 0, 20, 20, true);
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
      Paint(sheet, 20 * kHull1[d][0], 20 * (kHull1[d][1] - j), hull, col::kBlue, kTurretRamp);
      Paint(sheet, 20 * kHull2[d][0], 20 * (kHull2[d][1] - j), hull, col::kRed, kTurretRamp);
      Rendered turret = Render(hd, [](double u, double v) { return TurretModel(u, v, 0); });
      Paint(sheet, 20 * kTurretCell[d][0], 20 * (kTurretCell[d][1] - j), turret, kTurretRamp,
            kTurretRamp);
    }
  // Firing: the barrel kicks back and returns, the muzzle brake flashes, then smoke.
  static const double kRecoil[10] = {1.0, 2.0, 2.0, 2.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0};
  for (int d = 0; d < 4; ++d)
    for (int k = 0; k < 10; ++k) {
      double rec = kRecoil[k];
      Rendered turret =
          Render(90.0 * d, [rec](double u, double v) { return TurretModel(u, v, rec); });
      auto [ox, oy] = at(7 + d, k);
      Paint(sheet, ox, oy, turret, kTurretRamp, kTurretRamp);
      DrawMuzzleFire(sheet, ox, oy, 7.8 - rec, k, std::sin(d * kPi / 2), -std::cos(d * kPi / 2));
    }
  // Radar sweep and the idle mast (shared with the last explosion picture).
  for (int k = 0; k < 10; ++k) DrawRadar(sheet, 20 * 15, 20 * k, k);
  DrawWisp(sheet, 20 * 6, 20 * 9);
  for (int v = 0; v < 10; ++v) DrawExplosion(sheet, 20 * 11, 20 * v, v);

  // Camouflage: a branch laid over the tank (also the picture of code 33).
  {
    Image cam(20, 20, 0);
    // The leaves cling to the stick and its two twigs, so the livery still shows at the
    // hull's sides and a hidden tank 1 stays apart from a hidden tank 2.
    const int leaves[][2] = {{5, 13}, {7, 11},  {10, 8}, {12, 6}, {14, 4},
                             {7, 7},  {12, 13}, {4, 15}, {15, 2}};
    for (int i = 0; i < 14; ++i) {
      int x = 3 + i, y = 16 - i;
      cam.Set(x, y, Shade(col::kWood, 4));
      if (i % 2 == 0) cam.Set(x, y + 1, Shade(col::kWood, 2));
    }
    Line(cam, 6, 6, 9, 11, Shade(col::kWood, 4));
    Line(cam, 11, 11, 14, 14, Shade(col::kWood, 4));
    for (const auto& l : leaves) {
      if (l[0] < 1 || l[1] < 1 || l[0] > 17 || l[1] > 17) continue;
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

// For review: each explosion picture as a whole 3 x 3 blast, as the battle shows it, on
// grass, sand, gravel and water.
Image DrawBlastPreview(const Image& sprites) {
  const int grounds[4] = {0, 7, 6, 5};  // grass, sand, gravel, water
  Image view(11 * 64, 4 * 64, 0);
  for (int g = 0; g < 4; ++g)
    for (int v = 0; v < 11; ++v)
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          int x = 64 * v + 2 + 20 * i, y = 64 * g + 2 + 20 * j;
          Blit(view, x, y, sprites, 0, 20 * grounds[g], 20, 20, false);
          Blit(view, x, y, sprites, v < 10 ? 220 : 120, v < 10 ? 20 * v : 180, 20, 20, true);
        }
  return view;
}

}  // namespace mkdata
