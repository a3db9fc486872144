// The palette every picture and sheet of the data file is drawn with, and the colour numbers
// the art refers to by role. One palette serves all screens, so a sheet's colours mean the same
// under every screen that shows it.
#pragma once

#include <array>
#include <cstdint>

namespace mkdata {

struct Rgb {
  uint8_t r, g, b;  // 0..63 each
};
using Palette = std::array<Rgb, 256>;

// First entries of the 8-step ramps, darkest first (grey has 16 steps, sky 16).
namespace col {
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kGrey = 1;  // 16 steps
inline constexpr uint8_t kGrass = 17;
inline constexpr uint8_t kSand = 25;
inline constexpr uint8_t kGravel = 33;
inline constexpr uint8_t kWater = 41;
inline constexpr uint8_t kLeaf = 49;
inline constexpr uint8_t kWood = 57;
inline constexpr uint8_t kBlue = 65;
inline constexpr uint8_t kRed = 73;
inline constexpr uint8_t kSteel = 81;
inline constexpr uint8_t kFire = 89;
inline constexpr uint8_t kSmoke = 97;
inline constexpr uint8_t kRust = 105;
inline constexpr uint8_t kUi = 113;
inline constexpr uint8_t kGold = 121;  // 7 steps: brightest is Shade(kGold, 6)
inline constexpr uint8_t kPaper = 144;
inline constexpr uint8_t kOlive = 160;
inline constexpr uint8_t kSky = 128;  // 16 steps, night blue to dusk orange
inline constexpr uint8_t kHill = 152;
inline constexpr uint8_t kMud = 168;
inline constexpr uint8_t kNavy = 176;  // deep blues of the editor and list backgrounds
// Entries 0..159 hold what the credits picture fades in. Entries 224 and up are the same on
// every screen: the interface colours, the ink of the
// fonts and the colours the game itself rewrites.
inline constexpr uint8_t kPanel = 224;  // 8 steps of the frames and buttons
inline constexpr uint8_t kListEdge = 232;
inline constexpr uint8_t kMark = 233;       // a marked list row; the program editor's text area
inline constexpr uint8_t kMarkLine = 234;   // the program editor's row lines on kMark
inline constexpr uint8_t kListBg = 235;     // list rows and panel faces, where marks show
inline constexpr uint8_t kSetupMark = 237;  // the setup program's highlight
inline constexpr uint8_t kInkWhite = 238;
inline constexpr uint8_t kInkLight = 239;
inline constexpr uint8_t kInkYellow = 240;
inline constexpr uint8_t kInkShadow = 241;
inline constexpr uint8_t kBevel = 242;  // 6 steps, brightest first: the big font's metal
inline constexpr uint8_t kInkDark = 248;
inline constexpr uint8_t kInkRed = 249;
inline constexpr uint8_t kInkGreen = 250;
inline constexpr uint8_t kInkCyan = 251;
inline constexpr uint8_t kEditorCursor = 252;
inline constexpr uint8_t kPageCursor = 253;
inline constexpr uint8_t kFixedBlack = 254;
inline constexpr uint8_t kFixedGrey = 255;
}  // namespace col

// Index of step `level` of the ramp starting at `ramp` (8 steps), clamped.
inline uint8_t Shade(uint8_t ramp, int level, int steps = 8) {
  if (level < 0) level = 0;
  if (level >= steps) level = steps - 1;
  return static_cast<uint8_t>(ramp + level);
}

const Palette& GamePalette();

}  // namespace mkdata
