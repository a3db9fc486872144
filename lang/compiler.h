// The tank-language compiler: one pass over the program text, labels resolved at the end,
// the first error in reading order reported with its line; the code file written on success.
#pragma once

#include <cstdint>
#include <string_view>

#include "lang/instructions.h"
#include "lang/source_file.h"

enum CompileError : uint8_t {
  kUnknownInstruction = 1,
  kMissingOperand = 2,
  kBadOperand = 3,
  kInstructionRequired = 4,
  kUnknownLabel = 5,
  kProgramTooLong = 6,
};

// 0 when the program compiled, otherwise line × 128 + CompileError (line 1..250).
using CompileResult = uint16_t;

constexpr CompileResult MakeCompileResult(int line, CompileError error) {
  return static_cast<CompileResult>(line * 128 + error);
}
constexpr int CompileResultLine(CompileResult result) { return result / 128; }
constexpr int CompileResultError(CompileResult result) { return result % 128; }

struct CompiledProgram {
  CodeRecord records[kMaxCodeRecords];  // 1-based record k is records[k - 1]
  int count;
};

// Compiles `text` into `out` without touching any file. On an error `out.count` is 0.
// Operand bytes an instruction does not use are 0.
CompileResult CompileRecords(const ProgramText& text, CompiledProgram& out);

// Compiles `text` and, on success with at least one record, writes programName + ".cod"
// (the name cut to 8). A program without records succeeds and writes nothing; an error
// writes nothing. A failure writing the file ends with FatalExit(6).
CompileResult CompileProgram(const ProgramText& text, std::string_view programName);

// The program editor's message for errors 1..5, in the game's font codes; empty for 6.
std::string_view CompileErrorText(int error);
// The same messages, 1..6, as a terminal shows them (UTF-8).
const char* CompileErrorUtf8(int error);
