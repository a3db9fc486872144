// PNG output for the review dump.
#include "tools/mkdata/png_out.h"

#include <stdexcept>
#include <vector>

#include "host/common/png.h"

namespace mkdata {

// Paints the whole RGB buffer in the grid colour, then lays each source pixel over it as a scaled
// block, so the grid is simply what stays uncovered.
void WritePng(const std::string& path, const Image& im, const Palette& pal, int scale, int gridW,
              int gridH) {
  int gw = gridW > 0 ? 1 : 0, gh = gridH > 0 ? 1 : 0;
  // One line precedes each cell and one closes the last full one: 20 pixels at scale 2 with gridW
  // 10 give 40 + 3 = 43 columns, lines at 0, 21 and 42.
  int outW = im.w * scale + (gw ? im.w / gridW + 1 : 0);
  int outH = im.h * scale + (gh ? im.h / gridH + 1 : 0);
  std::vector<uint8_t> rgb(static_cast<size_t>(outW) * outH * 3, 0);
  // Grid lines in a dull magenta that no sheet uses, so cell borders stand out.
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = 96;
    rgb[i + 1] = 0;
    rgb[i + 2] = 96;
  }
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      const Rgb& c = pal[im.Get(x, y)];
      int bx = x * scale + (gw ? x / gridW + 1 : 0);
      int by = y * scale + (gh ? y / gridH + 1 : 0);
      for (int j = 0; j < scale; ++j)
        for (int i = 0; i < scale; ++i) {
          uint8_t* p = &rgb[(static_cast<size_t>(by + j) * outW + bx + i) * 3];
          // Repeating the top two bits at the bottom makes 63 reach 255, where a plain shift would
          // stop at 252.
          p[0] = static_cast<uint8_t>(c.r << 2 | c.r >> 4);
          p[1] = static_cast<uint8_t>(c.g << 2 | c.g >> 4);
          p[2] = static_cast<uint8_t>(c.b << 2 | c.b >> 4);
        }
    }

  if (!host::WritePng(path, outW, outH, rgb.data()))
    throw std::runtime_error("cannot write " + path);
}

}  // namespace mkdata
