// A recorded duel series as a small text file: the programs' bytes, the field, the seed, the
// starts, the rules version, and a hash of the state after every turn, so that a later run
// can show exactly where it parts from the recording.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/arena.h"

// Changes whenever a change of the rules may change a recorded battle.
inline constexpr int kRulesVersion = 1;

struct ReplayTurn {
  int duel = 0;
  int turn = 0;
  uint64_t hash = 0;
};

struct ReplayEnd {
  int duel = 0;
  std::string end;  // DuelEndName
  int turns = 0;
};

struct Replay {
  int rulesVersion = kRulesVersion;
  ArenaProgram program1, program2;
  std::string fieldName;  // empty: the default field
  ArenaField field;
  ArenaOptions options;
  std::vector<ReplayTurn> turns;
  std::vector<ReplayEnd> ends;
};

// FNV-1a, 64 bits: the hash of a turn's trace record.
uint64_t StateHash(std::string_view record);

// Runs the series of `replay`'s inputs, filling its turns and ends.
void RecordReplay(Replay& replay);

std::string FormatReplay(const Replay& replay);
// Nothing, with a message naming the line, for a file that is not a replay.
std::optional<Replay> ParseReplay(std::string_view text, std::string& error);

// Re-runs the inputs and compares every turn; empty when all agree, otherwise where and how
// the run parted from the recording.
std::string VerifyReplay(const Replay& replay);
