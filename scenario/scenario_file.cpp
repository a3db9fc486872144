// Scenario files: reading and writing the 13 lines, and the start keys of the last line.
#include "scenario/scenario_file.h"

#include <algorithm>
#include <optional>

#include "base/fatal_exit.h"
#include "lang/user_file.h"

namespace {

constexpr uint8_t kEndOfFile = 0x1A;
// The first two lines hold the program and the field, the rest the description.
constexpr int kScenarioLines = 2 + kDescriptionLines;

void Assign(TextPageLine& line, std::string_view text) { line = MakePageLine(text); }

// Val's reading of a whole number: an optional sign, then decimal digits or "$" and
// hexadecimal digits, nothing else; it must fit 16 bits.
std::optional<int16_t> ParseWhole(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // A sign or "$" with no digit after it is no number, nor is empty text.
  if (i == text.size()) return std::nullopt;
  int32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // The value is at most 65535 before this step, so 32 bits cannot overflow.
    value = value * base + digit;
    // Decimal stays within the signed range; hexadecimal may use all 16 bits.
    if (value > (base == 16 ? 0xFFFF : 32768)) return std::nullopt;
  }
  if (negative) value = -value;
  // The loop lets 32768 through so that "-32768" can be read; without the minus sign it is refused
  // here.
  if (base == 10 && (value > 32767 || value < -32768)) return std::nullopt;
  // Hexadecimal wraps into the signed range: "$FFFF" gives -1 and "$8000" gives -32768.
  return int16_t(uint16_t(value & 0xFFFF));
}

}  // namespace

// Short input is no error: lines that never came keep the values of a new Scenario, and whatever
// follows the last expected line is ignored.
Scenario ParseScenario(std::span<const uint8_t> bytes) {
  Scenario s;
  int line = 0;
  std::string text;
  bool open = false;  // a line has begun and not ended
  auto finish = [&] {
    if (line == 0) {
      s.program = text.substr(0, kScenarioNameLength);
    } else if (line == 1) {
      s.field = text.substr(0, kScenarioNameLength);
    } else {
      // Both calls of finish first check line against kScenarioLines, which keeps this index
      // within the description.
      Assign(s.lines[line - 2], text);
    }
    ++line;
    text.clear();
    open = false;
  };
  for (size_t i = 0; i < bytes.size() && line < kScenarioLines; ++i) {
    const uint8_t b = bytes[i];
    if (b == kEndOfFile) break;
    if (b == '\r' || b == '\n') {
      // CR LF counts as one line end, as does either byte alone; without the skip each such pair
      // would add an empty line.
      if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      finish();
    } else {
      // Codes past the 64th are dropped, but the line still runs on to its own end.
      if (text.size() < 64) text.push_back(char(b));
      open = true;
    }
  }
  // Keeps a last line that stops at the end marker or the end of the data without a line end.
  if (open && line < kScenarioLines) finish();
  return s;
}

std::vector<uint8_t> ScenarioBytes(const Scenario& scenario) {
  std::vector<uint8_t> out;
  // Trailing spaces are not written, so padding does not survive a write and a read.
  auto put = [&](std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\r');
    out.push_back('\n');
  };
  put(scenario.program);
  put(scenario.field);
  for (const TextPageLine& line : scenario.lines) {
    const int length = std::min<int>(line.length, sizeof line.chars);
    put(std::string_view(reinterpret_cast<const char*>(line.chars), size_t(length)));
  }
  return out;
}

Scenario ReadScenario(std::string_view name) {
  const std::string file = UserFileName(name, ".scn");
  std::vector<uint8_t> bytes;
  bool ended = false;
  const bool opened = ReadUserFileChunks(file, [&](std::span<const uint8_t> chunk) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    // Thirteen lines of at most a few dozen codes each: no scenario needs more than this.
    ended =
        std::find(chunk.begin(), chunk.end(), kEndOfFile) != chunk.end() || bytes.size() > 65536;
    // False ends the reading early; bytes after the marker in the same chunk do no harm, as
    // ParseScenario stops at the marker too.
    return !ended;
  });
  if (!opened) FatalExit(6);
  return ParseScenario(bytes);
}

void WriteScenario(std::string_view name, const Scenario& scenario) {
  const std::string file = UserFileName(name, ".scn");
  if (file.empty()) FatalExit(6);
  WriteUserFile(file, ScenarioBytes(scenario));
}

// Finds the first "letter:" in the line, case-sensitively, and reads the number up to the next
// space. A missing key, a malformed number or one outside 0..max gives 255, which IsOpenValue
// takes as open: with max 9, "x:7" gives 7, but "x:12" and "x: 7" give 255.
uint8_t StartKey(const TextPageLine& line, char letter, int max) {
  const int length = std::min<int>(line.length, sizeof line.chars);
  const std::string_view text(reinterpret_cast<const char*>(line.chars), size_t(length));
  const char key[2] = {letter, ':'};
  const size_t at = text.find(std::string_view(key, 2));
  if (at == std::string_view::npos) return 255;
  std::string_view number = text.substr(at + 2);
  number = number.substr(0, number.find(' '));
  const std::optional<int16_t> value = ParseWhole(number);
  if (!value || *value < 0 || *value > max) return 255;
  return uint8_t(*value);
}

// Capital letters set tank 2 and small ones tank 1; the atoms have one key for both.
StartValues StartValuesOf(const TextPageLine& line) {
  StartValues v;
  v.x2 = StartKey(line, 'X', 9);
  v.y2 = StartKey(line, 'Y', 9);
  v.dir2 = StartKey(line, 'D', 3);
  v.x1 = StartKey(line, 'x', 9);
  v.y1 = StartKey(line, 'y', 9);
  v.dir1 = StartKey(line, 'd', 3);
  v.atoms = StartKey(line, 'a', 100);
  return v;
}

// An empty result means the name was refused, so callers must test for it.
std::string SafeFileName(std::string_view name) {
  return IsProgramName(name) ? std::string(name) : std::string();
}
