// Scripts of the headless runs: a timeline of input and snapshots, one command a line.
#include "host/common/script.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace host {
namespace {

// The carriage return counts as blank because ParseScript cuts lines at the newline only: in text
// with CRLF ends each line still carries its '\r', and Trim and Words drop it here.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Cuts the comment off and resolves the \# and \\ escapes.
std::string StripComment(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Escapes are tested before the comment mark, so "type \#1" gives "type #1" though a blank
    // stands before the '#'. A backslash before any other character stays as it is.
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '#' || line[i + 1] == '\\')) {
      out += line[++i];
      continue;
    }
    // A '#' starts a comment only at the start of the line or after a blank, so "type C#" keeps
    // its last character. The test for i == 0 also keeps line[i - 1] within the line.
    if (c == '#' && (i == 0 || IsBlank(line[i - 1]))) break;
    out += c;
  }
  return out;
}

// The words are views into the caller's text, which must outlive them.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// A whole number, decimal or 0x hex, within [lo, hi].
bool ParseInt(std::string_view s, long lo, long hi, long& value) {
  int base = 10;
  // A bare "0x" is too short for the prefix. It is read as decimal, stops after the 0 and fails
  // the whole-length test below.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  // The error code is tested first because a failed conversion leaves value unset, and the callers
  // pass uninitialised variables. Comparing the end pointer refuses trailing characters, as in
  // "12a".
  return ec == std::errc() && end == s.data() + s.size() && value >= lo && value <= hi;
}

bool ParseButton(std::string_view s, uint16_t& buttons) {
  if (s == "left") {
    buttons = kLeftButton;
  } else if (s == "right") {
    buttons = kRightButton;
  } else {
    return false;
  }
  return true;
}

// A file name without a folder: no '/', not "." or "..", no control characters.
bool EndsWithCaseless(std::string_view s, std::string_view tail) {
  // Only s is lowered, so tail must be given in lower case: "shot.PNG" matches ".png".
  if (s.size() < tail.size()) return false;
  s = s.substr(s.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != tail[i]) return false;
  }
  return true;
}

bool IsBaseName(std::string_view s) {
  if (s.empty() || s == "." || s == "..") return false;
  for (char c : s) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

// True with an empty command means a blank line or one with only a comment; false means error
// holds the reason. Command names and button names are matched in lower case only.
bool ParseScriptLine(std::string_view rawLine, int lineNumber,
                     std::optional<ScriptCommand>& command, std::string& error) {
  command.reset();
  std::string stripped = StripComment(rawLine);
  // line, name, rest and args all point into stripped, so it has to live until the end; what the
  // command keeps is copied into its own string.
  std::string_view line = Trim(stripped);
  if (line.empty()) return true;

  size_t nameEnd = 0;
  while (nameEnd < line.size() && !IsBlank(line[nameEnd])) ++nameEnd;
  std::string_view name = line.substr(0, nameEnd);
  // rest keeps the blanks between words, which type, snap and dump need: "type a  b" types both
  // spaces, while args would lose them.
  std::string_view rest = Trim(line.substr(nameEnd));
  std::vector<std::string_view> args = Words(rest);

  ScriptCommand c;
  c.line = lineNumber;
  auto wantArgs = [&](size_t n, const char* usage) {
    if (args.size() == n) return true;
    error = std::string(args.size() < n ? "missing argument" : "too many arguments") +
            ", expected: " + usage;
    return false;
  };

  if (name == "wait") {
    if (!wantArgs(1, "wait SECONDS")) return false;
    std::string_view s = args[0];
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also accepts "inf" and "nan". A NaN is neither below 0 nor above the limit, so
    // only isfinite stops it.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < 0 ||
        v > kMaxWaitSeconds) {
      error = "bad number of seconds '" + std::string(s) + "'";
      return false;
    }
    c.op = ScriptOp::kWait;
    c.seconds = v;
  } else if (name == "key") {
    if (!wantArgs(1, "key NAME (e.g. F6, Enter, Shift+F1, Ctrl+W)")) return false;
    c.op = ScriptOp::kKey;
    if (!ParseKeyChord(args[0], c.chord, error)) return false;
  } else if (name == "type") {
    if (rest.empty()) {
      error = "missing argument, expected: type TEXT";
      return false;
    }
    // The key and shift found here are dropped; the loop only makes sure that every character can
    // be typed, so a bad one is reported with its line while parsing.
    for (char ch : rest) {
      KeyCode key;
      bool shift;
      if (!UsKeyForChar(ch, key, shift)) {
        error = "cannot type character code " + std::to_string(static_cast<unsigned char>(ch)) +
                " on a US keyboard";
        return false;
      }
    }
    c.op = ScriptOp::kType;
    c.text = std::string(rest);
  } else if (name == "mouse") {
    if (!wantArgs(2, "mouse X Y")) return false;
    long x, y;
    if (!ParseInt(args[0], 0, 319, x) || !ParseInt(args[1], 0, 199, y)) {
      error = "mouse position must be whole numbers within 0..319, 0..199";
      return false;
    }
    c.op = ScriptOp::kMouse;
    c.x = static_cast<int>(x);
    c.y = static_cast<int>(y);
  } else if (name == "click" || name == "press" || name == "release") {
    if (!wantArgs(1, "left or right")) return false;
    if (!ParseButton(args[0], c.buttons)) {
      error = "unknown button '" + std::string(args[0]) + "' (left or right)";
      return false;
    }
    c.op = name == "click" ? ScriptOp::kClick
                           : (name == "press" ? ScriptOp::kPress : ScriptOp::kRelease);
  } else if (name == "snap" || name == "dump") {
    if (rest.empty()) {
      error = "missing file name";
      return false;
    }
    if (!IsBaseName(rest)) {
      error = "'" + std::string(rest) + "' is not a plain file name: " + std::string(name) +
              " writes only into the snap folder (--snap-dir)";
      return false;
    }
    // The snap folder may hold other files (the data file, settings): a snapshot only ever
    // writes a picture or a dump under its own kind of name.
    const std::string_view wanted = name == "snap" ? ".png" : ".vga";
    // The length test refuses a name that is nothing but the ending: ".png" has 4 characters and
    // fails, "a.png" has 5 and passes.
    if (rest.size() <= wanted.size() || !EndsWithCaseless(rest, wanted)) {
      error = "'" + std::string(rest) + "': a " + std::string(name) + " file's name ends in " +
              std::string(wanted);
      return false;
    }
    c.op = name == "snap" ? ScriptOp::kSnap : ScriptOp::kDump;
    c.text = std::string(rest);
  } else if (name == "keycode") {
    if (!wantArgs(2, "keycode CHARACTER SCAN")) return false;
    long ch, scan;
    // Either number may be hex: "keycode 0 0x3B" gives character 0 and scan 59. The range check
    // makes the casts to a byte lossless.
    if (!ParseInt(args[0], 0, 255, ch) || !ParseInt(args[1], 0, 255, scan)) {
      error = "character and scan code must be numbers within 0..255";
      return false;
    }
    c.op = ScriptOp::kKeycode;
    c.character = static_cast<uint8_t>(ch);
    c.scan = static_cast<uint8_t>(scan);
  } else if (name == "flags") {
    if (!wantArgs(1, "flags VALUE")) return false;
    long v;
    if (!ParseInt(args[0], 0, 255, v)) {
      error = "flags must be a number within 0..255";
      return false;
    }
    c.op = ScriptOp::kFlags;
    c.value = static_cast<uint8_t>(v);
  } else if (name == "settle" || name == "quit") {
    // name is a view with no terminating zero, hence the copy; the temporary string lives until
    // the call has returned.
    if (!wantArgs(0, std::string(name).c_str())) return false;
    c.op = name == "settle" ? ScriptOp::kSettle : ScriptOp::kQuit;
  } else {
    error = "unknown command '" + std::string(name) + "'";
    return false;
  }
  // Assigned only once everything has been checked, so a failed line never hands back a
  // half-filled command.
  command = std::move(c);
  return true;
}

// Stops at the first bad line; commands then holds those read before it. On success error is left
// as it was.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, ScriptError& error) {
  commands.clear();
  int lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    // Blank and comment lines count too, so numbers start at 1 and match the text as an editor
    // shows it.
    ++lineNumber;
    std::optional<ScriptCommand> command;
    std::string message;
    if (!ParseScriptLine(text.substr(pos, end - pos), lineNumber, command, message)) {
      error = {lineNumber, message};
      return false;
    }
    if (command) commands.push_back(std::move(*command));
    // Steps over the newline. For "wait 1\nquit" pos goes 0, 7, 12 and the loop ends past the 11
    // characters; a newline at the very end adds no further line.
    pos = end + 1;
  }
  return true;
}

}  // namespace host
