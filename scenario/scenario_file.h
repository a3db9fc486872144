// Scenario files: a prepared duel as a DOS text file of 13 lines: the opponent's compiled
// program, the battlefield and eleven lines of description for the text page. The last
// description line may also fix the start positions, directions and atoms.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/pictures.h"

inline constexpr int kScenarioNameLength = 8;  // program and battlefield, as read
inline constexpr int kDescriptionLines = 11;

struct Scenario {
  std::string program;  // the opponent's ".cod", without the extension; bytes as read
  std::string field;    // the ".fld", without the extension
  TextPageLines lines{};
};

// The seven start values; 255 where the scenario gives none.
struct StartValues {
  uint8_t atoms = 255;
  uint8_t x1 = 255, y1 = 255, dir1 = 255;
  uint8_t x2 = 255, y2 = 255, dir2 = 255;
};

// The scenario held in a file's bytes: CR LF, a lone CR or a lone LF ends a line, 1Ah ends
// the file, a last line without an end still counts; lines past the thirteenth are ignored
// and over-long lines cut (8 codes for the names, 28 for the description).
Scenario ParseScenario(std::span<const uint8_t> bytes);
// What the editor writes: the 13 lines, each ending in CR LF, with trailing blanks removed.
std::vector<uint8_t> ScenarioBytes(const Scenario& scenario);

// The file `name` + ".scn" of the current directory. A file that cannot be read or written
// ends the game with FatalExit(6).
Scenario ReadScenario(std::string_view name);
void WriteScenario(std::string_view name, const Scenario& scenario);

// A key ("x:", "Y:", ...) of a description line: the number after the first occurrence of
// letter + ':' up to the next blank or the end of the line, read as a 16-bit whole number
// (sign, "$" for hexadecimal). 255 when the key is missing, does not parse or exceeds `max`.
uint8_t StartKey(const TextPageLine& line, char letter, int max);
// All seven keys of a description line.
StartValues StartValuesOf(const TextPageLine& line);

// A name from a scenario file that may reach a path: 1..8 capitals and digits. Any other name
// becomes empty, so the battle treats it as a missing file.
std::string SafeFileName(std::string_view name);
