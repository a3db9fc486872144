// `korvanta compile`: tank programs written in the player's own editor compiled into code
// files, exactly as the game's editor compiles and writes them.
#pragma once

#include <string>
#include <vector>

// compile NAME|NAME.prg|PATH.prg ...: writes NAME.cod beside each source. Exit status 0 when
// every source compiled, 1 on a compile error, 2 when a source cannot be read (the worst).
int CompileCommand(const std::vector<std::string>& args);
