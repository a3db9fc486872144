// Files the hosts and the command-line tools write for the user (snapshots, dumps, sound,
// traces, replays, fields): written beside the target under a fresh temporary name and
// renamed over it only when complete, so a failed write never harms an older file, and
// something that is not a plain file is never written to or replaced.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace host {

// A file being written in place of `path`. Open makes the temporary (O_EXCL, beside the
// target, so a planted name or link is never followed); Commit renames it over the target
// when every byte reached the disk; anything else (Abandon, destruction) removes it and
// leaves the target as it was.
class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile() { Abandon(); }
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // False, touching nothing, when `path` exists and is no regular file, or no temporary can
  // be made in its folder.
  bool Open(const std::string& path);
  FILE* File() const { return file_; }
  bool IsOpen() const { return file_ != nullptr; }
  // Flushes, closes and renames; false (the target untouched) when any write failed.
  bool Commit();
  void Abandon();

 private:
  FILE* file_ = nullptr;
  std::string path_, temporary_;
};

// Runs `write` on a SafeFile for `path` and commits it when `write` returned true.
bool ReplaceFile(const std::string& path, const std::function<bool(FILE*)>& write);

// Outside text (names, paths, script lines) as it may be shown on a terminal: printable
// ASCII and printable UTF-8 characters as they are, every other byte (controls, escapes,
// broken sequences) as \xNN. Every message that echoes such text goes through it.
std::string EscapeForTerminal(std::string_view text);

}  // namespace host
