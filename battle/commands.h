// The arena's command lines: `korvanta duel` (one series between two programs, with an
// optional trace) and `korvanta tournament` (every pair on both sides, on all cores).
#pragma once

#include <string>
#include <vector>

// The arguments follow the command word. Both return the process exit status: 0 when the
// battles ran, 2 for a bad command line or a program or field that cannot be loaded.
int DuelCommand(const std::vector<std::string>& args);
int TournamentCommand(const std::vector<std::string>& args);
