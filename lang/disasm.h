// Turns code records back into program text: one source line per instruction, labels
// L<index> on jump and handler targets, a counted instruction's three-record expansion
// shown as its one source line. Compiler output comes back as text that recompiles to the
// same bytes; whatever the source cannot say is listed as a problem.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "lang/instructions.h"

struct Disassembly {
  std::vector<std::string> lines;     // each at most 26 characters
  std::vector<std::string> problems;  // "record K: why"; empty when the text is exact
};

Disassembly DisassembleProgram(std::span<const CodeRecord> records);
