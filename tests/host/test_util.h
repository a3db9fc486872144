// Helpers of the host tests: a scratch folder, reading PNG and WAV files back.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace host::testing {

// A fresh empty folder under the build tree, named after the running test.
std::filesystem::path ScratchDir(const std::string& name);

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

bool ReadPng(const std::filesystem::path& path, Picture& picture);

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// Keys on one sustained FM voice (about 310 Hz) on the current machine.
void PlayTone();

inline uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace host::testing
