// Where the command-line tools find read-only files the current directory lacks (the data
// file): set once by the program's main from its own location.
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& ToolDataFolders();
