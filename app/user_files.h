// The user files the command-line tools name: a program or field name checked and resolved
// in a folder by the emulated DOS's own rule, host files read in pieces with a cap, and
// host files written safely.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A name given as NAME or NAME.ext: 1..8 letters and digits, in capitals, the extension
// (any case) cut off. Nothing else may reach a path.
std::optional<std::string> UserFileBase(std::string_view given, std::string_view extension);

// The file of `folder` that the game would open for `name` (see pc::FindCaseless); only
// regular files count.
// `unusable`, when given, is set when the name is there but no regular file (a device, a FIFO,
// a folder, a link to one).
std::optional<std::filesystem::path> FindUserFile(const std::filesystem::path& folder,
                                                  std::string_view name, bool* unusable = nullptr);

// A user file named on the command line as NAME, NAME.ext or PATH.ext: the host file and the
// program's name (the base name in capitals, cut to 8).
struct NamedFile {
  std::filesystem::path path;
  std::string name;
};
// Fails with a message when the name is no program name or no such file exists.
std::optional<NamedFile> ResolveNamedFile(const std::string& arg, const std::string& extension,
                                          std::string& error);

// Reads a regular host file in pieces until `take` returns false or the file ends; false
// when it cannot be opened or read, or is no regular file.
bool ReadHostFile(const std::filesystem::path& path,
                  const std::function<bool(std::span<const uint8_t>)>& take);
// The first `limit` bytes of a host file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadHostPrefix(const std::filesystem::path& path, size_t limit);

// Writes `text` through host::ReplaceFile: a fresh temporary beside `path`, renamed into
// place when whole, so a failed write leaves the old file whole and no device, FIFO or link
// is ever written through. False (the temporary removed) when it fails.
bool WriteHostFileSafely(const std::filesystem::path& path, std::string_view text);

// `count` bytes of a regular host file from byte `offset` on (fewer where it ends), or
// nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadHostRange(const std::filesystem::path& path,
                                                  uint64_t offset, size_t count);

// Text read a line at a time (LF or CR LF ends one), from a regular host file or, for "-",
// standard input: `take` gets each line without its end and its number, and stops the
// reading by returning false. A line longer than `maxLine` is refused, never collected.
enum class LineRead { kDone, kUnreadable, kLineTooLong, kStopped };
LineRead ReadHostLines(const std::string& path, size_t maxLine,
                       const std::function<bool(std::string_view, int)>& take);
