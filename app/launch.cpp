// What the two programs share when they start the emulated PC.
#include "app/launch.h"

#include <dlfcn.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "host/sdl/window_module.h"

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

namespace {

// The program's own file; empty when /proc does not say (the command line's name is no safe
// guide to where the program lies).
std::filesystem::path ProgramFile() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

}  // namespace

const host::WindowModule* LoadWindowModule(const std::string& program,
                                           const std::string& withoutWindow) {
  static const host::WindowModule* loaded = nullptr;
  if (loaded) return loaded;
  namespace fs = std::filesystem;
  const fs::path exe = ProgramFile();
  std::vector<fs::path> candidates;
  if (!exe.empty()) {
    candidates.push_back(exe.parent_path() / host::kWindowModuleFile);
    candidates.push_back(exe.parent_path().parent_path() / KORVANTA_MODULEDIR /
                         host::kWindowModuleFile);
  }
  candidates.push_back(fs::path(KORVANTA_FULL_MODULEDIR) / host::kWindowModuleFile);
  // The first that is there; when none is, the installed one is what is missing.
  fs::path chosen = candidates.size() > 1 ? candidates[1] : candidates[0];
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (candidate.is_absolute() && fs::exists(candidate, ec)) {
      chosen = candidate;
      break;
    }
  }
  const std::string file = chosen.string();
  std::string problem;
  // Bound at once: a module that does not fit this program fails here, not half-way through.
  if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    using Entry = const host::WindowModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, host::kWindowModuleEntry));
    const host::WindowModule* table = entry ? entry() : nullptr;
    if (table && host::WindowModuleMatches(*table, KORVANTA_VERSION)) {
      loaded = table;
      return loaded;
    }
    problem = entry ? file + ": a window module of another build of korvanta"
                    : file + ": no entry point " + host::kWindowModuleEntry;
    dlclose(handle);
  } else {
    const char* reason = dlerror();
    problem = reason ? reason : "cannot be loaded";
    if (problem.find(file) == std::string::npos) problem = file + ": " + problem;
  }
  std::cerr << program << ": cannot load the window module (" << problem << "); " << withoutWindow
            << " runs without a window\n";
  return nullptr;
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
