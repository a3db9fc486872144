#include "rules/interpreter.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "lang/operand_names.h"

namespace {

// The test of one kind, decided once for a whole look: the kind, its bit in kCellKindBits
// (none for a byte that names no kind), and what the enemy's own cell answers (-1: the same as
// its code).
struct CellTest {
  int kind = -1;
  unsigned bit = 0;
  int onEnemy = 0;
};

[[gnu::always_inline]] inline CellTest MakeCellTest(int kind, bool camouflaged) {
  if (kind < 0 || kind >= kObjectConstantCount) return {};
  CellTest t{kind, 1u << kind, -1};
  if (kind == kObjBranch && camouflaged) t.onEnemy = 1;  // a camouflaged tank
  if (kind == kObjTank) t.onEnemy = camouflaged ? 0 : 1;
  if (kind == kObjEmpty) t.onEnemy = 0;
  if (kind == kObjUsed) t.onEnemy = 1;
  return t;
}

inline bool Passes(const CellTest& t, const BattleState& s, int x, int y, const TankState& enemy) {
  if (t.onEnemy >= 0 && enemy.x == x && enemy.y == y) return t.onEnemy != 0;
  return (kCellKindBits[CellAt(s, x, y)] & t.bit) != 0;
}

// A LOOK's distance -128..127 as the same distance 0..side-1 on a field of that side.
constexpr auto kStepsOnField = [] {
  std::array<std::array<uint8_t, 256>, kFieldMaxSide + 1> t{};
  for (int n = 1; n <= kFieldMaxSide; ++n) {
    for (int v = -128; v < 128; ++v) t[n][v + 128] = static_cast<uint8_t>(WrapCell(v, n));
  }
  return t;
}();

int Sign(int v) { return (v > 0) - (v < 0); }

bool IsEnemyCell(const TankState& enemy, int x, int y) { return enemy.x == x && enemy.y == y; }

// The kind numbers of LOOK: a cell's object constant plus one; 0 for codes it does not name.
constexpr uint8_t LookKind(CellCode c) {
  if (c == kCellGrass) return 1;
  if (IsObstacleCode(c)) return static_cast<uint8_t>(2 + (c - 11) % 4);
  if (c == kCellWater) return 6;
  if (c == kCellGravel) return 7;
  if (c == kCellSand) return 8;
  if (IsMine(c)) return 9;
  if (IsBlock(c)) return 10;
  return 0;
}

constexpr std::array<uint8_t, 256> kLookKinds = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = LookKind(static_cast<CellCode>(c));
  return t;
}();

// INC, DEC, ADD, SUB and CMP, one copy for each: the opcode is known where it is called.
template <uint8_t kOp>
[[gnu::always_inline]] inline void Arithmetic(TankState& t, const CodeRecord& r) {
  t.carry = false;
  t.zero = false;
  const int16_t a = ReadValue(t, r.operandA);
  if constexpr (kOp == kOpInc) {
    int16_t result;
    if (a == 100) {
      t.carry = true;
      result = -100;
    } else {
      result = static_cast<int16_t>(a + 1);
    }
    t.zero = result == 0;
    WriteRegister(t, r.operandA, result);
  } else if constexpr (kOp == kOpDec) {
    int16_t result;
    if (a == -100) {
      t.carry = true;
      result = 100;
    } else {
      result = static_cast<int16_t>(a - 1);
    }
    t.zero = result == 0;
    WriteRegister(t, r.operandA, result);
  } else if constexpr (kOp == kOpAdd) {
    int16_t sum = static_cast<int16_t>(a + ReadValue(t, r.operandB));
    if (sum > 100) {
      t.carry = true;
      sum = static_cast<int16_t>(sum - 201);
    }
    if (sum < -100) {
      t.carry = true;
      sum = static_cast<int16_t>(sum + 201);
    }
    t.zero = sum == 0;
    WriteRegister(t, r.operandA, sum);
    // Also a mere change of sign counts as a carry.
    if (Sign(sum) != Sign(a)) t.carry = true;
  } else {  // SUB and CMP
    static_assert(kOp == kOpSub || kOp == kOpCmp);
    const int16_t b = ReadValue(t, r.operandB);
    int16_t d = static_cast<int16_t>(a - b);
    if (d < -100) {
      t.carry = true;
      d = static_cast<int16_t>(d + 201);
    }
    if (d > 100) {
      t.carry = true;
      d = static_cast<int16_t>(d - 201);
    }
    t.zero = d == 0;
    if constexpr (kOp == kOpSub) WriteRegister(t, r.operandA, d);
    if (a < b) t.carry = true;
  }
}

// The flow instructions return the next ip; `next` is the record after this one.
uint8_t Loop(TankState& t, const CodeRecord& r, uint8_t next) {
  int c = ReadValue(t, r.operandB);
  c -= Sign(c);
  if (c == -101) c = 100;
  if (c == 101) c = -100;
  WriteRegister(t, r.operandB, static_cast<int16_t>(c));
  return c != 0 ? r.operandA : next;
}

uint8_t Call(TankState& t, uint8_t target, uint8_t next) {
  PushCall(t, next);
  return target;
}

// A return position outside the program leaves ip here: the RET pops again.
uint8_t Return(TankState& t, uint8_t ip) {
  const uint16_t target = PopCall(t);
  return target >= 1 && target <= t.codeCount ? static_cast<uint8_t>(target) : ip;
}

// Where a SEEK's view stopped: how many cells ahead it looked (its X) and whether that cell
// holds the kind (its zero flag).
struct SeekStop {
  int cells = 0;
  bool found = false;
};

// The view cell by cell, as a watcher sees it: X counts up and senseCell sees every cell.
SeekStop ScanCells(const BattleState& s, TankState& t, const TankState& enemy, const CellTest& test,
                   int dir, int cells) {
  const int n = s.side;
  const int dx = kDirDx[dir], dy = kDirDy[dir];
  // How far ahead the enemy stands on this line, if it does and its cell answers by itself.
  int enemyAt = -1;
  if (test.onEnemy >= 0) {
    if (dx != 0 && enemy.y == t.y) enemyAt = WrapNear((enemy.x - t.x) * dx, n);
    if (dy != 0 && enemy.x == t.x) enemyAt = WrapNear((enemy.y - t.y) * dy, n);
    if (n == 1 && enemy.x == t.x && enemy.y == t.y) enemyAt = 1;
  }
  int x = t.x, y = t.y;
  for (int k = 1;; ++k) {
    x = WrapNear(x + dx, n);
    y = WrapNear(y + dy, n);
    t.X = static_cast<int8_t>(k);
    if (s.hooks->senseCell) s.hooks->senseCell(s, t, x, y);
    const unsigned bits = kCellKindBits[s.grid.cell[x][y]];
    if (k == enemyAt ? test.onEnemy != 0 : (bits & test.bit) != 0) return {k, true};
    if ((bits & (1u << kSightEndsView)) != 0 || k == cells) return {k, false};
  }
}

uint64_t LowBits(int n) { return (uint64_t{1} << n) - 1; }  // n < 64

// The same view from SEEK's lines of the field, the whole line at once: the cells that hold
// the kind and the cells that end the view, turned so that the cells ahead come in order from
// one end; the first of them is where the view stops. `kind` is a kind's line (TANK's is
// empty) and onEnemy what the enemy's cell answers (-1: as its cell holds).
[[gnu::always_inline]] inline SeekStop ScanLines(const BattleState& s, int tx, int ty, int ex,
                                                 int ey, int kind, int onEnemy, int dir) {
  const int n = s.side;
  const bool across = kDirDx[dir] != 0;  // along the tank's row
  const bool onward = kDirDx[dir] + kDirDy[dir] > 0;
  const int line = across ? ty : tx;
  const int at = across ? tx : ty;
  const auto& lines = across ? s.sight.rows : s.sight.columns;
  uint64_t holds = lines[kind][line];
  if (onEnemy >= 0 && (across ? ey : ex) == line) {
    const uint64_t bit = uint64_t{1} << (across ? ex : ey);
    holds = onEnemy != 0 ? holds | bit : holds & ~bit;
  }
  const uint64_t mask = LowBits(n);
  holds &= mask;
  const uint64_t stops = holds | (lines[kSightEndsView][line] & mask);
  // The view runs once around the field: the cells 1 .. side - 1 ahead (on a one-cell field
  // the one cell ahead is the tank's own).
  const int cells = n > 1 ? n - 1 : 1;
  int ahead, cell;
  if (onward) {
    // Bit j is the cell j + 1 ahead; a turn by the whole side (at + 1 == n) leaves the line.
    const uint64_t w = ((stops >> (at + 1)) | (stops << (n - at - 1))) & LowBits(cells);
    if (w == 0) return {cells, false};
    ahead = std::countr_zero(w) + 1;
    cell = at + ahead >= n ? at + ahead - n : at + ahead;
  } else {
    // Bit n - j is the cell j ahead.
    const uint64_t w = ((stops >> at) | (stops << (n - at))) & mask & ~LowBits(n - cells);
    if (w == 0) return {cells, false};
    ahead = n - (63 - std::countl_zero(w));
    cell = at - ahead < 0 ? at - ahead + n : at - ahead;
  }
  return {ahead, ((holds >> cell) & 1) != 0};
}

// SEEK as a watcher runs it, cell by cell (the unwatched run reads the lines instead).
void Seek(const BattleState& s, TankState& t, const TankState& enemy, const CodeRecord& r) {
  const int dir = AbsoluteDirection(r.operandA, t.hullDir);
  t.zero = false;
  t.X = 0;
  const CellTest test = MakeCellTest(r.operandB, enemy.camouflaged);
  // The view runs once around the field: the cells 1 .. side - 1 ahead (on a one-cell field
  // the one cell ahead is the tank's own).
  const int cells = s.side > 1 ? s.side - 1 : 1;
  const SeekStop stop = ScanCells(s, t, enemy, test, dir, cells);
  t.X = static_cast<int8_t>(stop.cells);
  t.zero = stop.found;
}

[[gnu::always_inline]] inline void Touch(const BattleState& s, TankState& t, const TankState& enemy,
                                         const CodeRecord& r) {
  int x = t.x, y = t.y;
  StepOne(s, AbsoluteDirection(r.operandA, t.hullDir), x, y);
  if (s.hooks->senseCell) s.hooks->senseCell(s, t, x, y);
  t.zero = Passes(MakeCellTest(r.operandB, enemy.camouflaged), s, x, y, enemy);
}

[[gnu::always_inline]] inline void Look(const BattleState& s, TankState& t, const TankState& enemy,
                                        const CodeRecord& r) {
  const int dir = AbsoluteDirection(r.operandA, t.hullDir);
  const int n = s.side;
  const int steps = kStepsOnField[n][ReadValue(t, r.operandB) + 128];
  const int x = WrapNear(t.x + kDirDx[dir] * steps, n);
  const int y = WrapNear(t.y + kDirDy[dir] * steps, n);
  if (s.hooks->senseCell) s.hooks->senseCell(s, t, x, y);
  const uint8_t kind = kLookKinds[CellAt(s, x, y)];
  if (kind != 0) t.X = static_cast<int8_t>(kind);
  if (IsEnemyCell(enemy, x, y)) t.X = 11;
}

[[gnu::noinline]] void IsKey(BattleState& s, TankState& t, const CodeRecord& r) {
  t.zero = false;
  if (s.hooks->keyHit && s.hooks->keyHit(s, ReadValue(t, r.operandB))) t.zero = true;
}

[[gnu::noinline]] uint8_t Iret(TankState& t, uint8_t ip) {
  const uint8_t next = Return(t, ip);
  int8_t* const order[8] = {&t.Z, &t.E, &t.D, &t.C, &t.B, &t.A, &t.Y, &t.X};
  for (int8_t* reg : order) *reg = static_cast<int8_t>(PopData(t));
  t.inHandler = false;
  return next;
}

}  // namespace

int16_t ReadValue(const TankState& t, uint8_t operand) {
  const int8_t v = static_cast<int8_t>(operand);
  if (v >= kMinNumber && v <= kMaxNumber) return v;
  if (const int8_t* reg = RegisterFor(t, operand)) return *reg;
  return 0;
}

void WriteRegister(TankState& t, uint8_t operand, int16_t value) {
  if (int8_t* reg = RegisterFor(t, operand)) *reg = static_cast<int8_t>(value & 0xFF);
}

void PushCall(TankState& t, uint16_t v) {
  t.callStack[t.callTop] = v;
  t.callTop = t.callTop + 1 == kStackSize ? 0 : static_cast<uint8_t>(t.callTop + 1);
}

uint16_t PopCall(TankState& t) {
  t.callTop = t.callTop == 0 ? kStackSize - 1 : static_cast<uint8_t>(t.callTop - 1);
  return t.callStack[t.callTop];
}

void PushData(TankState& t, int16_t v) {
  t.dataStack[t.dataTop] = v;
  t.dataTop = t.dataTop + 1 == kStackSize ? 0 : static_cast<uint8_t>(t.dataTop + 1);
}

int16_t PopData(TankState& t) {
  t.dataTop = t.dataTop == 0 ? kStackSize - 1 : static_cast<uint8_t>(t.dataTop - 1);
  return t.dataStack[t.dataTop];
}

int AbsoluteDirection(uint8_t operand, int hullDir) {
  // The quarter turns to the right each operand byte names: forward, and any byte that names
  // no direction, none.
  static constexpr auto kTurns = [] {
    std::array<uint8_t, 256> t{};
    t[kDirRight] = 1;
    t[kDirBack] = 2;
    t[kDirLeft] = 3;
    return t;
  }();
  return (hullDir + kTurns[operand]) & 3;
}

void EnemyOffset(const BattleState& s, TankState& tank, const TankState& enemy, int size) {
  // The window is scanned row by row, n outer and e inner; the first cell that is the
  // enemy's wins. Rows and columns match independently, so the first matching n and the
  // first matching e name that cell: the highest n and the lowest e that land on the enemy's
  // row and column once wrapped, found by their remainder rather than by trying each.
  const int top = size == 10 ? 5 : 3;
  const int bottom = size == 10 ? -4 : -3;
  const int left = size == 10 ? -4 : -3;
  const int right = size == 10 ? 5 : 3;
  const int n = s.side;
  if (enemy.x < 0 || enemy.x >= n || enemy.y < 0 || enemy.y >= n) return;
  const int foundN = top - WrapCell(top - (tank.y - enemy.y), n);
  const int foundE = left + WrapCell(enemy.x - tank.x - left, n);
  const bool rowFound = foundN >= bottom, columnFound = foundE <= right;
  if (!rowFound || !columnFound) return;
  tank.zero = true;
  int toRight = 0, ahead = 0;
  switch (tank.hullDir & 3) {
    case 0:
      toRight = foundE;
      ahead = foundN;
      break;
    case 1:
      toRight = -foundN;
      ahead = foundE;
      break;
    case 2:
      toRight = -foundE;
      ahead = -foundN;
      break;
    default:
      toRight = foundN;
      ahead = -foundE;
      break;
  }
  tank.X = static_cast<int8_t>(toRight);
  tank.Y = static_cast<int8_t>(ahead);
}

void StartPendingHandler(BattleState& s, TankState& tank, const TankState& enemy) {
  struct Event {
    bool TankState::*pending;
    uint8_t TankState::*vector;
    bool locate;
  };
  static constexpr Event kEvents[3] = {
      {&TankState::radarPending, &TankState::radarVector, true},
      {&TankState::shotPending, &TankState::shotVector, true},
      {&TankState::seePending, &TankState::seeVector, false},
  };
  // Most turns nothing waits, and a running handler lets nothing start.
  if (tank.inHandler || !(tank.radarPending || tank.shotPending || tank.seePending)) return;
  for (int event = 0; event < 3; ++event) {
    const Event& ev = kEvents[event];
    if (!(tank.*ev.pending) || tank.*ev.vector == 0 || tank.inHandler) continue;
    const int8_t saved[8] = {tank.X, tank.Y, tank.A, tank.B, tank.C, tank.D, tank.E, tank.Z};
    for (int8_t v : saved) PushData(tank, v);
    PushCall(tank, tank.ip);
    tank.ip = tank.*ev.vector;
    tank.inHandler = true;
    tank.*ev.pending = false;
    if (ev.locate) EnemyOffset(s, tank, enemy, 10);
    if (s.hooks->handlerStarted) s.hooks->handlerStarted(s, tank, event);
  }
}

namespace {

// Runs the instant instruction r, the one at ip, as the records stand, and returns the next
// ip; t.ip stays at the instruction while it runs, for the hooks it calls.
uint8_t Execute(BattleState& s, TankState& t, const TankState& enemy, const CodeRecord r,
                uint8_t ip) {
  const uint8_t next = static_cast<uint8_t>(ip + 1);
  switch (r.opcode) {
    case kOpSeek:
      Seek(s, t, enemy, r);
      return next;
    case kOpIfsht:
      t.shotVector = r.operandA;
      return next;
    case kOpIfrad:
      t.radarVector = r.operandA;
      return next;
    case kOpIfsee:
      t.seeVector = r.operandA;
      return next;
    case kOpMov:
      WriteRegister(t, r.operandA, ReadValue(t, r.operandB));
      return next;
    case kOpInc:
      Arithmetic<kOpInc>(t, r);
      return next;
    case kOpDec:
      Arithmetic<kOpDec>(t, r);
      return next;
    case kOpAdd:
      Arithmetic<kOpAdd>(t, r);
      return next;
    case kOpSub:
      Arithmetic<kOpSub>(t, r);
      return next;
    case kOpCmp:
      Arithmetic<kOpCmp>(t, r);
      return next;
    case kOpJmp:
      return r.operandA;
    case kOpJz:
      return t.zero ? r.operandA : next;
    case kOpJnz:
      return !t.zero ? r.operandA : next;
    case kOpJc:
      return t.carry ? r.operandA : next;
    case kOpJnc:
      return !t.carry ? r.operandA : next;
    case kOpLoop:
      return Loop(t, r, next);
    case kOpCall:
      return Call(t, r.operandA, next);
    case kOpCz:
      return t.zero ? Call(t, r.operandA, next) : next;
    case kOpCnz:
      return !t.zero ? Call(t, r.operandA, next) : next;
    case kOpCc:
      return t.carry ? Call(t, r.operandA, next) : next;
    case kOpCnc:
      return !t.carry ? Call(t, r.operandA, next) : next;
    case kOpRet:
      return Return(t, ip);
    case kOpPush:
      PushData(t, ReadValue(t, r.operandA));
      return next;
    case kOpPop:
      WriteRegister(t, r.operandA, PopData(t));
      return next;
    case kOpIskey:
      IsKey(s, t, r);
      return next;
    case kOpTouch:
      Touch(s, t, enemy, r);
      return next;
    case kOpLook:
      Look(s, t, enemy, r);
      return next;
    case kOpAbs: {
      const int16_t v = ReadValue(t, r.operandB);
      WriteRegister(t, r.operandA, static_cast<int16_t>(v < 0 ? -v : v));
      return next;
    }
    case kOpSgn:
      WriteRegister(t, r.operandA, static_cast<int16_t>(Sign(ReadValue(t, r.operandB))));
      return next;
    case kOpIret:
      return Iret(t, ip);
    case kOpAtom:
      WriteRegister(t, r.operandA, t.atoms);
      return next;
    case kOpTrdir: {
      static constexpr int8_t kRelative[4] = {0, 1, 2, -1};
      WriteRegister(t, r.operandA, kRelative[(t.turretDir - t.hullDir) & 3]);
      return next;
    }
    default:  // actions are not run here
      return ip;
  }
}

// Whether a run must be watched instruction by instruction: a hook looks in before the
// instructions or at the cells the sensing ones read. The hooks stay the same through a run.
bool RunWatched(const BattleHooks& h) {
  return h.beforeInstruction || h.instantRun || h.showTrace || h.stepWait || h.senseCell;
}

// The run with every hook a watcher may set, each asked before every instruction.
[[gnu::noinline]] void RunWatchedProgram(BattleState& s, TankState& tank, const TankState& enemy,
                                         int number) {
  for (int executed = 0;; ++executed) {
    if (ProgramEnded(tank)) return;
    const CodeRecord r = tank.code[tank.ip - 1];
    if (IsActionOpcode(r.opcode)) return;
    if (executed == kInstantBudget) return;
    if (s.hooks->beforeInstruction) s.hooks->beforeInstruction(s, tank, number);
    if (s.displayMode == kStepMode) {
      if (s.hooks->showTrace) s.hooks->showTrace(s, tank, number);
      if (s.hooks->stepWait) s.hooks->stepWait(s);
    }
    if (s.hooks->instantRun) s.hooks->instantRun(s, tank, number);
    // A hook may have changed the program or its place.
    tank.ip = Execute(s, tank, enemy, tank.code[tank.ip - 1], tank.ip);
  }
}

}  // namespace

void ExecuteInstant(BattleState& s, TankState& t, const TankState& enemy) {
  t.ip = Execute(s, t, enemy, t.code[t.ip - 1], t.ip);
}

namespace {

// What a decoded instruction does. End stands for every ip where the run stops before an
// instruction: 0, past the program's end, and (Action) the actions.
enum RunStep : uint8_t {
  kStepEnd,
  kStepAction,
  kStepSeek,
  kStepTouch,
  kStepLook,
  kStepIskey,
  kStepIfsht,
  kStepIfrad,
  kStepIfsee,
  kStepMov,
  kStepInc,
  kStepDec,
  kStepAdd,
  kStepSub,
  kStepCmp,
  kStepJmp,
  kStepJz,
  kStepJnz,
  kStepJc,
  kStepJnc,
  kStepLoop,
  kStepCall,
  kStepCz,
  kStepCnz,
  kStepCc,
  kStepCnc,
  kStepRet,
  kStepPush,
  kStepPop,
  kStepAbs,
  kStepSgn,
  kStepIret,
  kStepAtom,
  kStepTrdir,
};

static_assert(kStepEnd == 0, "a zeroed decoded instruction ends the run");

// The register slot of a register code (X, Y, Z, A..E as in TankState), or -1.
constexpr int SlotOf(uint8_t code) {
  constexpr int8_t kSlots[kRegisterCount] = {0, 1, 3, 4, 5, 6, 7, 2};  // X Y A B C D E Z
  const int i = RegisterIndex(code);
  return i < 0 ? -1 : kSlots[i];
}
static_assert(offsetof(TankState, Y) == offsetof(TankState, X) + 1 &&
                  offsetof(TankState, Z) == offsetof(TankState, X) + 2 &&
                  offsetof(TankState, A) == offsetof(TankState, X) + 3 &&
                  offsetof(TankState, E) == offsetof(TankState, X) + 7 &&
                  offsetof(TankState, sinkSlot) == offsetof(TankState, X) + kSinkSlot &&
                  offsetof(TankState, zeroSlot) == offsetof(TankState, X) + kZeroSlot,
              "the registers lie in slot order");

// An operand read as a value: a register's slot, or the zero slot and the constant (0 for a
// byte that is neither, as ReadValue reads it).
void DecodeValue(uint8_t operand, uint8_t& slot, int8_t& constant) {
  const int8_t v = static_cast<int8_t>(operand);
  const int reg = SlotOf(operand);
  slot = reg >= 0 ? static_cast<uint8_t>(reg) : kZeroSlot;
  constant = v >= kMinNumber && v <= kMaxNumber ? v : 0;
}

uint8_t WriteSlot(uint8_t operand) {
  const int reg = SlotOf(operand);
  return reg >= 0 ? static_cast<uint8_t>(reg) : kSinkSlot;
}

DecodedInstruction Decode(const CodeRecord& r) {
  static constexpr RunStep kSteps[kOpTrdir + 1] = {
      kStepAction, kStepAction, kStepAction, kStepAction, kStepAction, kStepAction, kStepAction,
      kStepAction, kStepAction, kStepAction, kStepAction, kStepAction, kStepSeek,   kStepIfsht,
      kStepIfrad,  kStepIfsee,  kStepMov,    kStepInc,    kStepDec,    kStepAdd,    kStepSub,
      kStepCmp,    kStepJmp,    kStepJz,     kStepJnz,    kStepJc,     kStepJnc,    kStepLoop,
      kStepCall,   kStepCz,     kStepCnz,    kStepCc,     kStepCnc,    kStepRet,    kStepPush,
      kStepPop,    kStepIskey,  kStepTouch,  kStepLook,   kStepAbs,    kStepSgn,    kStepIret,
      kStepAtom,   kStepTrdir};
  DecodedInstruction d{};
  d.step = IsActionOpcode(r.opcode) ? kStepAction : kSteps[r.opcode];
  d.target = r.operandA;
  // LOOP counts in its second operand; the others write their first.
  d.write = WriteSlot(r.opcode == kOpLoop ? r.operandB : r.operandA);
  DecodeValue(r.operandA, d.readA, d.constA);
  DecodeValue(r.operandB, d.readB, d.constB);
  d.turns = static_cast<uint8_t>(AbsoluteDirection(r.operandA, 0));
  if (r.opcode == kOpSeek || r.opcode == kOpTouch) {
    const CellTest tests[2] = {MakeCellTest(r.operandB, false), MakeCellTest(r.operandB, true)};
    d.kind = static_cast<uint8_t>(tests[0].kind >= 0 ? tests[0].kind : kObjTank);
    for (int c = 0; c < 2; ++c) d.onEnemy[c] = static_cast<int8_t>(tests[c].onEnemy);
    // A byte that names no kind reads as TANK's empty lines but answers differently on the
    // enemy's cell: it has a key of its own.
    d.senseKey = static_cast<uint8_t>(d.turns * 16 + (tests[0].kind >= 0 ? d.kind : 15));
  }
  return d;
}

}  // namespace

void DecodeProgram(TankState& t) {
  // All zero is kStepEnd: ip 0 and every ip past the end.
  std::memset(&t.decoded[0], 0, sizeof t.decoded[0]);
  for (int ip = 1; ip <= t.codeCount; ++ip) t.decoded[ip] = Decode(t.code[ip - 1]);
  std::memset(&t.decoded[t.codeCount + 1], 0,
              sizeof t.decoded - (t.codeCount + 1) * sizeof t.decoded[0]);
  t.decodedCount = static_cast<uint16_t>(t.codeCount + 1);
}

namespace {

// The run nobody watches, from the decoded program: the place (a pointer into the decoded
// instructions) and the flags stay in locals and go back to the tank at the end, and a stop
// (the end, an action) is an instruction of its own, so the loop asks nothing else. Each
// instruction must end in a jump of its own: GCC would otherwise merge them into one.
#if defined(__GNUC__) && !defined(__clang__)
#define KEEP_JUMPS_APART [[gnu::optimize("no-crossjumping")]]
#else
#define KEEP_JUMPS_APART
#endif
KEEP_JUMPS_APART void RunDecodedProgram(BattleState& s, TankState& tank, const TankState& enemy) {
  if (tank.decodedCount != tank.codeCount + 1) DecodeProgram(tank);
  const DecodedInstruction* const program = tank.decoded;
  const int count = tank.codeCount;
  // The register file is the tank's own registers and the two slots after them.
  int8_t* const reg =
      reinterpret_cast<int8_t*>(reinterpret_cast<unsigned char*>(&tank) + offsetof(TankState, X));
  bool carry = tank.carry, zero = tank.zero;
  // Nothing in a run moves a tank or changes the enemy's camouflage; the sensing instructions
  // read the places where they need them, so that a short run does not pay for them.
  // Nothing in a run changes the field either, so a sensing instruction gives the same answer
  // each time it looks the same way for the same thing: the first answer is kept for the rest
  // of the run (a program waiting in a SEEK loop asks dozens of times). The bits say which
  // answers are known: SEEK and TOUCH by senseKey, LOOK by its turns and distance.
  uint64_t seekKnown = 0, touchKnown = 0;
  uint64_t lookKnown[4] = {};
  uint8_t seekAnswer[64];  // X | zero << 7
  bool touchAnswer[64];
  uint8_t lookAnswer[4][64];  // the X it leaves, 0 for none
  static_assert(kObjectConstantCount <= 16 && kFieldMaxSide <= 64);
  // The operands as ReadValue reads them.
  const auto ValueA = [&reg](const DecodedInstruction& d) {
    return static_cast<int16_t>(reg[d.readA] + d.constA);
  };
  const auto ValueB = [&reg](const DecodedInstruction& d) {
    return static_cast<int16_t>(reg[d.readB] + d.constB);
  };
  // Each instruction goes on to the next by itself: one indirect jump per instruction, each
  // of them at its own place, which the branch predictor follows far better than one switch.
  static constexpr void* kSteps[] = {
      &&stepEnd,   &&stepAction, &&stepSeek, &&stepTouch, &&stepLook, &&stepIskey, &&stepIfsht,
      &&stepIfrad, &&stepIfsee,  &&stepMov,  &&stepInc,   &&stepDec,  &&stepAdd,   &&stepSub,
      &&stepCmp,   &&stepJmp,    &&stepJz,   &&stepJnz,   &&stepJc,   &&stepJnc,   &&stepLoop,
      &&stepCall,  &&stepCz,     &&stepCnz,  &&stepCc,    &&stepCnc,  &&stepRet,   &&stepPush,
      &&stepPop,   &&stepAbs,    &&stepSgn,  &&stepIret,  &&stepAtom, &&stepTrdir};
  static_assert(std::size(kSteps) == kStepTrdir + 1);
  int budget = kInstantBudget;
  // The instruction after the last (ip 255) is entry 256, a stop, as ip 0 is: the ip wraps.
  static_assert(std::size(TankState{}.decoded) == 257);
  const DecodedInstruction* dp = &program[tank.ip];
  const auto IpOf = [program](const DecodedInstruction* at) {
    return static_cast<uint8_t>(at - program);
  };
  [[maybe_unused]] const auto Matches = [&](const DecodedInstruction* at) {
    const int ip = static_cast<int>(at - program);
    return ip == 0 || ip > count || *at == Decode(tank.code[ip - 1]);
  };
#define NEXT_STEP()               \
  do {                            \
    if (--budget == 0) goto stop; \
    assert(Matches(dp));          \
    goto* kSteps[dp->step];       \
  } while (false)
  assert(Matches(dp));
  goto* kSteps[dp->step];
  {
  stepEnd:
  stepAction:
    goto stop;  // the place stays
  stepSeek : {
    const unsigned key = dp->senseKey;
    const auto see = [&] {
      const int tx = tank.x, ty = tank.y;
      const int dir = (tank.hullDir + dp->turns) & 3;
      assert(SightLineMatches(s, kDirDx[dir] != 0, kDirDx[dir] != 0 ? ty : tx));
      const SeekStop stop = ScanLines(s, tx, ty, enemy.x, enemy.y, dp->kind,
                                      dp->onEnemy[enemy.camouflaged ? 1 : 0], dir);
      return static_cast<uint8_t>(stop.cells | (stop.found ? 0x80 : 0));
    };
    if (((seekKnown >> key) & 1) == 0) {
      seekAnswer[key] = see();
      seekKnown |= uint64_t{1} << key;
    }
    assert(seekAnswer[key] == see());
    reg[0] = static_cast<int8_t>(seekAnswer[key] & 0x7F);
    zero = (seekAnswer[key] & 0x80) != 0;
    ++dp;
    NEXT_STEP();
  }
  stepTouch : {
    const unsigned key = dp->senseKey;
    const auto feel = [&] {
      int x = tank.x, y = tank.y;
      StepOne(s, (tank.hullDir + dp->turns) & 3, x, y);
      const int onEnemy = dp->onEnemy[enemy.camouflaged ? 1 : 0];
      return onEnemy >= 0 && x == enemy.x && y == enemy.y
                 ? onEnemy != 0
                 : ((kCellKindBits[CellAt(s, x, y)] >> dp->kind) & 1) != 0;
    };
    if (((touchKnown >> key) & 1) == 0) {
      touchAnswer[key] = feel();
      touchKnown |= uint64_t{1} << key;
    }
    assert(touchAnswer[key] == feel());
    zero = touchAnswer[key];
    ++dp;
    NEXT_STEP();
  }
  stepLook : {
    const int n = s.side;
    const int steps = kStepsOnField[n][ValueB(*dp) + 128];
    const int turns = dp->turns;
    const auto look = [&] {
      const int dir = (tank.hullDir + turns) & 3;
      const int x = WrapNear(tank.x + kDirDx[dir] * steps, n);
      const int y = WrapNear(tank.y + kDirDy[dir] * steps, n);
      return x == enemy.x && y == enemy.y ? uint8_t{11} : kLookKinds[CellAt(s, x, y)];
    };
    if (((lookKnown[turns] >> steps) & 1) == 0) {
      lookAnswer[turns][steps] = look();
      lookKnown[turns] |= uint64_t{1} << steps;
    }
    assert(lookAnswer[turns][steps] == look());
    if (const uint8_t kind = lookAnswer[turns][steps]) reg[0] = static_cast<int8_t>(kind);
    ++dp;
    NEXT_STEP();
  }
  stepIskey:
    // The key hook sees the machine as it stands.
    tank.carry = carry;
    tank.zero = false;
    zero = s.hooks->keyHit && s.hooks->keyHit(s, ValueB(*dp));
    ++dp;
    NEXT_STEP();
  stepIfsht:
    tank.shotVector = dp->target;
    ++dp;
    NEXT_STEP();
  stepIfrad:
    tank.radarVector = dp->target;
    ++dp;
    NEXT_STEP();
  stepIfsee:
    tank.seeVector = dp->target;
    ++dp;
    NEXT_STEP();
  stepMov:
    reg[dp->write] = static_cast<int8_t>(ValueB(*dp));
    ++dp;
    NEXT_STEP();
  stepInc : {
    const int16_t a = ValueA(*dp);
    carry = a == 100;
    reg[dp->write] = static_cast<int8_t>(carry ? -100 : a + 1);
    zero = !carry && a + 1 == 0;
    ++dp;
    NEXT_STEP();
  }
  stepDec : {
    const int16_t a = ValueA(*dp);
    carry = a == -100;
    reg[dp->write] = static_cast<int8_t>(carry ? 100 : a - 1);
    zero = !carry && a - 1 == 0;
    ++dp;
    NEXT_STEP();
  }
  stepAdd : {
    const int16_t a = ValueA(*dp), v = ValueB(*dp);
    int16_t sum = static_cast<int16_t>(a + v);
    carry = false;
    if (sum > 100) {
      carry = true;
      sum = static_cast<int16_t>(sum - 201);
    }
    if (sum < -100) {
      carry = true;
      sum = static_cast<int16_t>(sum + 201);
    }
    zero = sum == 0;
    reg[dp->write] = static_cast<int8_t>(sum);
    // Also a mere change of sign counts as a carry.
    if (Sign(sum) != Sign(a)) carry = true;
    ++dp;
    NEXT_STEP();
  }
  stepSub:
  stepCmp : {
    const int16_t a = ValueA(*dp), v = ValueB(*dp);
    int16_t diff = static_cast<int16_t>(a - v);
    carry = false;
    if (diff < -100) {
      carry = true;
      diff = static_cast<int16_t>(diff + 201);
    }
    if (diff > 100) {
      carry = true;
      diff = static_cast<int16_t>(diff - 201);
    }
    zero = diff == 0;
    // CMP's result goes nowhere.
    reg[dp->step == kStepSub ? dp->write : kSinkSlot] = static_cast<int8_t>(diff);
    if (a < v) carry = true;
    ++dp;
    NEXT_STEP();
  }
  stepJmp:
    dp = program + dp->target;
    NEXT_STEP();
  stepJz:
    dp = zero ? program + dp->target : dp + 1;
    NEXT_STEP();
  stepJnz:
    dp = !zero ? program + dp->target : dp + 1;
    NEXT_STEP();
  stepJc:
    dp = carry ? program + dp->target : dp + 1;
    NEXT_STEP();
  stepJnc:
    dp = !carry ? program + dp->target : dp + 1;
    NEXT_STEP();
  stepLoop : {
    int c = ValueB(*dp);
    c -= Sign(c);
    if (c == -101) c = 100;
    if (c == 101) c = -100;
    reg[dp->write] = static_cast<int8_t>(c);
    dp = c != 0 ? program + dp->target : dp + 1;
    NEXT_STEP();
  }
  stepCall:
    dp = program + Call(tank, dp->target, IpOf(dp + 1));
    NEXT_STEP();
  stepCz:
    dp = zero ? program + Call(tank, dp->target, IpOf(dp + 1)) : dp + 1;
    NEXT_STEP();
  stepCnz:
    dp = !zero ? program + Call(tank, dp->target, IpOf(dp + 1)) : dp + 1;
    NEXT_STEP();
  stepCc:
    dp = carry ? program + Call(tank, dp->target, IpOf(dp + 1)) : dp + 1;
    NEXT_STEP();
  stepCnc:
    dp = !carry ? program + Call(tank, dp->target, IpOf(dp + 1)) : dp + 1;
    NEXT_STEP();
  stepRet : {
    const uint16_t target = PopCall(tank);
    if (target >= 1 && target <= count) dp = program + target;
    NEXT_STEP();
  }
  stepPush:
    PushData(tank, ValueA(*dp));
    ++dp;
    NEXT_STEP();
  stepPop:
    reg[dp->write] = static_cast<int8_t>(PopData(tank));
    ++dp;
    NEXT_STEP();
  stepAbs : {
    const int16_t v = ValueB(*dp);
    reg[dp->write] = static_cast<int8_t>(v < 0 ? -v : v);
    ++dp;
    NEXT_STEP();
  }
  stepSgn:
    reg[dp->write] = static_cast<int8_t>(Sign(ValueB(*dp)));
    ++dp;
    NEXT_STEP();
  stepIret : {
    const uint16_t target = PopCall(tank);
    if (target >= 1 && target <= count) dp = program + target;
    for (int slot : {2, 7, 6, 5, 4, 3, 1, 0}) reg[slot] = static_cast<int8_t>(PopData(tank));
    tank.inHandler = false;
    NEXT_STEP();
  }
  stepAtom:
    reg[dp->write] = static_cast<int8_t>(tank.atoms);
    ++dp;
    NEXT_STEP();
  stepTrdir : {
    static constexpr int8_t kRelative[4] = {0, 1, 2, -1};
    reg[dp->write] = kRelative[(tank.turretDir - tank.hullDir) & 3];
    ++dp;
    NEXT_STEP();
  }
  }
#undef NEXT_STEP
#undef KEEP_JUMPS_APART
stop:
  tank.carry = carry;
  tank.zero = zero;
  tank.ip = IpOf(dp);
}

}  // namespace

void RunProgram(BattleState& s, TankState& tank, const TankState& enemy, int number) {
  // An event stays pending while its vector is unset: the handlers are asked only when one
  // of them can start.
  if (!tank.inHandler &&
      ((tank.radarPending && tank.radarVector != 0) || (tank.shotPending && tank.shotVector != 0) ||
       (tank.seePending && tank.seeVector != 0))) {
    StartPendingHandler(s, tank, enemy);
  }
  if (RunWatched(*s.hooks)) {
    RunWatchedProgram(s, tank, enemy, number);
    return;
  }
  RunDecodedProgram(s, tank, enemy);
}
