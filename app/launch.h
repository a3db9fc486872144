// What the two programs share when they start the emulated PC: where read-only files are
// found, and the fixed power-on moment of headless runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {
struct WindowModule;
}

// Every headless run powers on at the same moment, so runs repeat exactly (the game seeds
// its random draws from the clock): 15 June 1994, noon UTC.
inline constexpr int64_t kHeadlessStartTime = 771681600;

// A write past a file-size limit (ulimit -f) fails as any other write does, with its message,
// instead of killing the program with SIGXFSZ half-way through a save.
void IgnoreFileSizeSignal();

// Makes the user's play folder ($XDG_DATA_HOME/korvanta, by default ~/.local/share/korvanta)
// when missing and the current directory: where the game plays when started from the desktop
// menu. False, with the reason, when it cannot.
bool EnterPlayFolder(std::string& error);

// Where files the current directory lacks are read from: the data file and the demo files
// beside the program (a build tree) and in the installed data folder.
std::vector<std::string> ReadOnlyFolders(const char* argv0);

// The window host, a module of its own (host/sdl/window_module.h) loaded on first use. Only
// from this program's own build or install folders, never from the current directory or a
// path from the environment: beside the program (the build folder), then the installed module
// folder relative to the program and where it was built for. Null when it cannot be loaded,
// after one line on stderr that names the file and the reason and then `withoutWindow`, what
// runs without a window.
const host::WindowModule* LoadWindowModule(const std::string& program,
                                           const std::string& withoutWindow);
