// `korvanta lint`: every error of a program and the lints on one that compiles, written
// nowhere.
#pragma once

#include <string>
#include <vector>

// lint NAME|PATH.prg ... [--json]: exit 0 when clean, 1 on errors or warnings, 2 when a
// source cannot be read or the command line is wrong.
int LintCommand(const std::vector<std::string>& args);
