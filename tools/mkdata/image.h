// Indexed-colour images and the drawing primitives every picture and sheet is built from.
#pragma once

#include <cstdint>
#include <vector>

namespace mkdata {

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;

  Image() = default;
  Image(int width, int height, uint8_t fill = 0) : w(width), h(height), px(width * height, fill) {}
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint8_t Get(int x, int y) const { return Inside(x, y) ? px[y * w + x] : 0; }
  void Set(int x, int y, uint8_t c) {
    if (Inside(x, y)) px[y * w + x] = c;
  }
};

// 2D points and polygons in pixel units, with sub-pixel precision.
struct Pt {
  double x, y;
};

void FillRect(Image& im, int x, int y, int w, int h, uint8_t c);
void FrameRect(Image& im, int x, int y, int w, int h, uint8_t c);
void HLine(Image& im, int x0, int x1, int y, uint8_t c);
void VLine(Image& im, int x, int y0, int y1, uint8_t c);
void Line(Image& im, int x0, int y0, int x1, int y1, uint8_t c);
// Pixels whose centre lies inside the ellipse / circle.
void FillEllipse(Image& im, double cx, double cy, double rx, double ry, uint8_t c);
void FillCircle(Image& im, double cx, double cy, double r, uint8_t c);
// Scanline fill of a simple polygon, pixel centres inside.
void FillPolygon(Image& im, const std::vector<Pt>& poly, uint8_t c);
// Copies a w x h block; with `transparent` the source's colour 0 is skipped.
void Blit(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h,
          bool transparent);
// Draws colour c on every zero pixel that touches (4-neighbour) a non-zero one.
void Outline(Image& im, uint8_t c);
// A stable hash of a position, for hand-placed-looking texture that repeats with the tile.
uint32_t Hash(int x, int y, int salt);

}  // namespace mkdata
