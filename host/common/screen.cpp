// What the emulated PC shows: VRAM through the DAC, or the text screen drawn with the hosts'
// font; also the raw VRAM+DAC dump and the text screen as terminal lines.
#include "host/common/screen.h"

#include <cstdio>
#include <memory>

#include "host/common/font8x16.h"
#include "host/common/safe_write.h"

namespace host {
namespace {

// The sixteen colours of the text attribute.
constexpr uint8_t kTextPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Unicode of the line and block characters B0h..DFh.
constexpr char16_t kBoxUnicode[0xDF - 0xB0 + 1] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
};

// Picks one, two or three bytes by the size of c. The values passed in here come from kBoxUnicode
// or are 0x25A0, and they all take the last branch.
void AppendUtf8(std::string& out, char16_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // The 16 bits are split 4, 6 and 6: 0x2500 becomes E2 94 80.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void RenderVga(const uint8_t* vram, const uint8_t* dac, Frame& frame) {
  frame.width = kVgaWidth;
  frame.height = kVgaHeight;
  frame.rgb.resize(size_t(kVgaWidth) * kVgaHeight * 3);
  uint8_t lut[256][3];
  // Converting the 256 palette entries once leaves only a table lookup for each pixel.
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) lut[i][k] = Dac6To8(dac[i * 3 + k]);
  }
  uint8_t* out = frame.rgb.data();
  for (int i = 0; i < kVgaWidth * kVgaHeight; ++i, out += 3) {
    const uint8_t* c = lut[vram[i]];
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
  }
}

// Draws each cell from two bytes, the character code first and its attribute second, with the
// cells stored row after row.
void RenderText(const uint8_t* cells, Frame& frame) {
  frame.width = kTextWidth;
  frame.height = kTextHeight;
  frame.rgb.resize(size_t(kTextWidth) * kTextHeight * 3);
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const uint8_t* cell = cells + (row * kTextColumns + col) * 2;
      const uint8_t* glyph = GlyphRows(cell[0]);
      // Bit 7 of the attribute is blinking, which we show steady.
      const uint8_t* fg = kTextPalette[cell[1] & 0x0F];
      // The low four bits choose the foreground and the next three the background, so attribute
      // 0x1E gives colour 14 on colour 1, and 0x9E looks the same.
      const uint8_t* bg = kTextPalette[(cell[1] >> 4) & 0x07];
      for (int y = 0; y < kGlyphHeight; ++y) {
        uint8_t* out = &frame.rgb[((size_t(row) * kGlyphHeight + y) * kTextWidth + col * 8) * 3];
        for (int x = 0; x < kGlyphWidth; ++x, out += 3) {
          const uint8_t* c = (glyph[y] & (0x80 >> x)) ? fg : bg;
          out[0] = c[0];
          out[1] = c[1];
          out[2] = c[2];
        }
      }
    }
  }
}

void RenderScreen(pc::Machine& machine, Frame& frame) {
  // Mode 3 is the one case drawn as text; any other mode is read as 320 x 200 video memory.
  if (machine.VideoMode() == 3) {
    RenderText(machine.TextCells(), frame);
  } else {
    RenderVga(machine.VideoMemory(), machine.Dac(), frame);
  }
}

bool WriteScreenDump(pc::Machine& machine, const std::string& path) {
  return ReplaceFile(path, [&](FILE* f) {
    // The dump is 64000 bytes of video memory followed by 768 of DAC, 64768 in all. A short write
    // returns false, and ReplaceFile then keeps the older file.
    return std::fwrite(machine.VideoMemory(), 1, 64000, f) == 64000 &&
           std::fwrite(machine.Dac(), 1, 768, f) == 768;
  });
}

std::string TextLineToUtf8(const std::string& line) {
  std::string out;
  for (char ch : line) {
    uint8_t c = static_cast<uint8_t>(ch);
    // Control codes, 0x7F and codes with no mapping below turn into blanks, which keeps the later
    // columns in place. Code 0xC4 is entry 20 of the table, 0x2500.
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else if (c >= 0xB0 && c <= 0xDF) {
      AppendUtf8(out, kBoxUnicode[c - 0xB0]);
    } else if (c == 0xFE) {
      AppendUtf8(out, 0x25A0);
    } else {
      out += ' ';
    }
  }
  // Blanks that were control codes are still blanks at the end of a line.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void PrintTextScreen(const pc::Machine& machine, std::ostream& out) {
  // Outside text mode nothing is printed and the stream is not touched.
  if (machine.VideoMode() != 3) return;
  std::vector<std::string> lines = machine.TextScreenLines();
  // Counts back over the lines that are empty after conversion, so a last line of nothing but
  // control codes is dropped too. Empty lines between filled ones are still printed.
  size_t used = lines.size();
  while (used > 0 && TextLineToUtf8(lines[used - 1]).empty()) --used;
  for (size_t i = 0; i < used; ++i) out << TextLineToUtf8(lines[i]) << '\n';
  out.flush();
}

}  // namespace host
