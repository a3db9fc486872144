// What the game's loader does to a source file without a word: lines cut at column 26,
// lines past the 250th dropped, and tabs, which are no separator in the tank language. The
// command-line tools say so on stderr; the text they compile stays the game's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lang/source_file.h"

// The same warnings, gathered from a file fed in pieces of any size; complete after Finish.
class SourceWarningScanner {
 public:
  // False once the end-of-file mark is read: nothing after it counts.
  bool Take(std::span<const uint8_t> bytes);
  std::vector<std::string> Finish();

 private:
  void EndLine();
  std::vector<std::string> warnings_;
  int line_ = 1, dropped_ = 0, firstDropped_ = 0;
  size_t length_ = 0;
  bool tab_ = false, content_ = false, lastWasCr_ = false, ended_ = false;
};

// One message a line concerned ("line 12: ..."), split into lines as the loader splits them.
std::vector<std::string> SourceFileWarnings(std::span<const uint8_t> bytes);

// A source file loaded as the game's editor loads it, in one pass, with the loader's
// warnings. A message (and no text) when it cannot be read, is no regular file, or is too
// long for the editor to load.
std::optional<std::string> LoadSourceForTools(const std::filesystem::path& path, ProgramText& text,
                                              std::vector<std::string>& warnings);
