// The user's own files in the current directory (programs, code files), reached through the
// machine's DOS services with the game's rules: an unopenable file is absent, any other
// failure ends the game with FatalExit(6).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kMaxNameLength = 8;

// A capital letter or a digit: what a name is made of.
bool IsNameCharacter(uint8_t c);
// The capital of a small letter; any other code as it is.
uint8_t CapitalLetter(uint8_t c);
// A name a user file may have: 1..8 capital letters and digits.
bool IsProgramName(std::string_view name);
// The letters and digits of `text`, small letters made capital, cut to 8: what a name taken
// from elsewhere may keep when the user edits it.
std::string NameCharacters(std::string_view text);

// name + extension for a user file, the name cut to 8 characters. Empty when the cut name
// is not 1..8 letters and digits: such a name can never be a user file.
std::string UserFileName(std::string_view name, std::string_view extension);

// Reads at most `limit` bytes from the start of `fileName` into `bytes`. Returns false when
// the name is empty or the file cannot be opened.
bool ReadUserFile(std::string_view fileName, std::vector<uint8_t>& bytes, size_t limit);

// Calls `take` with successive chunks of the file until it returns false or the file ends.
// Returns false when the name is empty or the file cannot be opened.
template <typename Take>
bool ReadUserFileChunks(std::string_view fileName, Take&& take);

// Creates `fileName` anew and writes `bytes`.
void WriteUserFile(std::string_view fileName, std::span<const uint8_t> bytes);

// --- implementation of the template ---

bool OpenUserFile(std::string_view fileName, uint16_t& handle);
// Reads up to `count` bytes; returns how many (0 at the end). Ends the game on a failure.
size_t ReadUserChunk(uint16_t handle, uint8_t* buffer, size_t count);
void CloseUserFile(uint16_t handle);

template <typename Take>
bool ReadUserFileChunks(std::string_view fileName, Take&& take) {
  uint16_t handle;
  if (!OpenUserFile(fileName, handle)) return false;
  uint8_t buffer[4096];
  for (;;) {
    size_t got = ReadUserChunk(handle, buffer, sizeof buffer);
    if (got == 0 || !take(std::span<const uint8_t>(buffer, got))) break;
  }
  CloseUserFile(handle);
  return true;
}
