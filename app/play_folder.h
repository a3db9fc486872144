// Where the game plays when started from the desktop menu (--play-folder): a header of its
// own, as both programs and the command-line tools that look for its files need it.
#pragma once

#include <cstdlib>
#include <filesystem>

// $XDG_DATA_HOME/korvanta, by default ~/.local/share/korvanta; empty when neither variable
// names an absolute folder.
inline std::filesystem::path PlayFolderPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "korvanta";
  }
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share" / "korvanta";
  }
  return {};
}
