// `korvanta duel`: one series between two programs by the rules alone, with an optional
// turn-by-turn trace of JSON lines.
#pragma once

#include <string>
#include <vector>

// The arguments follow the command word. Returns the exit status: 0 when the battles ran, 2
// for a bad command line or a program or field that cannot be loaded.
int DuelCommand(const std::vector<std::string>& args);
