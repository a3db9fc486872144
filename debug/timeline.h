// The debugger's time line of one duel: the duel played once to its end by the rules, a copy
// of the battle state every few turns, and any moment of it rebuilt by playing on from the
// nearest copy. A moment is a turn's end or a point inside the next turn's program runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/arena.h"
#include "rules/battle_state.h"

// A program's source as the debugger shows it, when the source compiles to its code.
struct DebugSource {
  std::vector<std::string> text;  // per instruction (index ip - 1)
  std::vector<int> lines;         // the source line of each instruction
  std::vector<std::pair<std::string, int>> labels;  // each label and its line
  bool empty() const { return text.empty(); }
};

// What a debugging session opens: the two programs, the field, the seed and start values.
// Only the first duel of a series is played.
struct DebugDuel {
  ArenaProgram a, b;
  ArenaField field;
  ArenaOptions options;
  DebugSource source1, source2;  // empty where there is none
  const DebugSource& Source(int tank) const { return tank == 2 ? source2 : source1; }
};

// A moment of the duel. point -1: the state after `turn` turns (0: just placed). point k >= 0:
// inside turn turn + 1, before its k-th instant instruction (both tanks counted in order);
// point == the turn's instruction count: both programs have run, the actions come next.
struct DebugMoment {
  int turn = 0;
  int point = -1;
  friend auto operator<=>(const DebugMoment&, const DebugMoment&) = default;
};

// The turn a moment belongs to as the arena's trace numbers them: the turn just played at a
// turn's end, the turn being played inside the programs' runs.
inline int MomentTurn(const DebugMoment& m) { return m.point < 0 ? m.turn : m.turn + 1; }

inline constexpr int kLookSeek = 0, kLookLook = 1, kLookTouch = 2, kLookRadar = 3;

// One look of a sensing instruction: the cells it looked at in order, and what it returned.
struct DebugLook {
  int tank = 1;
  int kind = kLookSeek;
  int point = 0;  // the instruction's point in the turn
  uint8_t ip = 0;
  std::vector<std::pair<uint8_t, uint8_t>> cells;
  int8_t X = 0, Y = 0;
  bool zero = false;
  std::string last;  // what the last cell held when it was looked at: "ROCK", "ENEMY", ...
};

// What cell (x, y) holds for tank `tank`'s eyes: the enemy (under a branch or not), an
// obstacle, a mine or block, or the ground.
std::string DescribeCell(const BattleState& s, int tank, int x, int y);

// A handler start inside a turn: tank, event (0 radar, 1 shot, 2 see), the point after it.
struct DebugHandlerStart {
  int tank = 1;
  int event = 0;
  int point = 0;
};

// What the rules did inside one turn, recorded while it is played again.
struct DebugTurnRecord {
  int instructions = 0;            // instant instructions of both programs' runs
  std::vector<uint8_t> pointTank;  // the tank (1, 2) of each instruction point
  std::vector<uint8_t> pointIp;
  std::vector<DebugLook> looks;
  std::vector<DebugHandlerStart> handlers;
  std::vector<std::pair<int, int>> effects;
  std::vector<std::pair<int, int>> explosions;
};

// Called at every point of a turn being recorded with the state as it stands there.
struct DebugPointVisitor {
  virtual ~DebugPointVisitor() = default;
  virtual void AtPoint(const BattleState& s, int point) = 0;
};

enum DebugMarkKind : uint8_t { kMarkShot = 1, kMarkHit = 2, kMarkHandler = 4, kMarkEnd = 8 };

class DebugTimeline {
 public:
  // A copy every 8 turns; a long duel keeps at most kMaxSnapshots of them, further apart,
  // so its memory stays bounded (about 45 MB) at any length.
  static constexpr int kSnapshotEvery = 8;
  static constexpr size_t kMaxSnapshots = 2048;

  explicit DebugTimeline(const DebugDuel& duel);

  const DebugDuel& duel() const { return duel_; }
  // Turns the duel lasts (the last turn's end is the last moment).
  int turns() const { return turns_; }
  DuelEnd end() const { return end_; }
  // The marks of each turn 1..turns (index 0 unused): kMark bits.
  const std::vector<uint8_t>& marks() const { return marks_; }

  // The state after `turn` turns, clamped to the duel.
  void StateAfter(int turn, BattleState& out) const;
  // The state at a moment; its turn's record when asked (the turn being played inside the
  // runs, the turn just played at a turn's end).
  void StateAt(const DebugMoment& m, BattleState& out, DebugTurnRecord* record = nullptr) const;
  // Plays turn `before.turnCount + 1` from `before` (a copy), recording it; with a visitor,
  // it sees every point. `after` receives the state at the turn's end, `stopped` the state
  // at point `stopAt`, `framed` the state at the end of animation frame `frame` (0..18).
  void RecordTurn(const BattleState& before, DebugTurnRecord& record, BattleState* after,
                  DebugPointVisitor* visitor = nullptr, int stopAt = -2,
                  BattleState* stopped = nullptr, int frame = -1,
                  BattleState* framed = nullptr) const;
  // The number of points inside turn turn + 1 (instructions + 1).
  int PointsIn(int turn) const;

  // One step forward or back, by instruction point or by whole turn; clamped to the duel.
  // Every instruction step changes the state: a turn's point 0, the same state as the turn's
  // end, is stepped over unless a handler starts there.
  DebugMoment StepPoint(const DebugMoment& m, int direction) const;
  bool FirstPointDiffers(int turn) const;
  DebugMoment StepTurn(const DebugMoment& m, int direction) const;

 private:
  DebugDuel duel_;
  std::vector<std::unique_ptr<BattleState>> snapshots_;  // after turns 0, every_, 2 every_...
  int every_ = kSnapshotEvery;
  std::vector<uint8_t> marks_;
  int turns_ = 0;
  DuelEnd end_ = DuelEnd::kBrokenOff;
};

// A copy of a battle state without its hooks, for keeping.
void CopyBattleState(const BattleState& from, BattleState& to);
