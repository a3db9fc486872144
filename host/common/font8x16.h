// The hosts' own 8 x 16 text-mode font: printable ASCII, the box-drawing and block characters.
#pragma once

#include <cstdint>

namespace host {

inline constexpr int kGlyphWidth = 8, kGlyphHeight = 16;

// The 16 rows of a character's glyph, bit 7 the leftmost pixel. Codes without a drawing are
// blank.
const uint8_t* GlyphRows(uint8_t code);

}  // namespace host
