// The debugger's picture: the field drawn with the battle's art at the moment and frame the
// session stands at, the sensing overlay, both tanks' machines, the shells, the breakpoints
// and the duel's time line, into a palette picture the hosts show or save.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "debug/debugger.h"

inline constexpr int kDebugWidth = 640;
inline constexpr int kDebugHeight = 444;
// The time line's strip at the bottom; a click at x in it seeks to DebugTimelineTurn.
inline constexpr int kDebugTimelineTop = 402;

// The battle's sprite sheet, the battle cell sheet (its small font) and the battle palette.
struct DebugArt {
  std::vector<uint8_t> sprites;        // 320 x 200
  std::vector<uint8_t> cells;          // 320 x 30
  std::array<uint8_t, 768> palette{};  // 0..63 levels
};

// Draws the session into `pixels` (kDebugWidth x kDebugHeight palette indices).
void RenderDebugView(const Debugger& d, const DebugArt& art, std::vector<uint8_t>& pixels);

// The turn a click at x on the time line stands for.
int DebugTimelineTurn(const Debugger& d, int x);

// The key list shown by F1 (and the window's help).
const char* DebugKeyHelp();
