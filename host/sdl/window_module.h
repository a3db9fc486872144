// The window host as the programs reach it: a module of its own (korvanta-window.so), loaded
// only when a window opens, so that the command-line tools and headless runs never map SDL and
// the audio, display and desktop libraries it pulls in. The module has one C entry point that
// hands out a table; its own code binds to the emulated PC and host code of the program that
// loads it, so the program takes it only from its own build (same version, same layouts).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdl/frame_window.h"
#include "pc/machine.h"

namespace host {

struct SdlOptions {
  bool fullscreen = false;
  int scale = 3;        // the window starts at 320 x 240 times this
  bool mute = false;    // no audio device at all
  std::string wavPath;  // also record the audio here
  // Test aid: save what the window shows once emulated time reaches this many seconds.
  double screenshotAt = -1;
  std::string screenshotPath;
  // Test aid: once the screenshot is saved, close the window twice (the game saves its
  // settings and ends at once).
  bool closeAfterScreenshot = false;
  std::string program = "korvanta";  // names the window's lines on standard error
};

struct SdlRun {
  SdlOptions options;
  pc::MachineSettings settings;
};

// False, with the reason on `err`, when the environment names no display (a variable set
// empty names none): SDL would fall back to an off-screen driver and the game run unseen. The
// programs ask before loading the module; `withoutWindow` is what runs without one.
inline bool DisplayNamed(std::ostream& err, const char* withoutWindow = "korvanta --headless") {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* value = std::getenv(name); value && *value) return true;
  }
  // The program is the first word of what runs without a window.
  const std::string_view without(withoutWindow);
  err << without.substr(0, without.find(' '))
      << ": no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n("
      << withoutWindow << " runs without a window)\n";
  return false;
}

// Raised whenever the table or what it passes changes shape.
inline constexpr int kWindowModuleVersion = 2;
inline constexpr const char* kWindowModuleFile = "korvanta-window.so";
inline constexpr const char* kWindowModuleEntry = "korvanta_window_module";

struct WindowModule {
  int version;          // kWindowModuleVersion as the module was built
  const char* release;  // KORVANTA_VERSION as the module was built
  size_t machineSize;   // sizeof(pc::Machine): a module of another build differs here first
  size_t runSize;       // sizeof(SdlRun)
  int (*runSdl)(const SdlRun& run, const std::function<void()>& game, std::ostream& out,
                std::ostream& err);
  int (*runFrameWindow)(const std::string& title, int width, int height, int scale, bool fullscreen,
                        const std::function<bool(const FrameWindowInput&)>& handle,
                        const std::function<void(std::vector<uint8_t>& rgb)>& draw);
};

// True when `m` was built from the same sources as the caller.
inline bool WindowModuleMatches(const WindowModule& m, const char* release) {
  return m.version == kWindowModuleVersion && std::string(m.release) == release &&
         m.machineSize == sizeof(pc::Machine) && m.runSize == sizeof(SdlRun);
}

}  // namespace host

// The module's entry point.
extern "C" const host::WindowModule* korvanta_window_module();
