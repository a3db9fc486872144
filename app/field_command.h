// `korvanta field`: battlefields made and looked at from the command line.
#pragma once

#include <string>
#include <vector>

// field new NAME --size N [--seed S] [--symmetry mirror|rotate] [--density D] [--force]
// field show NAME [--png FILE]
// Exit status 0, 2 for a bad command line, a field that cannot be read or a file that
// exists (new without --force) or cannot be written.
int FieldCommand(const std::vector<std::string>& args);
