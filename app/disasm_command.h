// `korvanta disasm`: a code file listed as program text that compiles back to its bytes.
#pragma once

#include <string>
#include <vector>

// disasm NAME|PATH.cod: prints the program as source text. Exit status 0 when the text
// recompiles to the same bytes, 1 when some records cannot be written exactly, 2 when the
// file cannot be read.
int DisasmCommand(const std::vector<std::string>& args);
