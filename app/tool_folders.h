// Where the command-line tools find read-only files the current directory lacks (the data
// file): set once by the program's main from its own location.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string>& ToolDataFolders();

// The battle's picture sheet (64 000 bytes) and palette (768) from korvanta.dat, here or in
// the data folders. False when no data file can be read.
bool ReadBattleTiles(std::vector<uint8_t>& sheet, std::vector<uint8_t>& palette);

// The data file korvanta.dat: in the current directory (its name in any case), then in the
// folders above. Empty when it is in none.
std::string FindToolDataFile();
