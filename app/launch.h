// What the two programs share when they start the emulated PC: where read-only files are
// found, and the fixed power-on moment of headless runs.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace CLI {
class App;
}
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

// The options both programs take for where they run: in a window, or headless on a virtual
// clock driven by a script.
struct HostOptions {
  bool help = false, version = false, headless = false, fullscreen = false, mute = false;
  bool playFolder = false;
  int scale = 3;
  double maxSeconds = 3600;
  std::string script, snapDir = ".", wav;
  // A test aid, left out of the help: save what the window shows at emulated second S.
  std::vector<std::string> screenshot;
  double screenshotAt = -1;
};

// Adds the options to `app`; --mute and --wav only for a program with sound.
void AddHostOptions(CLI::App& app, HostOptions& options, bool withSound);

// Checks what was given after parsing. False, after one line on stderr naming `program`.
bool CheckHostOptions(const std::string& program, HostOptions& options);

// Parses the command line of `program`, its host options already added to `app`, and checks
// them. True to go on; false with the status to leave with: 0 after --help (the text
// `help` writes) or --version, 2 after a bad command line (one line on stderr naming it).
bool ParseHostCommandLine(const std::string& program, CLI::App& app, HostOptions& options, int argc,
                          char** argv, const std::function<void(std::ostream&)>& help, int& status);

// Runs `run` on the chosen host, in the play folder when asked, on a machine of `settings`;
// `withoutWindow` is what runs without a window, named when the window cannot open. The
// status to leave with.
int RunOnHost(const std::string& program, const std::string& withoutWindow,
              const HostOptions& options, pc::MachineSettings settings,
              const std::function<void()>& run);
