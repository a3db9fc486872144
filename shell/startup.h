// The start-up frame of the game: the memory and VGA checks, the command-line tunables and
// the notice left on the text screen at the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Main-menu idle time-out, in cycles of the 120-step tick (2.4 s each).
extern uint8_t idleLimit;

// Ends the program with a message on standard output when the largest free memory block is
// too small; otherwise turns Ctrl-Break checking off.
void CheckMemory();
// Ends the program through FatalExit 3 without a VGA.
void CheckVga();
// Up to four numbers: idleLimit, fmIndexDelay, fmDataDelay, sampleDivisorBase. A number that
// is malformed or out of its range leaves its tunable alone.
void ParseCommandLine(const std::vector<std::string>& arguments);
// The closing notice on the text screen.
void ShowExitNotice();
// Stores the characters of text into a text-screen row from its second column on; the
// attributes are left as they are.
void WriteTextRow(uint8_t row, std::string_view text);
