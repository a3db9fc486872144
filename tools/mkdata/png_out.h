// Writes indexed images as PNG files for reviewing the art.
#pragma once

#include <string>

#include "tools/mkdata/image.h"
#include "tools/mkdata/palette.h"

namespace mkdata {

// RGB PNG of the image through the palette (6-bit components widened to 8 bits), each pixel
// `scale` x `scale`; with `grid` > 0 a line of colour `gridRgb` every `grid` source pixels.
// Throws std::runtime_error when the file cannot be written.
void WritePng(const std::string& path, const Image& im, const Palette& pal, int scale = 1,
              int gridW = 0, int gridH = 0);

}  // namespace mkdata
