// `korvanta replay`: a recorded series run again with every turn's state checked against the
// recording, and `duel --record`'s writing of such a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

// What reads, checks and writes replay files, and the debugger that opens them.
#include "app/debug_command.h"
#include "app/replay_files.h"

// replay FILE|--last [--debug]: exit 0 when every turn agrees, 1 at the first difference (with the
// duel and turn), 2 for a bad command line or a file that is not a replay.
int ReplayCommand(const std::vector<std::string>& args);
