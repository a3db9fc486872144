// The game's single way out on a failure it cannot recover from: a fixed message on the
// text screen, the timer and the DOS clock put back.
#pragma once

#include <cstdint>
#include <string>

// What every way out puts back first (the timer and the DOS clock): the timer unit, which
// lives above this one, registers it when it starts. Null puts nothing back.
void SetExitRestore(void (*restore)());

// Codes: 1 data file open, 2 data file read or close, 3 no VGA, 6 a user file.
[[noreturn]] void FatalExit(uint8_t code);
// The same, in the game (a host runs it), after one line in English on the terminal's error stream
// saying which file and what was wrong with it ("korvanta.cfg: 10 bytes, ..."): the fixed message
// alone names nothing.
[[noreturn]] void FatalExit(uint8_t code, const std::string& reason);
// That line alone, for a program that ends with a fixed message of its own (setup).
void SayReason(const std::string& reason);
// The sound unit's own exit when it cannot read the data file, after the line that says
// which part (as FatalExit's reason).
[[noreturn]] void SoundFileExit(bool restoreTimer, const std::string& reason);
