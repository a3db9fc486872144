// Helpers shared by the language tests: program texts from lines, the scratch machine and
// the check for code that must end the program.
#pragma once

#include <string>
#include <vector>

#include "lang/source_file.h"
#include "pc/machine.h"
#include "tests/common/halt_code.h"
#include "tests/common/scratch_machine.h"

inline ProgramText MakeText(const std::vector<std::string>& lines) {
  ProgramText text;
  ClearProgramText(text);
  for (size_t i = 0; i < lines.size(); ++i) SetProgramLine(text, int(i), lines[i]);
  return text;
}

using testing_common::HaltCode;
using testing_common::ScratchMachine;
