// A recorded duel series as a small text file: the programs' bytes, the field, the seed, the
// starts and a hash of all of them, then a hash of the state after every turn and the whole
// state every few turns, so that a later run can say where it parts from the recording and
// what differs there. The game keeps its last duel in one, the tools write and check them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/arena.h"

// Changes whenever a change of the rules may change a recorded battle.
inline constexpr int kRulesVersion = 1;
// Format 1 kept only the turns' hashes (of the trace's records) and nothing of its inputs;
// format 2 hashes its inputs, keeps whole states and ends with a closing line.
inline constexpr int kReplayFormat = 2;
// A whole state every this many turns, and at turn 0 and the last turn of each duel.
inline constexpr int kReplayStateEvery = 10;
// The file the game keeps its last duel in, in the play folder.
inline constexpr const char* kLastDuelFile = "lastduel.rpl";

struct ReplayTurn {
  int duel = 0;
  int turn = 0;
  uint64_t hash = 0;
};

struct ReplayState {
  int duel = 0;
  int turn = 0;
  std::string text;  // ReplayStateText
};

struct ReplayEnd {
  int duel = 0;
  std::string end;  // DuelEndName
  int turns = 0;
};

struct Replay {
  int format = kReplayFormat;
  int rulesVersion = kRulesVersion;
  ArenaProgram program1, program2;
  std::string fieldName;  // empty: the default field
  ArenaField field;
  ArenaOptions options;
  uint64_t inputsHash = 0;  // as read; format 2 only
  // How often ISKEY found a key the player pressed during a battle on screen: a run of the
  // inputs presses none, so such a record may part from its run.
  int keysRead = 0;
  std::vector<ReplayTurn> turns;
  std::vector<ReplayState> states;
  std::vector<ReplayEnd> ends;
};

// FNV-1a, 64 bits.
uint64_t StateHash(std::string_view text);

// The state after a turn as words "name=value": both tanks (place, directions, atoms, flags,
// registers, stacks, handlers), the shells in flight and the cells that differ from `start`,
// the field the duel began on. A turn's hash is the hash of this text.
std::string ReplayStateText(const BattleState& s, const ArenaField& start);
// What differs between two state texts, for a person: "tank 1 register A is 3, recorded 2;
// cell 4,5 is 01, recorded 00"; empty when they agree. `recorded` is the file's, `now` the
// run's.
std::string DescribeStateDifference(std::string_view recorded, std::string_view now);

// The hash of the inputs as the file holds them: everything that decides the battle.
uint64_t ReplayInputsHash(const Replay& replay);

// Runs the series of `replay`'s inputs, filling its turns, states and ends (format 2).
void RecordReplay(Replay& replay);

// Records one duel as it is being played somewhere else (the battle on screen): begin with
// the state after placement, then each turn, then the end.
struct ReplayRecorder {
  Replay replay;
  std::string lastText;  // the state text of the last turn taken
  // The programs, the field and the starts from the placed duel, and its turn 0. The caller
  // names the programs and the field and sets the length (options.maxTurns) at the end.
  void Begin(const BattleState& s);
  void Turn(const BattleState& s);  // after each turn
  void End(DuelEnd end, int turns);
};

std::string FormatReplay(const Replay& replay);
// Nothing, with a message naming the line, for a file that is not a replay or is cut short
// (the message then says "truncated").
std::optional<Replay> ParseReplay(std::string_view text, std::string& error);

// Where a run parted from a recording: nothing when they agree.
struct ReplayDifference {
  std::string message;  // empty when the run agrees
  int duel = 0;         // 1-based; 0 when no duel is to blame (changed inputs, rules)
  int turn = 0;
};

// Re-runs the inputs of a format-2 record and compares every turn; a record whose inputs no
// longer match their hash is refused without a run.
ReplayDifference VerifyReplay(const Replay& replay);
// The comparison itself, of a recording and a run of its inputs.
ReplayDifference CompareReplay(const Replay& recorded, const Replay& now);
