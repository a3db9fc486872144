// Scenery shared by the full-screen pictures.
#include "tools/mkdata/scene.h"

#include <algorithm>
#include <cmath>

#include "tools/mkdata/art.h"
#include "tools/mkdata/palette.h"

namespace mkdata {

std::vector<std::string> Labels(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0xC0) n = c >= 0xE0 ? 3 : 2;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

void Gradient(Image& im, int x, int y, int w, int h, uint8_t first, int steps, bool reverse) {
  for (int j = 0; j < h; ++j) {
    double t = (j + 0.5) / h * steps;
    int band = static_cast<int>(t);
    double frac = t - band;
    for (int i = 0; i < w; ++i) {
      int b = band;
      // Ordered dither in the last rows of each band, so the bands meet in a clean pattern.
      if (frac > 0.8 && ((i + j) % 2 == 0)) b += 1;
      if (frac > 0.9 && ((i + j) % 2 == 1)) b += 1;
      if (b >= steps) b = steps - 1;
      int idx = reverse ? steps - 1 - b : b;
      im.Set(x + i, y + j, static_cast<uint8_t>(first + idx));
    }
  }
}

void Hills(Image& im, int baseY, int amp, int bottom, uint8_t c, int salt, int x0, int x1) {
  for (int x = x0; x < x1; ++x) {
    double t = x / 320.0 * 2 * 3.14159265;
    double h = std::sin(t * 1.5 + salt) * 0.5 + std::sin(t * 3.7 + salt * 2) * 0.3 +
               std::sin(t * 7.3 + salt * 3) * 0.2;
    int top = baseY - static_cast<int>(std::lround(h * amp));
    VLine(im, x, top, bottom, c);
  }
}

void DitherGradient(Image& im, int x, int y, int w, int h, uint8_t first, int steps) {
  // A 4 x 4 ordered dither over the whole height, so no band edge shows.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int j = 0; j < h; ++j) {
    double t = (j + 0.5) / h * (steps - 1);
    int band = static_cast<int>(t);
    double frac = t - band;
    for (int i = 0; i < w; ++i) {
      int b = band + (frac * 16 > kBayer[(y + j) % 4][(x + i) % 4] + 0.5 ? 1 : 0);
      im.Set(x + i, y + j, static_cast<uint8_t>(first + std::min(b, steps - 1)));
    }
  }
}

void Field(Image& im, int x, int y, int w, int h) {
  // Grass in rows that brighten toward the viewer, the rows blended by an ordered dither, with
  // sparse blades: a lit tip over a darker root, longer near the bottom.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      double t = (j + 0.5) / h * 2.6;
      int lv = 2 + static_cast<int>(t);
      if ((t - std::floor(t)) * 16 > kBayer[(y + j) % 4][(x + i) % 4] + 0.5) lv += 1;
      im.Set(x + i, y + j, Shade(col::kGrass, lv));
    }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      double t = static_cast<double>(j) / h;
      if (static_cast<int>(Hash(x + i, y + j, 3) % 100) >= 4 + static_cast<int>(t * 4)) continue;
      int len = 1 + static_cast<int>(t * 2.5);
      int lv = 3 + static_cast<int>(t * 2.6);
      im.Set(x + i, y + j, Shade(col::kGrass, lv + 1));
      for (int k = 1; k <= len && j + k < h; ++k)
        im.Set(x + i, y + j + k, Shade(col::kGrass, lv - 1));
    }
}

void Bevel(Image& im, int x, int y, int w, int h, bool raised, uint8_t face, int bevel, bool edge) {
  FillRect(im, x, y, w, h, face);
  int e = edge ? 1 : 0;
  if (edge) FrameRect(im, x, y, w, h, col::kListEdge);
  uint8_t tl[2] = {raised ? kBevelHi : kBevelLo2, raised ? kBevelHi2 : kBevelLo};
  uint8_t br[2] = {raised ? kBevelLo2 : kBevelHi, raised ? kBevelLo : kBevelHi2};
  for (int i = 0; i < bevel; ++i) {
    int x0 = x + e + i, y0 = y + e + i, x1 = x + w - 1 - e - i, y1 = y + h - 1 - e - i;
    HLine(im, x0, x1, y0, tl[std::min(i, 1)]);
    VLine(im, x0, y0, y1, tl[std::min(i, 1)]);
    HLine(im, x0, x1, y1, br[std::min(i, 1)]);
    VLine(im, x1, y0 + 1, y1, br[std::min(i, 1)]);
  }
}

void Plate(Image& im, int x, int y, int w, int h, bool raised, uint8_t face) {
  FillRect(im, x, y, w, h, face);
  FrameRect(im, x, y, w, h, col::kListEdge);
  uint8_t a = raised ? col::kPanel + 7 : col::kPanel + 1,
          b = raised ? col::kPanel + 1 : col::kPanel + 6;
  HLine(im, x + 1, x + w - 2, y + 1, a);
  VLine(im, x + 1, y + 1, y + h - 2, a);
  HLine(im, x + 1, x + w - 2, y + h - 2, b);
  VLine(im, x + w - 2, y + 2, y + h - 2, b);
}

int BigWordWidth(const ShapeSet& narrow, const std::string& utf8, int scale) {
  return static_cast<int>(Labels(utf8).size()) * 6 * scale;
  (void)narrow;
}

void BigWord(Image& im, const ShapeSet& narrow, int x, int y, const std::string& utf8, int scale,
             uint8_t ramp) {
  // A mask of the scaled letters (each a little bolder than scaled), then bevel and outline.
  std::vector<std::string> labels = Labels(utf8);
  int w = static_cast<int>(labels.size()) * 6 * scale + 4, h = 11 * scale + 4;
  Image mask(w, h, 0);
  for (size_t k = 0; k < labels.size(); ++k) {
    auto it = narrow.find(labels[k]);
    if (it == narrow.end()) continue;
    const Shape& s = it->second;
    for (int sy = 0; sy < 11; ++sy)
      for (int sx = 0; sx < 5; ++sx) {
        if (!s.On(sx, sy)) continue;
        int bx = 2 + static_cast<int>(k) * 6 * scale + sx * scale, by = 2 + sy * scale;
        FillRect(mask, bx, by, scale + scale / 3, scale, 1);
        // Diagonal strokes are joined with a sweep instead of a staircase.
        for (int dir = -1; dir <= 1; dir += 2) {
          if (!s.On(sx + dir, sy + 1) || s.On(sx + dir, sy) || s.On(sx, sy + 1)) continue;
          for (int t = 0; t <= 8; ++t) {
            int ox = bx + dir * scale * t / 8, oy = by + scale * t / 8;
            FillRect(mask, ox, oy, scale + scale / 3, scale, 1);
          }
        }
      }
  }
  uint8_t base = ramp ? ramp : col::kBevel;
  int bev = std::max(1, scale / 3);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      if (!mask.Get(i, j)) continue;
      bool lit = false, dark = false;
      for (int d = 1; d <= bev; ++d) {
        lit = lit || !mask.Get(i - d, j) || !mask.Get(i, j - d);
        dark = dark || !mask.Get(i + d, j) || !mask.Get(i, j + d);
      }
      double t = static_cast<double>(j) / h;
      int lv = t < 0.35 ? 1 : t < 0.6 ? 2 : 3;
      if (lit && !dark) lv = 0;
      if (dark && !lit) lv = 4;
      im.Set(x + i, y + j, static_cast<uint8_t>(base + lv));
    }
  for (int j = -1; j <= h; ++j)
    for (int i = -1; i <= w; ++i) {
      if (mask.Get(i, j)) continue;
      bool near =
          mask.Get(i - 1, j) || mask.Get(i + 1, j) || mask.Get(i, j - 1) || mask.Get(i, j + 1);
      bool shadow = mask.Get(i - 2, j - 2) || mask.Get(i - 1, j - 2) || mask.Get(i - 2, j - 1);
      if (near || shadow) im.Set(x + i, y + j, col::kInkShadow);
    }
}

int LabelWidth(const ShapeSet& shapes, const std::string& utf8, int spacing) {
  int n = static_cast<int>(Labels(utf8).size());
  int gw = shapes.empty() ? 0 : shapes.begin()->second.w;
  return n * (gw + spacing);
}

void DrawLabel(Image& im, const ShapeSet& shapes, int x, int y, const std::string& utf8,
               uint8_t ink, uint8_t shadow, int spacing) {
  int cx = x;
  for (const std::string& l : Labels(utf8)) {
    auto it = shapes.find(l);
    if (it != shapes.end()) {
      const Shape& s = it->second;
      if (shadow)
        for (int j = 0; j < s.h; ++j)
          for (int i = 0; i < s.w; ++i)
            if (s.On(i, j)) im.Set(cx + i + 1, y + j + 1, shadow);
      for (int j = 0; j < s.h; ++j)
        for (int i = 0; i < s.w; ++i)
          if (s.On(i, j)) im.Set(cx + i, y + j, ink);
      cx += s.w + spacing;
    } else {
      cx += 6;
    }
  }
}

void DrawTankSide(Image& im, int x, int y, int s, uint8_t livery, bool flip) {
  // Drawn facing right in units of s/4 pixels, mirrored when `flip`. The parts are laid down
  // as materials first, then shaded together: each part lit on its top and left edges and
  // shaded on its bottom and right ones, a dark outline around the whole tank.
  enum Part : uint8_t { kNo, kBelt, kTread, kWheel, kHub, kLower, kFender, kTurret, kGun, kMast };
  Image mask(im.w, im.h, kNo);
  auto P = [&](double u, double v) { return Pt{x + (flip ? -u : u) * s / 4.0, y - v * s / 4.0}; };
  auto poly = [&](std::initializer_list<std::pair<double, double>> pts, uint8_t c) {
    std::vector<Pt> v;
    for (auto& p : pts) v.push_back(P(p.first, p.second));
    FillPolygon(mask, v, c);
  };
  const double k = s / 4.0;
  // Tracks: a long rounded band with its tread, and road wheels inside it.
  poly({{-26, 0}, {22, 0}, {28, 6}, {24, 12}, {-28, 12}, {-32, 6}}, kBelt);
  poly({{-25, 2}, {21, 2}, {25, 6}, {22, 10}, {-26, 10}, {-29, 6}}, kTread);
  for (int i = 0; i < 6; ++i) {
    Pt c = P(-21 + i * 8.4, 5.5);
    FillCircle(mask, c.x, c.y, 3.4 * k, kWheel);
    FillCircle(mask, c.x, c.y, 1.3 * k, kHub);
  }
  // Hull with its fender and sloped front.
  poly({{-31, 12}, {25, 12}, {33, 18}, {30, 21}, {-30, 21}, {-33, 16}}, kLower);
  poly({{-33, 17}, {30, 17}, {33, 18.5}, {31, 21}, {-31, 21}, {-33, 19}}, kFender);
  // Turret, barrel with its muzzle brake, hatch and radar mast.
  poly({{-14, 21}, {12, 21}, {16, 26}, {12, 31}, {-12, 31}, {-17, 26}}, kTurret);
  poly({{-6, 31}, {2, 31}, {1, 33}, {-5, 33}}, kTurret);
  poly({{14, 25}, {50, 25}, {50, 27.5}, {14, 27.5}}, kGun);
  poly({{47, 24}, {53, 24}, {53, 28.5}, {47, 28.5}}, kGun);
  poly({{-11, 31}, {-10, 31}, {-10, 38}, {-11, 38}}, kMast);
  poly({{-15, 38}, {-6, 38}, {-7, 39.5}, {-14, 39.5}}, kMast);

  int x0 = im.w, y0 = im.h, x1 = -1, y1 = -1;
  for (int j = 0; j < im.h; ++j)
    for (int i = 0; i < im.w; ++i)
      if (mask.Get(i, j)) {
        x0 = std::min(x0, i), x1 = std::max(x1, i), y0 = std::min(y0, j), y1 = std::max(y1, j);
      }
  if (x1 < 0) return;
  // Its shadow on the ground first: a flat ellipse under the tracks, one or two steps darker
  // in whatever ramp the ground is drawn with.
  {
    static const uint8_t kGroundRamps[] = {col::kGrass, col::kSand, col::kGravel,
                                           col::kMud,   col::kHill, col::kPaper};
    const double cx = x + (flip ? 2 : -2) * k, cy = y + 0.5 * k, rx = 36 * k, ry = 2.6 * k + 1;
    for (int j = static_cast<int>(cy - ry) - 1; j <= cy + ry + 1; ++j)
      for (int i = static_cast<int>(cx - rx) - 1; i <= cx + rx + 1; ++i) {
        double u = (i + 0.5 - cx) / rx, v = (j + 0.5 - cy) / ry;
        double d = u * u + v * v;
        if (d > 1 || !im.Inside(i, j)) continue;
        uint8_t c = im.Get(i, j);
        for (uint8_t r : kGroundRamps)
          if (c >= r && c < r + 8)
            im.Set(i, j, static_cast<uint8_t>(std::max<int>(r, c - (d < 0.5 ? 2 : 1))));
      }
  }
  auto ramp = [&](uint8_t part) { return part <= kHub || part >= kGun ? col::kSteel : livery; };
  // Where a part spans its height, in the tank's own units: the hull sides, the fender, the
  // turret and the gun are shaded over it in steps, lit from above.
  auto span = [](uint8_t part, double& lo, double& hi) {
    switch (part) {
      case kLower:
        lo = 12, hi = 17;
        return true;
      case kFender:
        lo = 17, hi = 21;
        return true;
      case kTurret:
        lo = 21, hi = 33;
        return true;
      case kGun:
        lo = 24, hi = 28.5;
        return true;
      default:
        return false;
    }
  };
  for (int j = y0; j <= y1; ++j)
    for (int i = x0; i <= x1; ++i) {
      uint8_t m = mask.Get(i, j);
      if (!m) continue;
      int lv = 0;
      switch (m) {
        case kBelt:
          lv = 1;
          break;
        case kTread:
          // Tread links along the band.
          lv = ((i + (flip ? 0 : 1)) / std::max(1, s / 2)) % 2 ? 2 : 3;
          break;
        case kWheel:
          lv = 4;
          break;
        case kHub:
          lv = 6;
          break;
        case kLower:
          lv = 3;
          break;
        case kFender:
          lv = 5;
          break;
        case kTurret:
          lv = 4;
          break;
        case kGun:
          lv = 4;
          break;
        case kMast:
          lv = 5;
          break;
      }
      double lo, hi;
      if (span(m, lo, hi)) {
        // Four to five steps from the lit top of the part down to its shaded foot.
        double v = (y - (j + 0.5)) / k;
        double f = std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
        lv += static_cast<int>(std::lround(f * 4)) - 2;
      }
      // Edges of a part catch the light from the top left or fall into shade.
      if (mask.Get(i, j - 1) != m)
        lv += 2;
      else if (mask.Get(i - 1, j) != m)
        lv += 1;
      if (mask.Get(i, j + 1) != m)
        lv -= 2;
      else if (mask.Get(i + 1, j) != m)
        lv -= 1;
      if (m == kWheel) {
        // Road wheels: a dark rim, the face lit from the top left.
        bool rim = false;
        for (int d = 0; d < 4; ++d) {
          static const int kD[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
          uint8_t n = mask.Get(i + kD[d][0], j + kD[d][1]);
          rim = rim || (n != kWheel && n != kHub);
        }
        lv = rim ? 0 : lv;
      }
      im.Set(i, j, Shade(ramp(m), lv));
    }
  for (int j = y0 - 1; j <= y1 + 1; ++j)
    for (int i = x0 - 1; i <= x1 + 1; ++i) {
      if (mask.Get(i, j)) continue;
      // The outline is of the scene's own colours (below 160), so it fades in with it.
      if (mask.Get(i - 1, j) || mask.Get(i + 1, j) || mask.Get(i, j - 1) || mask.Get(i, j + 1))
        im.Set(i, j, Shade(col::kSteel, 0));
    }
}

}  // namespace mkdata
