// `korvanta replay`: a recorded series run again with every turn's state checked against the
// recording, and `duel --record`'s writing of such a file.
#pragma once

#include <string>
#include <vector>

#include "app/debug_command.h"
#include "rules/replay_file.h"

// replay FILE|--last [--debug]: exit 0 when every turn agrees, 1 at the first difference (with the
// duel and turn), 2 for a bad command line or a file that is not a replay.
int ReplayCommand(const std::vector<std::string>& args);

// The game's last duel in the current folder (lastduel.rpl, any case); empty when none.
std::string LastDuelPath();
// Duel `duel` (1-based) of a recorded series, for the debugger.
DebugDuel ReplayDuel(const Replay& replay, int duel);

// Writes the replay beside its final name first, so that a failed write leaves an older file
// whole. False with a message on stderr.
bool WriteReplayFile(const std::string& path, const Replay& replay);
