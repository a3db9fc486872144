// Drawing primitives over indexed images; nothing here knows about palettes.
#include "tools/mkdata/image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mkdata {

// Shapes are turned into colour numbers in an Image through its Set and Get. Set drops writes
// outside the picture and Get reads 0 there, so a shape may hang over any edge without clipping by
// the caller. Frames are made from the line helpers and circles from the ellipse. Blit and Outline
// also read pixels, and both can treat colour 0 as empty. Each call paints over what is already
// there, so the order of calls decides what ends on top.
void FillRect(Image& im, int x, int y, int w, int h, uint8_t c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) im.Set(i, j, c);
}

void FrameRect(Image& im, int x, int y, int w, int h, uint8_t c) {
  HLine(im, x, x + w - 1, y, c);
  HLine(im, x, x + w - 1, y + h - 1, c);
  VLine(im, x, y, y + h - 1, c);
  VLine(im, x + w - 1, y, y + h - 1, c);
}

void HLine(Image& im, int x0, int x1, int y, uint8_t c) {
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) im.Set(x, y, c);
}

void VLine(Image& im, int x, int y0, int y1, uint8_t c) {
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) im.Set(x, y, c);
}

void Line(Image& im, int x0, int y0, int x1, int y1, uint8_t c) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    im.Set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use the same e2, so one pass can step in x, in y or in both. From (0,0) to (4,2)
    // err starts at 2 and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void FillEllipse(Image& im, double cx, double cy, double rx, double ry, uint8_t c) {
  for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry));
       ++y)
    for (int x = static_cast<int>(std::floor(cx - rx)); x <= static_cast<int>(std::ceil(cx + rx));
         ++x) {
      double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      if (u * u + v * v <= 1.0) im.Set(x, y, c);
    }
}

void FillCircle(Image& im, double cx, double cy, double r, uint8_t c) {
  FillEllipse(im, cx, cy, r, r, c);
}

void FillPolygon(Image& im, const std::vector<Pt>& poly, uint8_t c) {
  if (poly.size() < 3) return;
  double ymin = poly[0].y, ymax = poly[0].y;
  for (const Pt& p : poly) {
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  for (int y = static_cast<int>(std::floor(ymin)); y <= static_cast<int>(std::ceil(ymax)); ++y) {
    double yc = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < poly.size(); ++i) {
      const Pt& a = poly[i];
      const Pt& b = poly[(i + 1) % poly.size()];
      // The half-open test counts a corner lying exactly on the scanline once where the outline
      // passes through it, which keeps the crossings paired. A horizontal edge fails both halves,
      // so the division never sees equal y values.
      if ((a.y <= yc && b.y > yc) || (b.y <= yc && a.y > yc))
        xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings pair up as entry and exit. A span from 2.0 to 5.0 fills pixels 2 to 4,
    // whose centres are 2.5 to 4.5.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = static_cast<int>(std::ceil(xs[i] - 0.5));
           x <= static_cast<int>(std::floor(xs[i + 1] - 0.5)); ++x)
        im.Set(x, y, c);
  }
}

void Blit(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h,
          bool transparent) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      uint8_t v = src.Get(sx + i, sy + j);
      if (transparent && v == 0) continue;
      dst.Set(dx + i, dy + j, v);
    }
}

void Outline(Image& im, uint8_t c) {
  // Neighbours are tested on the untouched copy; reading im itself would let fresh outline pixels
  // count as shape and spread the outline onward.
  Image copy = im;
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      if (copy.Get(x, y) != 0) continue;
      bool edge =
          copy.Get(x - 1, y) || copy.Get(x + 1, y) || copy.Get(x, y - 1) || copy.Get(x, y + 1);
      if (edge) im.Set(x, y, c);
    }
}

uint32_t Hash(int x, int y, int salt) {
  // The casts make negative coordinates and large products wrap modulo 2^32, where signed
  // arithmetic would overflow.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

}  // namespace mkdata
