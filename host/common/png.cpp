// Screenshots as PNG files: any RGB picture, VRAM through a DAC, or what the machine shows.
#include "host/common/png.h"

#include <dlfcn.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "host/common/safe_write.h"
#include "host/common/screen.h"

namespace host {
namespace {

// The picture library is loaded with the first picture: most runs of the tools write none, and
// mapping it and zlib, and binding their symbols, was a tenth of such a run's start. The
// programs do not link it (the package names it as a dependency).
struct PngLibrary {
  decltype(&png_create_write_struct) createWriteStruct;
  decltype(&png_create_info_struct) createInfoStruct;
  decltype(&png_destroy_write_struct) destroyWriteStruct;
  decltype(&png_set_longjmp_fn) setLongjmpFn;
  decltype(&png_longjmp) longjmp;
  decltype(&png_init_io) initIo;
  decltype(&png_set_IHDR) setIhdr;
  decltype(&png_write_info) writeInfo;
  decltype(&png_write_row) writeRow;
  decltype(&png_write_end) writeEnd;
};

#define KORVANTA_STRING(x) #x
#define KORVANTA_NUMBER(x) KORVANTA_STRING(x)
constexpr const char* kPngLibraryFile =
    "libpng" KORVANTA_NUMBER(PNG_LIBPNG_VER_DLLNUM) ".so." KORVANTA_NUMBER(PNG_LIBPNG_VER_SONUM);

template <typename F>
bool Bind(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  return f != nullptr;
}

// Null when the library cannot be loaded; then no picture is written.
const PngLibrary* Png() {
  static const PngLibrary* const loaded = []() -> const PngLibrary* {
    void* h = dlopen(kPngLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    static PngLibrary l;
    const bool bound = Bind(h, "png_create_write_struct", l.createWriteStruct) &&
                       Bind(h, "png_create_info_struct", l.createInfoStruct) &&
                       Bind(h, "png_destroy_write_struct", l.destroyWriteStruct) &&
                       Bind(h, "png_set_longjmp_fn", l.setLongjmpFn) &&
                       Bind(h, "png_longjmp", l.longjmp) && Bind(h, "png_init_io", l.initIo) &&
                       Bind(h, "png_set_IHDR", l.setIhdr) &&
                       Bind(h, "png_write_info", l.writeInfo) &&
                       Bind(h, "png_write_row", l.writeRow) && Bind(h, "png_write_end", l.writeEnd);
    return bound ? &l : nullptr;
  }();
  return loaded;
}

// The library's own lines stay off the terminal: the caller reports the failure once, in
// its own words, naming the file.
void QuietError(png_structp png, png_const_charp) { Png()->longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; the writer keeps no C++ objects alive across it.
bool WritePngFile(const PngLibrary& lib, FILE* f, int width, int height, const uint8_t* rgb24) {
  png_structp png = lib.createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  if (!png) return false;
  png_infop info = lib.createInfoStruct(png);
  if (!info) {
    lib.destroyWriteStruct(&png, nullptr);
    return false;
  }
  if (setjmp(*lib.setLongjmpFn(png, std::longjmp, sizeof(std::jmp_buf)))) {
    lib.destroyWriteStruct(&png, &info);
    return false;
  }
  lib.initIo(png, f);
  lib.setIhdr(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
              PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib.writeInfo(png, info);
  for (int y = 0; y < height; ++y) {
    lib.writeRow(png, const_cast<png_bytep>(rgb24 + size_t(y) * width * 3));
  }
  lib.writeEnd(png, nullptr);
  lib.destroyWriteStruct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb24) {
  if (width <= 0 || height <= 0 || !rgb24 || width > 1 << 16 || height > 1 << 16) return false;
  const PngLibrary* lib = Png();
  if (!lib) return false;
  return ReplaceFile(path, [&](FILE* f) { return WritePngFile(*lib, f, width, height, rgb24); });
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
