// What the game's loader does to a source file without a word: lines cut at column 26,
// lines past the 250th dropped, and tabs, which are no separator in the tank language. The
// command-line tools say so on stderr; the text they compile stays the game's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One message a line concerned ("line 12: ..."), split into lines as the loader splits them.
std::vector<std::string> SourceFileWarnings(std::span<const uint8_t> bytes);
