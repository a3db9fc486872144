// Scenery shared by the full-screen pictures: skies, hills, fields, bevelled plates, big
// bevelled lettering and icons.
#pragma once

#include <string>

#include "tools/mkdata/glyphs.h"
#include "tools/mkdata/image.h"
#include "tools/mkdata/palette.h"

namespace mkdata {

// Vertical ramp from `first` (top) over `steps` entries, banded with a 2-row dither between
// neighbouring bands.
void Gradient(Image& im, int x, int y, int w, int h, uint8_t first, int steps,
              bool reverse = false);
// The same ramp in an ordered dither over the whole height: a sky without steps.
void DitherGradient(Image& im, int x, int y, int w, int h, uint8_t first, int steps);
// A ridge of hills whose top follows a sum of waves; filled with `c` down to `bottom`.
void Hills(Image& im, int baseY, int amp, int bottom, uint8_t c, int salt, int x0 = 0,
           int x1 = 320);
// Textured grass from y to the bottom of the area.
void Field(Image& im, int x, int y, int w, int h);
// The interface's bevel steps, lit from the top left: two light, two dark.
inline constexpr uint8_t kBevelHi = col::kPanel + 7, kBevelHi2 = col::kPanel + 5;
inline constexpr uint8_t kBevelLo = col::kPanel + 2, kBevelLo2 = col::kPanel + 1;
// A bevelled rectangle filled with `face`: `raised` lights the top-left edges, otherwise the
// bottom-right ones; `bevel` pixels of steps inside a one-pixel dark edge. The panels, the
// chooser lists and the editor's text area are all edged this way.
void Bevel(Image& im, int x, int y, int w, int h, bool raised, uint8_t face, int bevel = 2,
           bool edge = true);
// A raised or sunken metal plate.
void Plate(Image& im, int x, int y, int w, int h, bool raised, uint8_t face);
// Letters of the narrow shapes scaled by `scale`, bevelled gold with a black outline.
void BigWord(Image& im, const ShapeSet& narrow, int x, int y, const std::string& utf8, int scale,
             uint8_t ramp = 0);
int BigWordWidth(const ShapeSet& narrow, const std::string& utf8, int scale);
// Splits UTF-8 into the labels the shape sets use.
std::vector<std::string> Labels(const std::string& utf8);

}  // namespace mkdata
