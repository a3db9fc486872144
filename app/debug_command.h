// `korvanta debug`: the time-travel debugger of two tank programs, in a window or headless
// with a script of debugger commands and snapshots.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "debug/debugger.h"
#include "rules/replay_file.h"

struct DebugRunOptions {
  std::string script;  // headless when set
  std::string snapDir = ".";
  std::string dataFile;  // korvanta.dat
  int scale = 2;
  bool fullscreen = false;
  int startTurn = 0;  // the turn the debugger opens at
  bool csv = false;   // the script's log of stops as CSV
};

// The window the game's program lends the debugger (the command-line library has no SDL):
// shows `draw`'s RGB frames of width x height, feeds key names (as SDL names them, with
// shift) and clicks to `handle` until it returns false or the window is closed.
struct DebugWindowEvent {
  bool click = false;
  std::string key;
  bool shift = false;
  int x = 0, y = 0;  // a click, in frame pixels
};
using DebugWindowRunner = int (*)(const char* title, int width, int height, int scale,
                                  bool fullscreen,
                                  const std::function<bool(const DebugWindowEvent&)>& handle,
                                  const std::function<void(std::vector<uint8_t>& rgb)>& draw);
extern DebugWindowRunner debugWindowRunner;

// The debugger opened on a duel given directly (a replay file opens it so). Returns the exit
// status: 0, or 2 for a bad script or a data file that cannot be read.
int RunDebugger(const DebugDuel& duel, const DebugRunOptions& options);

// A duel for the debugger from programs, a field and options already loaded (a replay's),
// with each program's source text from a NAME.prg here that compiles to exactly its code.
DebugDuel MakeDebugDuel(const ArenaProgram& a, const ArenaProgram& b, const ArenaField& field,
                        const ArenaOptions& options);

// Duel `duel` (1-based) of a recorded series, for the debugger.
DebugDuel ReplayDuel(const Replay& replay, int duel);

// `korvanta debug A B [options]` after the command word.
int DebugCommand(const std::vector<std::string>& args);

// The debugger's picture at the moment as RGB (kDebugWidth x kDebugHeight).
void DebugFrameRgb(const Debugger& d, const struct DebugArt& art, std::vector<uint8_t>& rgb);
// Acts on one key of the window (SDL's key names); false when the key leaves.
bool DebugKey(Debugger& d, const std::string& key, bool shift);
