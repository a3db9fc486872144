// The user files the command-line tools name: a program or field name checked and resolved
// in a folder by the emulated DOS's own rule, and host files read in pieces with a cap.
#include "app/user_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/common/safe_write.h"
#include "pc/dos_files.h"

namespace fs = std::filesystem;

namespace {

// Capitals only, so callers put a name through UpperName first.
bool IsNameCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The size test must come first: with a shorter `s` the start of the substring would wrap around.
bool EndsWithCaseless(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() &&
         pc::UpperName(s.substr(s.size() - tail.size())) == pc::UpperName(tail);
}

}  // namespace

std::optional<std::string> UserFileBase(std::string_view given, std::string_view extension) {
  std::string name = pc::UpperName(given);
  // The name must be longer than the extension, so a bare ".cod" is not cut to nothing; its dot
  // then fails the character test below.
  if (name.size() > extension.size() && EndsWithCaseless(name, extension)) {
    name.resize(name.size() - extension.size());
  }
  // Measured after the cut, so "ABCDEFGH.cod" passes with its eight letters though it was given as
  // twelve characters.
  if (name.empty() || name.size() > 8) return std::nullopt;
  if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) return std::nullopt;
  return name;
}

std::optional<fs::path> FindUserFile(const fs::path& folder, std::string_view name,
                                     bool* unusable) {
  // An empty folder means the current one. Only the search needs the "."; the path returned stays
  // a bare file name.
  const std::string where = folder.empty() ? std::string(".") : folder.string();
  std::string found;
  // A missing name leaves `unusable` as it was, so the caller must set it to false beforehand.
  if (!pc::FindCaseless(where, name, found) || found.empty()) return std::nullopt;
  fs::path path = folder / found;
  std::error_code ec;
  // This follows links, so a link to a regular file counts. With the error code a failed query
  // throws nothing and ends up here as unusable.
  if (!fs::is_regular_file(path, ec)) {
    if (unusable) *unusable = true;
    return std::nullopt;
  }
  return path;
}

std::optional<NamedFile> ResolveNamedFile(const std::string& arg, const std::string& extension,
                                          std::string& error) {
  // Another extension is not replaced: "duel.txt" becomes "duel.txt.cod", and the dot left in its
  // base name is refused below.
  const fs::path path(EndsWithCaseless(arg, extension) ? arg : arg + extension);
  std::string base = path.filename().string();
  // The file name now ends in the extension, so the subtraction cannot wrap; an empty argument
  // leaves an empty base, refused below.
  base.resize(base.size() - extension.size());
  // Only the first eight characters are checked and kept as the name, while the search below uses
  // the full file name: "longprogram.cod" is looked up whole and named LONGPROG.
  const std::string name = pc::UpperName(base.substr(0, 8));
  if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameCharacter)) {
    error = path.filename().string() + ": not a program name (letters and digits only)";
    return std::nullopt;
  }
  bool unusable = false;
  const std::optional<fs::path> found =
      FindUserFile(path.parent_path(), path.filename().string(), &unusable);
  if (!found) {
    error = name + extension + ": cannot open " + path.string() +
            (unusable ? " (no regular file)" : "");
    return std::nullopt;
  }
  return NamedFile{*found, name};
}

// Pieces may already have reached `take` when a later read fails, so on false the caller must drop
// what it collected.
bool ReadHostFile(const fs::path& path, const std::function<bool(std::span<const uint8_t>)>& take) {
  // Only regular files: a FIFO or a device could block or never end.
  const int fd = pc::OpenRegularFile(path.string());
  if (fd < 0) return false;
  uint8_t buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    // The end and errors are tested before the call, so `take` never gets an empty piece. Its
    // false ends the loop with `ok` still true: stopping early is no failure.
    if (got <= 0 || !take(std::span<const uint8_t>(buffer, size_t(got)))) break;
  }
  ::close(fd);
  return ok;
}

std::optional<std::vector<uint8_t>> ReadHostPrefix(const fs::path& path, size_t limit) {
  std::vector<uint8_t> bytes;
  const bool read = ReadHostFile(path, [&](std::span<const uint8_t> b) {
    // The size never passes the limit, so the subtraction cannot wrap. With a limit of 6000 and
    // full pieces, 4096 bytes are taken, then 1904, and the reading stops.
    bytes.insert(bytes.end(), b.begin(), b.begin() + std::min(b.size(), limit - bytes.size()));
    return bytes.size() < limit;
  });
  if (!read) return std::nullopt;
  return bytes;
}

bool WriteHostFileSafely(const std::filesystem::path& path, std::string_view text) {
  return host::ReplaceFile(path.string(), [&](FILE* f) {
    // A short write counts as failure; an empty text succeeds, as 0 equals 0.
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
  });
}

std::optional<std::vector<uint8_t>> ReadHostRange(const fs::path& path, uint64_t offset,
                                                  size_t count) {
  const int fd = pc::OpenRegularFile(path.string());
  if (fd < 0) return std::nullopt;
  // The whole count is allocated before anything is read, so the caller should keep it within
  // reason.
  std::vector<uint8_t> bytes(count);
  size_t got = 0;
  bool ok = true;
  while (got < count) {
    // One call may return less than asked, so each goes on from the bytes already in, both in the
    // file and in the buffer.
    const ssize_t n = ::pread(fd, bytes.data() + got, count - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  // Cuts off the part the file did not fill; an offset at or past the end gives an empty vector,
  // not nothing.
  bytes.resize(got);
  return bytes;
}

LineRead ReadHostLines(const std::string& path, size_t maxLine,
                       const std::function<bool(std::string_view, int)>& take) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? 0 : pc::OpenRegularFile(path);
  if (fd < 0) return LineRead::kUnreadable;
  std::string line;
  int number = 0;
  LineRead result = LineRead::kDone;
  auto endLine = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Numbers start at 1. The view is into `line`, which is cleared and reused, so it holds only
    // during the call.
    return take(line, ++number);
  };
  uint8_t buffer[65536];
  for (bool reading = true; reading;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) result = LineRead::kUnreadable;
    if (got <= 0) {
      // A last line without LF is still delivered at the end of the file, but not after a read
      // error, where it may be incomplete.
      if (got == 0 && !line.empty() && !endLine()) result = LineRead::kStopped;
      break;
    }
    for (ssize_t i = 0; i < got && reading; ++i) {
      if (buffer[i] != '\n') {
        // One byte over the bound for the CR of a CR LF.
        if (line.size() > maxLine) {
          result = LineRead::kLineTooLong;
          reading = false;
        } else {
          line += char(buffer[i]);
        }
        continue;
      }
      if (!endLine()) {
        result = LineRead::kStopped;
        reading = false;
      }
      // Cleared only after `take` has returned, keeping its memory for the next line.
      line.clear();
    }
  }
  // Standard input belongs to the process and stays open.
  if (!standardInput) ::close(fd);
  return result;
}
