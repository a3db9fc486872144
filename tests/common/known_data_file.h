// A small data file with known bytes at the fixed places, for tests of its readers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/data_file.h"

namespace testing_common {

// Known contents: every slot's picture is one colour (16 + slot) with a 2-pixel border
// of colour 200 + slot; palette entry i of slot k is (i + k) mod 64 in every component.
inline uint8_t SlotColour(int slot) { return uint8_t(16 + slot); }
inline uint8_t SlotPaletteValue(int slot, int byte) { return uint8_t((5 * byte + slot) % 64); }
// Cursor row r: pixels 0..r/2 are colour 255, the rest 0; the 9 unused bytes are 77h.
inline uint8_t CursorPixel(int r, int c) { return c <= r / 2 ? 255 : 0; }

inline std::vector<uint8_t> MakeDataFile() {
  std::vector<uint8_t> data(kCreditsPicturePosition + kSlotSize, 0);
  for (int slot = 0; slot <= 17; ++slot) {
    uint8_t* picture = data.data() + SlotPosition(slot);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool border = x < 2 || y < 2 || x >= 318 || y >= 198;
        picture[y * 320 + x] = border ? uint8_t(200 + slot) : SlotColour(slot);
      }
    }
    for (int i = 0; i < 768; ++i) data[SlotPalettePosition(slot) + i] = SlotPaletteValue(slot, i);
  }
  // Big font: glyph c is colour c with a zero hole in its middle (rows and columns 8..11).
  // Page font: glyph c is colour c with a zero hole at rows 6..9, columns 3..6.
  uint8_t* big = data.data() + SlotPosition(kBigFontSlot);
  uint8_t* page = data.data() + SlotPosition(kPageFontSlot);
  std::fill_n(big, kBigFontSheetSize, 0);
  std::fill_n(page, kPageFontSheetSize, 0);
  for (int c = 48; c <= 110; ++c) {
    const int gx = 20 * ((c - 48) % 16), gy = 20 * ((c - 48) / 16);
    for (int r = 0; r < 20; ++r)
      for (int k = 0; k < 20; ++k) {
        const bool hole = r >= 8 && r < 12 && k >= 8 && k < 12;
        big[(gy + r) * 320 + gx + k] = hole ? 0 : uint8_t(c);
      }
  }
  for (int c = 32; c <= 191; ++c) {
    const int gx = 10 * ((c - 32) % 32), gy = 16 * ((c - 32) / 32);
    for (int r = 0; r < 16; ++r)
      for (int k = 0; k < 10; ++k) {
        const bool hole = r >= 6 && r < 10 && k >= 3 && k < 7;
        page[(gy + r) * 320 + gx + k] = hole ? 0 : uint8_t(c);
      }
  }
  for (int r = 0; r < 14; ++r)
    for (int c = 0; c < 18; ++c)
      data[kCursorImagePosition + r * 18 + c] = c < 9 ? CursorPixel(r, c) : 0x77;
  return data;
}

}  // namespace testing_common
