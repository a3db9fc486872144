// Arbitrary bytes through the code-file reader and the disassembler. Records that the
// disassembler writes without a problem must recompile to exactly those bytes.
#include "lang/code_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "lang/compiler.h"
#include "lang/disasm.h"
#include "lang/source_file.h"

// Decodes the input into a fixed array of records, then sends them through DisassembleProgram and
// CompileRecords, trapping as soon as a stage breaks a bound or the round trip differs. The
// decoded count drives each later step. Input that is refused, or whose disassembly reports
// problems, ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CodeRecord area[kMaxCodeRecords];
  int count = DecodeCodeFile(std::span(data, size), area);
  if (count < 0) {
    // A refusal is accepted only for a length that is no multiple of 3, so refusing 6 bytes traps.
    if (size % 3 == 0 || size >= size_t(kMaxCodeRecords) * 3) __builtin_trap();
    return 0;
  }
  if (count > kMaxCodeRecords || std::memcmp(area, data, size_t(count) * 3) != 0) __builtin_trap();
  Disassembly d = DisassembleProgram(std::span<const CodeRecord>(area, size_t(count)));
  if (d.lines.size() > size_t(count)) __builtin_trap();
  if (!d.problems.empty()) return 0;
  ProgramText text;
  ClearProgramText(text);
  for (size_t i = 0; i < d.lines.size(); ++i) {
    if (d.lines[i].size() > size_t(kProgramLineLength)) __builtin_trap();
    SetProgramLine(text, int(i), d.lines[i]);
  }
  CompiledProgram back;
  if (CompileRecords(text, back) != 0 || back.count != count ||
      std::memcmp(back.records, area, size_t(count) * 3) != 0) {
    __builtin_trap();
  }
  return 0;
}
