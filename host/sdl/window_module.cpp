// The window module's entry point: the window host's two runs in a table.
#include "host/sdl/window_module.h"

#include "host/sdl/frame_window.h"
#include "host/sdl/sdl_host.h"

extern "C" __attribute__((visibility("default"))) const host::WindowModule*
korvanta_window_module() {
  static const host::WindowModule table = {
      host::kWindowModuleVersion, KORVANTA_VERSION, sizeof(pc::Machine),
      sizeof(host::SdlRun),       &host::RunSdl,    &host::RunFrameWindow,
  };
  return &table;
}
