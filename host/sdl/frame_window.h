// A plain window for pictures a tool draws itself (the program debugger): RGB frames scaled
// by whole steps, keys by their SDL names with Shift, left clicks in frame pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

struct FrameWindowInput {
  bool click = false;
  std::string key;
  bool shift = false;
  int x = 0, y = 0;
};

// Starts SDL's video. False, with the reason, when no display can be reached: SDL could not
// start, or fell back to a driver that shows nothing without being asked for one.
bool StartVideo(std::string& error);

// Runs until `handle` returns false or the window is closed; `draw` fills width x height RGB
// after every input. Returns 0, 1 when no window could be opened, or 2 when no display could
// be reached.
int RunFrameWindow(const std::string& title, int width, int height, int scale, bool fullscreen,
                   const std::function<bool(const FrameWindowInput&)>& handle,
                   const std::function<void(std::vector<uint8_t>& rgb)>& draw);

}  // namespace host
