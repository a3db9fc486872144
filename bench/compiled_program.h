// A benchmark's program, written as lines and compiled by the game's own compiler.
#pragma once

#include <vector>

#include "lang/compiler.h"
#include "rules/arena.h"

inline ArenaProgram BenchProgram(const char* name, const std::vector<const char*>& lines) {
  ProgramText text;
  ClearProgramText(text);
  for (size_t i = 0; i < lines.size(); ++i) SetProgramLine(text, static_cast<int>(i), lines[i]);
  static CompiledProgram out;
  CompileRecords(text, out);
  return {name, std::vector<CodeRecord>(out.records, out.records + out.count)};
}
