// `korvanta tournament`: every pair of programs on both sides, run side by side on all cores,
// with a table of wins, draws and broken-off duels.
#pragma once

#include <string>
#include <vector>

// The arguments follow the command word. Returns the exit status: 0 when the battles ran, 2
// for a bad command line or a program or field that cannot be loaded.
int TournamentCommand(const std::vector<std::string>& args);
