// `korvanta versus`: A/B testing of two versions of a program against the same opponents,
// with paired seeds and starts and a sequential test that stops once the answer is clear.
#pragma once

#include <string>
#include <vector>

// Exit status 0 when the duels ran (whatever the verdict), 2 for a bad command line or a
// program or field that cannot be loaded.
int VersusCommand(const std::vector<std::string>& args);
