// Standard output of the program: the few lines the game prints outside its own screens
// (the memory message at start-up, the sound unit's read failure).
#pragma once

#include <string_view>

// Writes text and a line end on standard output, at once.
void WriteConsoleLine(std::string_view text);
