// Key names of the scripts and the US keyboard layout, as set-1 scan codes the BIOS sees.
#include "host/common/keys.h"

#include <array>
#include <cctype>

namespace host {
namespace {

// Turns key names, chords and single characters into scan codes by searching constant tables.
// ParseKeyChord splits its text at the plus signs and hands the last part to LookupKeyName, while
// UsKeyForChar starts from a character and reports Shift apart from the key. The two lookups share
// the letter table, and nothing is remembered between calls.
struct NamedKey {
  const char* name;
  KeyCode key;
};

// An entry without a second value leaves extended at its default of false. Esc and Escape are two
// names for the same code.
constexpr NamedKey kNamedKeys[] = {
    {"F1", {0x3B}},         {"F2", {0x3C}},          {"F3", {0x3D}},         {"F4", {0x3E}},
    {"F5", {0x3F}},         {"F6", {0x40}},          {"F7", {0x41}},         {"F8", {0x42}},
    {"F9", {0x43}},         {"F10", {0x44}},         {"F11", {0x57}},        {"F12", {0x58}},
    {"Enter", {0x1C}},      {"Esc", {0x01}},         {"Escape", {0x01}},     {"Tab", {0x0F}},
    {"Backspace", {0x0E}},  {"Space", {0x39}},       {"Up", {0x48, true}},   {"Down", {0x50, true}},
    {"Left", {0x4B, true}}, {"Right", {0x4D, true}}, {"Home", {0x47, true}}, {"End", {0x4F, true}},
    {"PgUp", {0x49, true}}, {"PgDn", {0x51, true}},  {"Ins", {0x52, true}},  {"Del", {0x53, true}},
    {"Shift", {0x2A}},      {"Ctrl", {0x1D}},        {"Alt", {0x38}},
};

// Set-1 scan codes of the letter keys, A..Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The punctuation keys of a US keyboard: unshifted and shifted character, scan code.
struct PunctKey {
  char plain, shifted;
  uint8_t scan;
};
constexpr PunctKey kPunctKeys[] = {
    {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04},  {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07},  {'7', '&', 0x08}, {'8', '*', 0x09},  {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C},  {'=', '+', 0x0D}, {'[', '{', 0x1A},  {']', '}', 0x1B}, {';', ':', 0x27},
    {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
    {'/', '?', 0x35},  {' ', ' ', 0x39},
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because std::tolower is undefined for negative values other than EOF, and
    // char may be signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

// One-character names are settled by the letter table or by arithmetic and never reach kNamedKeys,
// so a punctuation mark fails here. On failure key keeps its old value.
bool LookupKeyName(std::string_view name, KeyCode& key) {
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (std::isalpha(c)) {
      key = {kLetterScan[std::toupper(c) - 'A'], false};
      return true;
    }
    if (std::isdigit(c)) {
      // The codes run from 1 to 9 and then 0, so 0 needs its own case: '7' gives 0x02 + 6 = 0x08,
      // '0' gives 0x0B.
      key = {static_cast<uint8_t>(c == '0' ? 0x0B : 0x02 + (c - '1')), false};
      return true;
    }
    return false;
  }
  for (const NamedKey& k : kNamedKeys) {
    if (EqualsNoCase(name, k.name)) {
      key = k.key;
      return true;
    }
  }
  return false;
}

// Resets chord first and fills it from left to right, so after a failure it can still hold
// modifiers already read. The error text is written only on failure.
bool ParseKeyChord(std::string_view text, KeyChord& chord, std::string& error) {
  chord = {};
  if (text.empty()) {
    error = "missing key name";
    return false;
  }
  size_t start = 0;
  for (;;) {
    size_t plus = text.find('+', start);
    // Without another plus sign the count is npos and substr takes the rest. In "Shift+F1" plus is
    // 5, so the first part is "Shift" and the next search starts at 6.
    std::string_view part =
        text.substr(start, plus == std::string_view::npos ? plus : plus - start);
    // Catches a leading, doubled or trailing plus sign. For "Ctrl+" start ends up equal to the
    // text's size, which substr accepts and answers with an empty view.
    if (part.empty()) {
      error = "empty part in key '" + std::string(text) + "'";
      return false;
    }
    if (plus == std::string_view::npos) {
      if (!LookupKeyName(part, chord.key)) {
        error = "unknown key name '" + std::string(part) + "'";
        return false;
      }
      return true;
    }
    if (EqualsNoCase(part, "Shift")) {
      // The bits are ORed in, so a repeated modifier changes nothing.
      chord.modifiers |= kModShift;
    } else if (EqualsNoCase(part, "Ctrl")) {
      chord.modifiers |= kModCtrl;
    } else if (EqualsNoCase(part, "Alt")) {
      chord.modifiers |= kModAlt;
    } else {
      error = "unknown modifier '" + std::string(part) + "' (Shift, Ctrl or Alt)";
      return false;
    }
    start = plus + 1;
  }
}

bool UsKeyForChar(char c, KeyCode& key, bool& shift) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') {
    key = {kLetterScan[u - 'a'], false};
    shift = false;
    return true;
  }
  if (u >= 'A' && u <= 'Z') {
    key = {kLetterScan[u - 'A'], false};
    shift = true;
    return true;
  }
  for (const PunctKey& p : kPunctKeys) {
    if (c == p.plain || c == p.shifted) {
      key = {p.scan, false};
      // Space has the same character in both columns, so the second test keeps Shift off for it.
      shift = (c == p.shifted && c != p.plain);
      return true;
    }
  }
  return false;
}

}  // namespace host
