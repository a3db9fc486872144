// The settings record kept in korvanta.cfg, held as one global by the game.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sound_device.h"

#pragma pack(push, 1)
// A length byte and eight characters; only the first `length` characters count.
struct NameString {
  uint8_t length;
  uint8_t chars[8];
};

// The characters of a name; a length above 8 is held to the field.
inline std::string_view NameText(const NameString& name) {
  return {reinterpret_cast<const char*>(name.chars),
          std::min<size_t>(name.length, sizeof name.chars)};
}
// Sets a name, cut to 8 characters.
inline void SetName(NameString& name, std::string_view text) {
  name = {};
  name.length = uint8_t(std::min(text.size(), sizeof name.chars));
  std::copy_n(text.begin(), name.length, name.chars);
}

struct ConfigRecord {
  uint8_t soundDevice;
  uint16_t soundPort;
  NameString editorProgram;
  NameString tankProgramA;
  NameString tankProgramB;
  NameString fieldName;
  uint8_t fieldLastIndex;
  uint8_t musicVolume;
  uint8_t effectsVolume;
  uint8_t defaultAtoms;
  uint8_t duelCount;
  uint8_t musicEnabled;
  uint8_t qualityEffects;
  uint8_t effectsEnabled;
  uint8_t greyDisplay;
  uint8_t askStartPositions;
  uint8_t musicInEditors;
  uint8_t smoothFades;
  uint8_t battleIntro;
};
#pragma pack(pop)
static_assert(sizeof(ConfigRecord) == 52, "the configuration file holds a 52-byte record");

extern ConfigRecord config;

// The record with the game's defaults.
ConfigRecord DefaultConfig();
// Fills `config` from korvanta.cfg, or with the defaults when the file cannot be opened.
// A file that opens but cannot be read or closed ends the program (FatalExit 6).
void LoadConfig();
// Writes `config` as the file's only record; a failure ends the program (FatalExit 6).
void SaveConfig();
// The same for a program with its own way out: false when the file opened but could not be
// read or closed (config is then left as it was), or could not be written. A failed write
// leaves the previous file in place.
bool TryLoadConfig();
bool TrySaveConfig();
// The record from a file's first bytes, as TryLoadConfig takes it (names cut to their field);
// false, `config` untouched, when they are fewer than the record.
bool DecodeConfig(std::span<const uint8_t> bytes);
// What the last failed TryLoadConfig or TrySaveConfig met, naming the file.
std::string ConfigProblem();
