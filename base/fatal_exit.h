// The game's single way out on a failure it cannot recover from: a fixed message on the
// text screen, the timer and the DOS clock put back.
#pragma once

#include <cstdint>

// Codes: 1 data file open, 2 data file read or close, 3 no VGA, 6 a user file.
[[noreturn]] void FatalExit(uint8_t code);
// The sound unit's own exit when it cannot read the data file.
[[noreturn]] void SoundFileExit(bool restoreTimer);
