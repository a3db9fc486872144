// Arbitrary text through the source loader and the compiler. Whatever compiles must come
// back from the disassembler as text that compiles to the same records.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "lang/compiler.h"
#include "lang/disasm.h"
#include "lang/source_file.h"

namespace {

void Check(const ProgramText& text) {
  CompiledProgram first;
  CompileResult r = CompileRecords(text, first);
  if (r != 0) {
    int line = CompileResultLine(r), error = CompileResultError(r);
    if (line < 1 || line > kProgramLines || error < 1 || error > 6 || first.count != 0) {
      __builtin_trap();
    }
    return;
  }
  if (first.count < 0 || first.count > kMaxCodeRecords) __builtin_trap();
  for (int k = 0; k < first.count; ++k) {
    const CodeRecord& rec = first.records[k];
    if (rec.opcode < 1 || rec.opcode > kInstructionCount) __builtin_trap();
  }
  Disassembly d = DisassembleProgram(std::span(first.records, size_t(first.count)));
  if (!d.problems.empty() || d.lines.size() > size_t(kProgramLines)) __builtin_trap();
  ProgramText again;
  ClearProgramText(again);
  for (size_t i = 0; i < d.lines.size(); ++i) {
    if (d.lines[i].size() > size_t(kProgramLineLength)) __builtin_trap();
    SetProgramLine(again, int(i), d.lines[i]);
  }
  CompiledProgram second;
  if (CompileRecords(again, second) != 0 || second.count != first.count ||
      std::memcmp(first.records, second.records, sizeof(CodeRecord) * size_t(first.count)) != 0) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As a source file the editor loads...
  ProgramText text;
  DecodeSourceFile(std::span(data, size), text);
  Check(text);
  // ...and as raw editor lines, every byte in place.
  ClearProgramText(text);
  std::memcpy(text.data(), data, std::min(size, sizeof text));
  Check(text);
  return 0;
}
