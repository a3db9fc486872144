// Arbitrary text through the headless script parser. A script that parses keeps every value
// within what the host relies on, and parsing it whole agrees with parsing it line by line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/script.h"

namespace {

// What the headless host takes for granted about a parsed command.
bool Sound(const host::ScriptCommand& c) {
  using host::ScriptOp;
  switch (c.op) {
    case ScriptOp::kWait:
      return std::isfinite(c.seconds) && c.seconds >= 0 && c.seconds <= host::kMaxWaitSeconds;
    case ScriptOp::kType:
      if (c.text.empty()) return false;
      for (char ch : c.text) {
        host::KeyCode key;
        bool shift;
        if (!host::UsKeyForChar(ch, key, shift)) return false;
      }
      return true;
    case ScriptOp::kMouse:
      return c.x >= 0 && c.x < 320 && c.y >= 0 && c.y < 200;
    case ScriptOp::kClick:
    case ScriptOp::kPress:
    case ScriptOp::kRelease:
      return c.buttons == host::kLeftButton || c.buttons == host::kRightButton;
    case ScriptOp::kSnap:
    case ScriptOp::kDump:
      return !c.text.empty() && c.text.find('\n') == std::string::npos;
    case ScriptOp::kKey:
    case ScriptOp::kKeycode:
    case ScriptOp::kFlags:
    case ScriptOp::kSettle:
    case ScriptOp::kQuit:
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<host::ScriptCommand> commands;
  host::ScriptError error;
  bool ok = host::ParseScript(text, commands, error);

  // The same text a line at a time: the first bad line is the one the whole parse names.
  std::vector<host::ScriptCommand> byLine;
  int badLine = 0;
  int lineNumber = 0;
  for (size_t pos = 0; pos < text.size() && badLine == 0;) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++lineNumber;
    std::optional<host::ScriptCommand> command;
    std::string message;
    if (!host::ParseScriptLine(text.substr(pos, end - pos), lineNumber, command, message)) {
      if (message.empty() || command) __builtin_trap();
      badLine = lineNumber;
    } else if (command) {
      if (command->line != lineNumber || !Sound(*command)) __builtin_trap();
      byLine.push_back(*command);
    }
    pos = end + 1;
  }

  if (ok != (badLine == 0)) __builtin_trap();
  if (!ok) {
    if (error.line != badLine || error.message.empty()) __builtin_trap();
    return 0;
  }
  if (commands.size() != byLine.size()) __builtin_trap();
  for (size_t i = 0; i < commands.size(); ++i) {
    const auto& a = commands[i];
    const auto& b = byLine[i];
    if (a.op != b.op || a.line != b.line || a.text != b.text || a.chord != b.chord || a.x != b.x ||
        a.y != b.y || a.buttons != b.buttons || a.character != b.character || a.scan != b.scan ||
        a.value != b.value || !(a.seconds == b.seconds)) {
      __builtin_trap();
    }
    if (i > 0 && a.line <= commands[i - 1].line) __builtin_trap();
  }
  return 0;
}
