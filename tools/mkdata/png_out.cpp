// libpng output for the review dump.
#include "tools/mkdata/png_out.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace mkdata {
namespace {

// Kept apart so that nothing of the caller lives across libpng's longjmp.
bool WriteRgb(FILE* f, const uint8_t* rgb, int w, int h) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * w * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WritePng(const std::string& path, const Image& im, const Palette& pal, int scale, int gridW,
              int gridH) {
  int gw = gridW > 0 ? 1 : 0, gh = gridH > 0 ? 1 : 0;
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
          p[0] = static_cast<uint8_t>(c.r << 2 | c.r >> 4);
          p[1] = static_cast<uint8_t>(c.g << 2 | c.g >> 4);
          p[2] = static_cast<uint8_t>(c.b << 2 | c.b >> 4);
        }
    }

  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f || !WriteRgb(f.get(), rgb.data(), outW, outH))
    throw std::runtime_error("cannot write " + path);
}

}  // namespace mkdata
