// The command-line tools for players who write programs in their own editor:
// `korvanta compile` and `korvanta disasm`. Arguments are what follows the command word.
#pragma once

#include <string>
#include <vector>

// compile NAME|NAME.prg|PATH.prg ...: writes NAME.cod beside each source. Exit status 0 when
// every source compiled, 1 on a compile error, 2 when a source cannot be read (the worst).
int CompileCommand(const std::vector<std::string>& args);

// disasm NAME|PATH.cod: prints the program as source text. Exit status 0 when the text
// recompiles to the same bytes, 1 when some records cannot be written exactly, 2 when the
// file cannot be read.
int DisasmCommand(const std::vector<std::string>& args);
