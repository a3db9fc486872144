// Key names of the scripts and the US keyboard layout, as set-1 scan codes the BIOS sees.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

struct KeyCode {
  uint8_t scan = 0;
  bool extended = false;  // sent with the E0h prefix (grey cursor block, right Ctrl/Alt)
  bool operator==(const KeyCode&) const = default;
};

// Modifier bits of a chord such as Shift+F1.
enum Modifier : unsigned { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

struct KeyChord {
  KeyCode key;
  unsigned modifiers = 0;
  bool operator==(const KeyChord&) const = default;
};

inline constexpr KeyCode kLeftShiftKey{0x2A, false};
inline constexpr KeyCode kLeftCtrlKey{0x1D, false};
inline constexpr KeyCode kLeftAltKey{0x38, false};

// Key by script name (case-insensitive): F1..F12, Enter, Esc, Up, Down, Left, Right, Home, End,
// PgUp, PgDn, Ins, Del, Tab, Backspace, Space, the letters and the digits.
bool LookupKeyName(std::string_view name, KeyCode& key);

// "F6", "Shift+F1", "Ctrl+W", "Alt+X": the last part is the key, the others modifiers.
bool ParseKeyChord(std::string_view text, KeyChord& chord, std::string& error);

// The key (and whether Shift is held) that types a printable ASCII character on a US keyboard.
bool UsKeyForChar(char c, KeyCode& key, bool& shift);

}  // namespace host
