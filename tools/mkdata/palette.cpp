// The colour ramps: each material runs dark to light with a slight hue shift (cool shadows,
// warm lights), the way the sprites are shaded. The four grounds sit closer in lightness and
// saturation than their names suggest (a warm, not bright, sand; a softer blue water), so a
// field of mixed cells does not read as a chessboard.
#include "tools/mkdata/palette.h"

#include <cmath>

namespace mkdata {
namespace {

// Fills the 256 palette entries from three-colour ramps and single colours, with components from 0
// to 63. Ramp blends dark to mid over its first half and mid to light over the second, writing
// consecutive entries. Build lays the ramps and the fixed interface colours into ranges that do
// not overlap, so the order of its calls does not matter. GamePalette keeps one finished copy for
// all callers.
void Ramp(Palette& p, int first, int steps, Rgb dark, Rgb mid, Rgb light) {
  for (int i = 0; i < steps; ++i) {
    // A single step would divide 0 by 0, so it takes the dark colour. An odd count hits mid
    // exactly: step 3 of the 7 gold ones has t = 0.5. With 8 steps mid falls between steps 3 and
    // 4.
    double t = steps == 1 ? 0.0 : static_cast<double>(i) / (steps - 1);
    Rgb a = t < 0.5 ? dark : mid, b = t < 0.5 ? mid : light;
    double u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
    // As u stays within 0 to 1, the result stays between its two ends. Step 1 of the grass ramp
    // has u = 2/7 and becomes {6, 16, 5}.
    auto mix = [u](int x, int y) { return static_cast<uint8_t>(std::lround(x + (y - x) * u)); };
    p[first + i] = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
  }
}

Palette Build() {
  Palette p{};
  Ramp(p, col::kGrey, 16, {3, 3, 4}, {28, 28, 30}, {63, 63, 63});
  Ramp(p, col::kGrass, 8, {3, 11, 4}, {13, 29, 8}, {38, 50, 18});
  Ramp(p, col::kSand, 8, {20, 13, 6}, {43, 35, 19}, {60, 54, 37});
  Ramp(p, col::kGravel, 8, {11, 10, 9}, {30, 27, 23}, {53, 50, 44});
  Ramp(p, col::kWater, 8, {3, 8, 17}, {9, 23, 36}, {40, 55, 60});
  Ramp(p, col::kLeaf, 8, {2, 8, 5}, {7, 24, 11}, {30, 45, 14});
  Ramp(p, col::kWood, 8, {10, 5, 2}, {29, 17, 8}, {52, 38, 22});
  Ramp(p, col::kBlue, 8, {4, 6, 16}, {14, 24, 43}, {44, 53, 63});
  Ramp(p, col::kRed, 8, {14, 3, 3}, {41, 12, 8}, {63, 42, 28});
  Ramp(p, col::kSteel, 8, {4, 4, 6}, {18, 18, 21}, {44, 44, 46});
  Ramp(p, col::kFire, 8, {26, 3, 0}, {58, 24, 2}, {63, 63, 46});
  Ramp(p, col::kSmoke, 8, {7, 6, 6}, {23, 21, 20}, {47, 45, 43});
  Ramp(p, col::kRust, 8, {16, 6, 2}, {45, 22, 4}, {63, 49, 20});
  Ramp(p, col::kUi, 8, {6, 8, 14}, {20, 26, 36}, {48, 54, 60});
  Ramp(p, col::kGold, 7, {16, 8, 0}, {48, 32, 4}, {63, 60, 36});  // 128 is the sky's
  Ramp(p, col::kPaper, 8, {19, 15, 10}, {45, 39, 28}, {62, 60, 50});
  Ramp(p, col::kOlive, 8, {8, 10, 2}, {24, 28, 10}, {46, 48, 26});
  Ramp(p, col::kSky, 16, {3, 4, 14}, {22, 16, 34}, {63, 44, 26});
  Ramp(p, col::kHill, 8, {4, 4, 12}, {14, 12, 24}, {32, 26, 38});
  Ramp(p, col::kMud, 8, {9, 6, 3}, {22, 15, 8}, {40, 30, 18});
  Ramp(p, col::kNavy, 8, {1, 2, 7}, {6, 10, 22}, {22, 30, 46});

  Ramp(p, col::kPanel, 8, {4, 6, 10}, {22, 27, 34}, {54, 57, 61});
  p[col::kListEdge] = {2, 3, 7};
  p[col::kMark] = {9, 19, 39};
  p[col::kMarkLine] = {8, 16, 34};
  p[col::kListBg] = {6, 9, 18};
  p[col::kSetupMark] = {46, 30, 4};
  p[col::kInkWhite] = {63, 63, 63};
  p[col::kInkLight] = {44, 47, 52};
  p[col::kInkYellow] = {63, 54, 16};
  p[col::kInkShadow] = {5, 5, 9};
  Ramp(p, col::kBevel, 6, {63, 63, 48}, {58, 42, 10}, {14, 6, 0});
  p[col::kInkDark] = {12, 8, 5};
  p[col::kInkRed] = {54, 10, 6};
  p[col::kInkGreen] = {22, 52, 14};
  p[col::kInkCyan] = {26, 52, 60};
  p[col::kEditorCursor] = {63, 50, 10};
  p[col::kPageCursor] = {52, 12, 8};
  p[col::kFixedBlack] = {0, 0, 0};
  p[col::kFixedGrey] = {42, 42, 42};
  return p;
}

}  // namespace

const Palette& GamePalette() {
  // Built on the first call; the reference stays valid until the program ends.
  static const Palette palette = Build();
  return palette;
}

}  // namespace mkdata
