// Screenshots as PNG files: any RGB picture, VRAM through a DAC, or what the machine shows.
#include "host/common/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "host/common/safe_write.h"
#include "host/common/screen.h"

namespace host {
namespace {

// The library's own lines stay off the terminal: the caller reports the failure once, in
// its own words, naming the file.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; the writer keeps no C++ objects alive across it.
bool WritePngFile(FILE* f, int width, int height, const uint8_t* rgb24) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgb24 + size_t(y) * width * 3));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb24) {
  if (width <= 0 || height <= 0 || !rgb24 || width > 1 << 16 || height > 1 << 16) return false;
  return ReplaceFile(path, [&](FILE* f) { return WritePngFile(f, width, height, rgb24); });
}

bool WriteVgaPng(const std::string& path, const uint8_t* vram, const uint8_t* dac) {
  Frame frame;
  RenderVga(vram, dac, frame);
  return WritePng(path, frame.width, frame.height, frame.rgb.data());
}

bool WriteScreenPng(pc::Machine& machine, const std::string& path) {
  Frame frame;
  RenderScreen(machine, frame);
  return WritePng(path, frame.width, frame.height, frame.rgb.data());
}

}  // namespace host
