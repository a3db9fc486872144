// The game's bitmap fonts: every letter, frame piece and button face is a glyph copied from a
// sheet straight into video memory. One drawing rule serves all six fonts.
#include "screen/fonts.h"

#include "base/data_file.h"
#include "pc/machine.h"

const uint8_t* glyphBackground = nullptr;
const uint8_t* menuFontStrip = nullptr;

namespace {

constexpr int kScreenBytes = 64000;
constexpr int kMenuStripBytes = 14 * 320;

struct Source {
  const uint8_t* sheet;
  int sheetBytes;
  int offset;  // of the glyph's top-left pixel
  int pitch;   // bytes from one glyph row to the next
  int width, height;
};

// Where zero pixels come from: themselves (opaque), a background picture, or nowhere.
enum class Zero { kOpaque, kBackground };

// Copies one glyph. Offsets are 16-bit, as in the video segment, so a glyph pushed past
// either end wraps inside video memory instead of leaving it; sheet and background reads
// outside their buffers give 0.
void Blit(const Source& src, int x, int y, Zero zero, const uint8_t* background,
          int windowStart = 0, int windowEnd = 0x10000) {
  uint8_t* vram = pc::TheMachine().Vram();
  for (int r = 0; r < src.height; ++r) {
    for (int k = 0; k < src.width; ++k) {
      const int from = src.offset + r * src.pitch + k;
      uint8_t v = (src.sheet && from >= 0 && from < src.sheetBytes) ? src.sheet[from] : 0;
      const int to = ((y + r) * 320 + x + k) & 0xFFFF;
      if (to < windowStart || to >= windowEnd) continue;
      if (v == 0 && zero == Zero::kBackground) {
        if (!background) continue;
        v = to < kScreenBytes ? background[to] : 0;
      }
      vram[to] = v;
    }
  }
}

Source SheetGlyph(int x, int y, int width, int height) {
  return {SheetBuffer, int(kSheetBufferSize), y * 320 + x, 320, width, height};
}

uint8_t SmallCode(uint8_t code) { return (code < 48 || code > 100) ? 100 : code; }
uint8_t BigCode(uint8_t code) { return (code < 48 || code > 110) ? 64 : code; }

}  // namespace

void DrawMenuText(int x, int y, std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) {
    const int code = uint8_t(text[k]);
    Source src{menuFontStrip, kMenuStripBytes, 6 * (code - 48), 320, 6, 14};
    // Codes outside 48..100 would reach past the strip; they show only the picture.
    if (code < 48 || code > 100) src.sheet = nullptr;
    Blit(src, x + 6 * int(k), y, Zero::kBackground, glyphBackground);
  }
}

void DrawSmallGlyph(int x, int y, uint8_t code, int sheetTop) {
  Blit(SheetGlyph(6 * (SmallCode(code) - 48), sheetTop, 6, 10), x, y, Zero::kOpaque, nullptr);
}

void DrawSmallText(int column, int row, std::string_view text, int8_t dx, int8_t dy, int sheetTop) {
  const int x = 10 * column + 7 + dx, y = 10 * row + 7 + dy;
  for (size_t k = 0; k < text.size(); ++k) {
    DrawSmallGlyph(x + 6 * int(k), y, uint8_t(text[k]), sheetTop);
  }
}

void DrawCell(int column, int row, uint8_t code) {
  Blit(SheetGlyph(10 * (code % 32), 10 * (code / 32), 10, 10), 10 * column, 10 * row, Zero::kOpaque,
       nullptr);
}

void DrawCellText(int column, int row, std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) DrawCell(column + int(k), row, uint8_t(text[k]));
}

void DrawCellOver(int column, int row, uint8_t code, const uint8_t* background) {
  Blit(SheetGlyph(10 * (code % 32), 10 * (code / 32), 10, 10), 10 * column, 10 * row,
       Zero::kBackground, background);
}

void DrawPageGlyph(int x, int y, uint8_t code) {
  Source src = SheetGlyph(10 * ((code - 32) % 32), 16 * ((code - 32) / 32), 10, 16);
  // Outside 32..191 the sheet holds no page glyph: such a code shows only the picture.
  if (code < 32 || code > 191) src.sheet = nullptr;
  Blit(src, x, y, Zero::kBackground, glyphBackground);
}

void DrawBigGlyph(int x, int y, uint8_t code) {
  const int c = BigCode(code) - 48;
  Blit(SheetGlyph(20 * (c % 16), 20 * (c / 16), 20, 20), x, y, Zero::kBackground, glyphBackground);
}

void DrawBigLine(int y, std::string_view text) {
  const int n = int(text.size());
  for (int k = 1; k <= n; ++k) DrawBigGlyph(20 * k - 10 * n + 140, y, uint8_t(text[k - 1]));
}

void DrawCreditsGlyph(int x, int y, uint8_t code) {
  const Source src{SheetBuffer, int(kSheetBufferSize), 128 * code, 8, 8, 16};
  Blit(src, x, y, Zero::kBackground, glyphBackground, kCreditsWindowStart, kCreditsWindowEnd);
}

void DrawCreditsLine(int x, int y, std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) DrawCreditsGlyph(x + 10 * int(k), y, uint8_t(text[k]));
}
