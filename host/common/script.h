// Scripts of the headless runs: a timeline of input and snapshots, one command a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/keys.h"

namespace host {

enum class ScriptOp {
  kWait,     // seconds
  kKey,      // chord
  kType,     // text
  kMouse,    // x, y
  kClick,    // buttons
  kPress,    // buttons
  kRelease,  // buttons
  kSnap,     // text = file name, without a folder
  kDump,     // text = file name, without a folder
  kKeycode,  // character, scan
  kFlags,    // value
  kSettle,
  kQuit,
};

inline constexpr uint16_t kLeftButton = 1, kRightButton = 2;

struct ScriptCommand {
  ScriptOp op = ScriptOp::kWait;
  int line = 0;
  double seconds = 0;
  KeyChord chord;
  std::string text;
  int x = 0, y = 0;
  uint16_t buttons = 0;
  uint8_t character = 0, scan = 0, value = 0;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// The longest single wait a script may ask for, in seconds.
inline constexpr double kMaxWaitSeconds = 1e6;

// Parses one line. Blank lines and comments give no command. A '#' at the start of the line or
// after a blank starts a comment; in `type` text write \# for a '#' and \\ for a '\'.
bool ParseScriptLine(std::string_view line, int lineNumber, std::optional<ScriptCommand>& command,
                     std::string& error);

// Parses a whole script; stops at the first bad line.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, ScriptError& error);

}  // namespace host
