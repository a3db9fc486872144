// `korvanta replay`: a recorded series run again with every turn's state checked against the
// recording, and `duel --record`'s writing of such a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/debug_command.h"
#include "rules/replay_file.h"

// replay FILE|--last [--debug]: exit 0 when every turn agrees, 1 at the first difference (with the
// duel and turn), 2 for a bad command line or a file that is not a replay.
int ReplayCommand(const std::vector<std::string>& args);

// The game's last duel (lastduel.rpl, any case) in the current folder, else in the play
// folder; empty when there is none.
std::string LastDuelPath();
// The replay at `path`, or with `last` the last duel (its path put in `path`), read and
// parsed; nothing, with the reason on stderr after `who`, when it cannot be.
std::optional<Replay> LoadReplayFile(const std::string& who, std::string& path, bool last);
// The record run again and compared, whatever its format (an old one with a word on stderr
// that its inputs are not guarded).
ReplayDifference CheckReplay(const std::string& who, const std::string& path,
                             const Replay& replay);
// Duel `duel` (1-based) of a recorded series, for the debugger.
DebugDuel ReplayDuel(const Replay& replay, int duel);

// Writes the replay beside its final name first, so that a failed write leaves an older file
// whole. False with a message on stderr.
bool WriteReplayFile(const std::string& path, const Replay& replay);
