// Screenshots as PNG files: any RGB picture, VRAM through a DAC, or what the machine shows.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace host {

// Writes width x height pixels, 3 bytes each (red, green, blue), rows from the top. Returns
// false (and leaves no partial file behind, an older file as it was) when the file
// cannot be written or the path is no regular file.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb24);

// 320 x 200 mode 13h memory (64 000 bytes) through a 768-byte DAC of 6-bit levels.
bool WriteVgaPng(const std::string& path, const uint8_t* vram, const uint8_t* dac);

// The machine's screen as it stands: VRAM through the DAC in mode 13h, the text screen drawn
// with the hosts' font (640 x 400) in text mode.
bool WriteScreenPng(pc::Machine& machine, const std::string& path);

}  // namespace host
