// The DAC palette: whole-palette writes paced by the vertical retrace, the fixed colours and
// the four fades every screen enters and leaves by.
#pragma once

#include "base/data_file.h"
// Palette steps wait for the retrace.
#include "sys/retrace.h"

// Writes all 256 DAC registers at the next retrace.
void SetPalette(const Palette& palette);
// Registers 0 and 254 black, 255 grey: the colours every screen (and the cursor) relies on.
void SetFixedColours();

// Each fade works on a copy; the caller's palettes are left as they are. Fades are gradual
// (64 steps, one a frame) when smoothFades is on or `force` is set, else a single write.
// Fade-ins end with the fixed colours, and in grey when greyDisplay is on and the screen
// allows it.
void FadeIn(const Palette& target, const Palette& start, bool greyAllowed, bool force);
void FadeFromWhite(const Palette& target, const Palette& start, bool greyAllowed);
void FadeOut(const Palette& current, bool force);
void FadeToWhite(const Palette& current);

// Palettes of one value in every component: 0 black, 63 white.
Palette UniformPalette(uint8_t value);
