// Replay files for the tools: finding the game's last duel, reading and checking a record
// (replay, debug --replay, debug --last), and writing one (duel --record).
#pragma once

#include <optional>
#include <string>

#include "rules/replay_file.h"

// The game's last duel (lastduel.rpl, any case) in the current folder, else in the play
// folder; empty when there is none.
std::string LastDuelPath();
// The replay at `path`, or with `last` the last duel (its path put in `path`), read and
// parsed; nothing, with the reason on stderr after `who`, when it cannot be.
std::optional<Replay> LoadReplayFile(const std::string& who, std::string& path, bool last);
// The record run again and compared, whatever its format (an old one with a word on stderr
// that its inputs are not guarded).
ReplayDifference CheckReplay(const std::string& who, const std::string& path, const Replay& replay);
// Writes the replay beside its final name first, so that a failed write leaves an older file
// whole. False with a message on stderr.
bool WriteReplayFile(const std::string& path, const Replay& replay);
