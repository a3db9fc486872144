/*
 * Plays a duel once from start to end, keeping copies of the state at even distances and a mark
 * for each turn, and later reaches a moment by copying the nearest earlier state and playing on.
 * This rests on the rules giving the same result from the same state. RecordTurn plays one turn on
 * a private copy, with hooks that write its looks, handlers, effects and points into a record, and
 * can hand out the state at one point or frame on the way. A moment {t, -1} is the end of turn t;
 * {t, p} with p from 0 is point p in the play of turn t + 1.
 */
#include "debug/timeline.h"

#include <algorithm>

#include "rules/interpreter.h"
#include "rules/results.h"
#include "rules/turn.h"

namespace {

// A turn being played again with every point, look, handler and effect taken down.
struct Recording {
  DebugTurnRecord* record = nullptr;
  DebugPointVisitor* visitor = nullptr;
  // Points count from 0, so -2 matches none.
  int stopAt = -2;
  BattleState* stopped = nullptr;
  // The number of the next point; a handler that starts between two instructions is recorded with
  // it.
  int point = 0;
  int openLook = -1;  // the look whose result the next point reads
  int frame = -1;     // the animation frame whose end goes to `framed`
  BattleState* framed = nullptr;
};

// Usable only while RecordTurn plays a turn, since that is what puts the Recording's address into
// hookContext.
Recording& RecordingOf(const BattleState& s) { return *static_cast<Recording*>(s.hookContext); }

// Compares addresses, so t has to be the tank inside s and not a copy of it.
int NumberOf(const BattleState& s, const TankState& t) { return &t == &s.tank1 ? 1 : 2; }

// Completes the open look once its instruction has run. The tank is taken from the look, since the
// next instruction can belong to the other one.
void FinishLook(const BattleState& s, Recording& r) {
  if (r.openLook < 0) return;
  DebugLook& look = r.record->looks[r.openLook];
  const TankState& t = look.tank == 1 ? s.tank1 : s.tank2;
  // A look that sensed no cell has no last cell to describe.
  if (!look.cells.empty())
    look.last = DescribeCell(s, look.tank, look.cells.back().first, look.cells.back().second);
  look.X = t.X;
  look.Y = t.Y;
  look.zero = t.zero;
  r.openLook = -1;
}

// Copying the state does not end the play: the turn runs on, so the record covers all of it
// whichever point was asked for.
void Visit(const BattleState& s, Recording& r) {
  if (r.visitor) r.visitor->AtPoint(s, r.point);
  if (r.stopAt == r.point && r.stopped) CopyBattleState(s, *r.stopped);
}

const BattleHooks kRecordingHooks = [] {
  BattleHooks h;
  // The previous look is finished first, so the record is complete up to this point when the
  // visitor runs. The point is counted up last because a new look carries this point's number.
  h.beforeInstruction = [](const BattleState& s, const TankState& t, int number) {
    Recording& r = RecordingOf(s);
    FinishLook(s, r);
    r.record->pointTank.push_back(static_cast<uint8_t>(number));
    r.record->pointIp.push_back(t.ip);
    Visit(s, r);
    const uint8_t op = t.code[t.ip - 1].opcode;
    if (op == kOpSeek || op == kOpLook || op == kOpTouch) {
      DebugLook look;
      look.tank = number;
      look.kind = op == kOpSeek ? kLookSeek : op == kOpLook ? kLookLook : kLookTouch;
      look.point = r.point;
      look.ip = t.ip;
      r.record->looks.push_back(std::move(look));
      r.openLook = static_cast<int>(r.record->looks.size()) - 1;
    }
    ++r.point;
  };
  h.senseCell = [](const BattleState& s, const TankState&, int x, int y) {
    Recording& r = RecordingOf(s);
    // Cells sensed while no look is open are not kept.
    if (r.openLook >= 0) {
      r.record->looks[r.openLook].cells.emplace_back(static_cast<uint8_t>(x),
                                                     static_cast<uint8_t>(y));
    }
  };
  h.handlerStarted = [](const BattleState& s, const TankState& t, int event) {
    Recording& r = RecordingOf(s);
    r.record->handlers.push_back({NumberOf(s, t), event, r.point});
  };
  // Between the programs' runs and the actions: the turn's last point.
  h.pollInput = [](BattleState& s) {
    Recording& r = RecordingOf(s);
    FinishLook(s, r);
    // After 12 instructions, points 0 to 11 stood before them and this one is point 12, so r.point
    // is also the number of instructions run.
    r.record->instructions = r.point;
    Visit(s, r);
  };
  h.mixEffect = [](BattleState& s, uint8_t effect, int16_t start) {
    RecordingOf(s).record->effects.emplace_back(effect, start);
  };
  h.explosionStarted = [](BattleState& s, int x, int y) {
    RecordingOf(s).record->explosions.emplace_back(x, y);
  };
  // The turn's frames one by one, as on the battle screen, so that a frame's end can be kept.
  h.beginFrame = [](BattleState& s, int frame) {
    Recording& r = RecordingOf(s);
    // The start of frame 6 is the end of frame 5. The turn's last frame has no successor, so its
    // end has to be taken from the finished turn.
    if (r.framed && frame == r.frame + 1) CopyBattleState(s, *r.framed);
  };
  return h;
}();

// The radar's window around a tank that swept it this turn: 7 x 7 cells, wrapped.
void AddRadarLooks(const BattleState& s, DebugTurnRecord& record) {
  const TankState* const tanks[2] = {&s.tank1, &s.tank2};
  for (int n = 0; n < 2; ++n) {
    const TankState& t = *tanks[n];
    if (!t.radarShown) continue;
    DebugLook look;
    look.tank = n + 1;
    look.kind = kLookRadar;
    // The sweep is filed under the turn's last point, after the programs' runs.
    look.point = record.instructions;
    look.ip = t.ip;
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) {
        // A tank in column 0 asks for column -3, which would become 253 as a uint8_t if it were
        // not wrapped first.
        look.cells.emplace_back(static_cast<uint8_t>(WrapCell(t.x + dx, s.side)),
                                static_cast<uint8_t>(WrapCell(t.y + dy, s.side)));
      }
    }
    look.X = t.X;
    look.Y = t.Y;
    look.zero = t.zero;
    record.looks.push_back(std::move(look));
  }
}

// A maxTurns of 0 or less sets no limit.
bool DuelOver(const BattleState& s, int maxTurns) {
  return s.abortDuel || !s.tank1.alive || !s.tank2.alive ||
         (maxTurns > 0 && s.turnCount >= maxTurns);
}

}  // namespace

// tank is the one looking, and a number other than 1 counts as 2. The enemy is tested before the
// ground, so it hides the name of the cell it stands on.
std::string DescribeCell(const BattleState& s, int tank, int x, int y) {
  const TankState& enemy = tank == 1 ? s.tank2 : s.tank1;
  if (enemy.x == x && enemy.y == y) return enemy.camouflaged ? "ENEMY UNDER BRANCH" : "ENEMY";
  const CellCode c = CellAt(s, x, y);
  if (IsRock(c)) return "ROCK";
  if (IsBarrel(c)) return "BARREL";
  if (IsTree(c)) return "TREE";
  if (IsBranch(c)) return "BRANCH";
  if (IsMine(c)) return "MINE";
  if (IsBlock(c)) return "BLOCK";
  if (c == kCellWater) return "WATER";
  if (c == kCellSand) return "SAND";
  if (c == kCellGravel) return "GRAVEL";
  return "GRASS";
}

// Copies the battle without its pointers to the outside. A copied hookContext would still point to
// RecordTurn's local Recording after that is gone. A state copied onto itself is left alone, hooks
// included.
void CopyBattleState(const BattleState& from, BattleState& to) {
  if (&from == &to) return;
  to = from;
  to.hooks = &BattleState::kNoHooks;
  to.hookContext = nullptr;
  to.sheet = nullptr;
  to.offscreen = nullptr;
}

DebugTimeline::DebugTimeline(const DebugDuel& duel) : duel_(duel) {
  duel_.options.duels = 1;
  auto state = std::make_unique<BattleState>();
  BeginArenaSeries(*state, duel_.options);
  StartArenaDuel(*state, duel_.field, duel_.a, duel_.b);
  // Turn 0 gets a mark too, so marks_[t] belongs to turn t and back() below exists even for a duel
  // without turns.
  marks_.push_back(0);
  for (;;) {
    // Comes before the test for the end, so turn 0 has a copy in every duel and StateAfter finds
    // snapshots_ filled.
    if (state->turnCount % every_ == 0) {
      snapshots_.push_back(std::make_unique<BattleState>());
      CopyBattleState(*state, *snapshots_.back());
      // Example: copies of turns 0, 2, 4, 6 and 8 become 0, 4 and 8, and every_ goes from 2 to 4.
      // Index i again stands for turn i * every_, which StateAfter depends on.
      if (snapshots_.size() > kMaxSnapshots) {
        // Every other copy goes: the rest are twice as far apart.
        for (size_t i = 0; 2 * i < snapshots_.size(); ++i) snapshots_[i] = std::move(snapshots_[2 * i]);
        snapshots_.resize((snapshots_.size() + 1) / 2);
        every_ *= 2;
      }
    }
    if (DuelOver(*state, duel_.options.maxTurns)) break;
    DebugTurnRecord record;
    // Source and target are the same state; this works because RecordTurn plays a copy and writes
    // the result back at the end.
    RecordTurn(*state, record, state.get());
    uint8_t mark = 0;
    for (const auto& [effect, start] : record.effects) {
      if (effect == 14 || effect == 15) mark |= kMarkShot;  // the two shells' sounds
    }
    if (!record.explosions.empty()) mark |= kMarkHit;
    if (!record.handlers.empty()) mark |= kMarkHandler;
    marks_.push_back(mark);
  }
  turns_ = state->turnCount;
  marks_.back() |= kMarkEnd;
  CountDuel(*state);
  end_ = DuelOutcome(*state);
}

// Appends to record, so it should come in empty. before is not changed. after, visitor, stopped
// and framed may be null, and the states written out carry no hooks.
void DebugTimeline::RecordTurn(const BattleState& before, DebugTurnRecord& record,
                               BattleState* after, DebugPointVisitor* visitor, int stopAt,
                               BattleState* stopped, int frame, BattleState* framed) const {
  auto work = std::make_unique<BattleState>();
  CopyBattleState(before, *work);
  Recording recording;
  recording.record = &record;
  recording.visitor = visitor;
  recording.stopAt = stopAt;
  recording.stopped = stopped;
  recording.frame = frame;
  recording.framed = framed;
  work->hooks = &kRecordingHooks;
  work->hookContext = &recording;
  PlayDuelTurn(*work);
  // Has to follow the play, which sets radarShown and the instruction count it reads.
  AddRadarLooks(*work, record);
  if (after) CopyBattleState(*work, *after);
}

// With every_ at 4, turn 10 starts from copy 2, the state after turn 8, and two turns are played
// on top.
void DebugTimeline::StateAfter(int turn, BattleState& out) const {
  turn = std::clamp(turn, 0, turns_);
  const size_t index = std::min(static_cast<size_t>(turn / every_), snapshots_.size() - 1);
  CopyBattleState(*snapshots_[index], out);
  // The view shows the last turn's frames, which the rules fill only when asked.
  static const BattleHooks kWithFrames = [] {
    BattleHooks h;
    h.wantsFrames = true;
    return h;
  }();
  out.hooks = &kWithFrames;
  while (out.turnCount < turn) PlayDuelTurn(out);
  out.hooks = &BattleState::kNoHooks;
}

// m.point has to be below PointsIn(m.turn); past that no point matches and out keeps what it held.
// With point -1 the record describes the turn just ended, otherwise the turn under way.
void DebugTimeline::StateAt(const DebugMoment& m, BattleState& out, DebugTurnRecord* record) const {
  if (m.point < 0) {
    // Describing a turn means playing it again, so the start is one turn earlier and out is the
    // result of that play. Turn 0 has no such turn and leaves the record untouched.
    if (record && m.turn > 0) {
      auto before = std::make_unique<BattleState>();
      StateAfter(m.turn - 1, *before);
      RecordTurn(*before, *record, &out);
    } else {
      StateAfter(m.turn, out);
    }
    return;
  }
  auto before = std::make_unique<BattleState>();
  StateAfter(m.turn, *before);
  DebugTurnRecord local;
  RecordTurn(*before, record ? *record : local, nullptr, nullptr, m.point, &out);
}

// Counts by playing the turn, so each call for a turn before the last costs a replay. n
// instructions give n + 1 points.
int DebugTimeline::PointsIn(int turn) const {
  if (turn >= turns_) return 0;
  auto before = std::make_unique<BattleState>();
  StateAfter(turn, *before);
  DebugTurnRecord record;
  RecordTurn(*before, record, nullptr);
  return record.instructions + 1;
}

bool DebugTimeline::FirstPointDiffers(int turn) const {
  if (turn >= turns_) return false;
  auto before = std::make_unique<BattleState>();
  StateAfter(turn, *before);
  DebugTurnRecord record;
  RecordTurn(*before, record, nullptr);
  // Before the first instruction nothing has run, unless a handler has just started.
  for (const DebugHandlerStart& h : record.handlers) {
    // Point 0 here means that the handler started before the turn's first instruction.
    if (h.point == 0) return true;
  }
  return false;
}

// Example with 12 instructions and no handler at the start: from {3, -1} steps forward give {3, 1}
// up to {3, 12}, then {4, -1}, and steps back return the same way.
DebugMoment DebugTimeline::StepPoint(const DebugMoment& m, int direction) const {
  // Point 0 is the turn's end again (nothing has run yet) unless a handler started there,
  // so a step skips it and shows the first instruction done.
  if (direction > 0) {
    if (m.point < 0) {
      if (m.turn >= turns_) return m;
      if (FirstPointDiffers(m.turn)) return {m.turn, 0};
      // A single point means that no instruction ran, so the step goes straight to the turn's end.
      return PointsIn(m.turn) > 1 ? DebugMoment{m.turn, 1} : DebugMoment{m.turn + 1, -1};
    }
    if (m.point + 1 < PointsIn(m.turn)) return {m.turn, m.point + 1};
    return {m.turn + 1, -1};
  }
  // Mirrors the skip of point 0 on the way forward; without it a step back would seem to do
  // nothing.
  if (m.point == 1 && !FirstPointDiffers(m.turn)) return {m.turn, -1};
  if (m.point > 0) return {m.turn, m.point - 1};
  if (m.point == 0) return {m.turn, -1};
  if (m.turn == 0) return m;
  // The play that led to the end of turn t belongs to moment turn t - 1, and its points end at
  // PointsIn - 1.
  return {m.turn - 1, PointsIn(m.turn - 1) - 1};
}

// Back from inside a turn goes to where it began: {3, 5} gives {3, -1}, and the next step {2, -1}.
// Forward, {3, 5} gives {4, -1}.
DebugMoment DebugTimeline::StepTurn(const DebugMoment& m, int direction) const {
  if (direction > 0) return {std::min(m.turn + 1, turns_), -1};
  if (m.point >= 0) return {m.turn, -1};
  return {std::max(m.turn - 1, 0), -1};
}
