// Screenshots of the emulated screen as PNG files, for looking at what a screen drew. Kept
// to stored (uncompressed) deflate blocks so this test needs no image library.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testing_screen {

inline uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// 320 x 200 of mode 13h memory through a 6-bit DAC.
inline bool WriteVgaSnapshot(const std::string& path, const uint8_t* vram, const uint8_t* dac) {
  constexpr int kWidth = 320, kHeight = 200;
  std::vector<uint8_t> raw;  // filter byte 0, then RGB, for each row
  for (int y = 0; y < kHeight; ++y) {
    raw.push_back(0);
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* rgb = dac + 3 * vram[y * kWidth + x];
      for (int c = 0; c < 3; ++c)
        raw.push_back(uint8_t(((rgb[c] & 63) << 2) | ((rgb[c] & 63) >> 4)));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  for (size_t pos = 0; pos < raw.size();) {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
    pos += n;
  }
  const uint32_t adler = (b << 16) | a;
  for (int s = 24; s >= 0; s -= 8) z.push_back(uint8_t(adler >> s));

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&png](const char* type, const std::vector<uint8_t>& body) {
    const uint32_t n = uint32_t(body.size());
    for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(n >> s));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    const uint32_t crc = Crc32(typed.data(), typed.size());
    for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(crc >> s));
  };
  chunk("IHDR", {0, 0, kWidth >> 8, kWidth & 0xFF, 0, 0, 0, kHeight, 8, 2, 0, 0, 0});
  chunk("IDAT", z);
  chunk("IEND", {});
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  return bool(out);
}

}  // namespace testing_screen
