// Files the hosts write for the user (snapshots, dumps): written beside the target under a
// temporary name and renamed over it only when complete, so a failed write never harms an
// older file, and something that is not a plain file is never written to or replaced.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace host {

// Runs `write` on a temporary file beside `path` and renames it to `path` when `write`
// returned true and every byte reached the disk. The temporary is gone afterwards either way.
// False, touching nothing, when `path` exists and is no regular file.
bool ReplaceFile(const std::string& path, const std::function<bool(FILE*)>& write);

// Bytes safe to show on a terminal: printable ASCII as it is, every other byte as \xNN.
std::string EscapeForTerminal(std::string_view text);

}  // namespace host
