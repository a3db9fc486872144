// Arbitrary bytes through the scenario reader and the start keys; what is read writes back
// as 13 lines that read back the same, blanks at the ends aside.
#include "scenario/scenario_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace {

std::string_view Trimmed(const TextPageLine& line) {
  std::string_view text(reinterpret_cast<const char*>(line.chars), line.length);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Scenario s = ParseScenario(std::span(data, size));
  if (s.program.size() > 8 || s.field.size() > 8) __builtin_trap();
  for (const TextPageLine& line : s.lines) {
    if (line.length > 28) __builtin_trap();
  }
  const StartValues v = StartValuesOf(s.lines[10]);
  for (uint8_t c : {v.x1, v.y1, v.x2, v.y2}) {
    if (c != 255 && c > 9) __builtin_trap();
  }
  if ((v.dir1 != 255 && v.dir1 > 3) || (v.dir2 != 255 && v.dir2 > 3)) __builtin_trap();
  if (v.atoms != 255 && v.atoms > 100) __builtin_trap();
  // Lines that hold a line end or the end-of-file mark cannot come back as they were.
  const std::vector<uint8_t> bytes = ScenarioBytes(s);
  const Scenario back = ParseScenario(bytes);
  for (size_t i = 0; i < s.lines.size(); ++i) {
    if (Trimmed(back.lines[i]) != Trimmed(s.lines[i])) __builtin_trap();
  }
  return 0;
}
