// What the two programs share when they start the emulated PC.
#include "app/launch.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

bool EnterPlayFolder(std::string& error) {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = fs::path(home) / ".local" / "share";
  } else {
    error = "neither XDG_DATA_HOME nor HOME is set";
    return false;
  }
  const fs::path folder = base / "korvanta";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec) fs::current_path(folder, ec);
  if (ec) {
    error = folder.string() + ": " + ec.message();
    return false;
  }
  return true;
}

std::vector<std::string> ReadOnlyFolders(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  std::vector<std::string> folders;
  // Beside the program (the build folder), then the installed data folder, found both
  // relative to the program (an install moved to another prefix) and where it was built for.
  const std::filesystem::path besideExe = exe.parent_path();
  for (const std::filesystem::path& base :
       {besideExe, besideExe.parent_path() / "share" / "korvanta",
        std::filesystem::path(KORVANTA_DATADIR)}) {
    if (base.empty()) continue;
    folders.push_back(base.string());
    folders.push_back((base / "demo").string());
  }
  return folders;
}
