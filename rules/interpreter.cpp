#include "rules/interpreter.h"

#include <array>

#include "lang/operand_names.h"

namespace {

// Which cell codes hold an object of each kind 0..12, before the enemy tank is considered.
constexpr int kObjectKinds = 13;
bool CellHolds(int kind, CellCode c) {
  switch (kind) {
    case kObjGrass:
      return c == kCellGrass;
    case kObjRock:
      return IsRock(c);
    case kObjBarrel:
      return IsBarrel(c);
    case kObjTree:
      return IsTree(c);
    case kObjBranch:
      return IsBranch(c);
    case kObjWater:
      return c == kCellWater;
    case kObjGravel:
      return c == kCellGravel;
    case kObjSand:
      return c == kCellSand;
    case kObjMine:
      return IsMine(c);
    case kObjBlock:
      return IsBlock(c);
    case kObjEmpty:
      return c == kCellGrass || c == kCellWater || c == kCellGravel || c == kCellSand ||
             IsTree(c) || IsBranch(c);
    case kObjUsed:
      return IsRock(c) || IsBarrel(c) || IsMine(c) || IsBlock(c);
    default:  // a tank is never a cell's own content
      return false;
  }
}

const std::array<std::array<bool, 256>, kObjectKinds> kCellHolds = [] {
  std::array<std::array<bool, 256>, kObjectKinds> t{};
  for (int k = 0; k < kObjectKinds; ++k) {
    for (int c = 0; c < 256; ++c) t[k][c] = CellHolds(k, static_cast<CellCode>(c));
  }
  return t;
}();

// The test of one kind, decided once for a whole look: the table of cell codes, and what the
// enemy's own cell answers (-1: the same as the table).
struct CellTest {
  const std::array<bool, 256>* holds = nullptr;
  int onEnemy = 0;
};

CellTest MakeCellTest(int kind, const TankState& enemy) {
  static const std::array<bool, 256> kNothing{};
  if (kind < 0 || kind >= kObjectKinds) return {&kNothing, 0};
  CellTest t{&kCellHolds[kind], -1};
  if (kind == kObjBranch && enemy.camouflaged) t.onEnemy = 1;  // a camouflaged tank
  if (kind == kObjTank) t.onEnemy = enemy.camouflaged ? 0 : 1;
  if (kind == kObjEmpty) t.onEnemy = 0;
  if (kind == kObjUsed) t.onEnemy = 1;
  return t;
}

bool Passes(const CellTest& t, const BattleState& s, int x, int y, const TankState& enemy) {
  if (t.onEnemy >= 0 && enemy.x == x && enemy.y == y) return t.onEnemy != 0;
  return (*t.holds)[CellAt(s, x, y)];
}

// Rocks, barrels and trees end a SEEK's view.
const std::array<bool, 256> kEndsView = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const CellCode code = static_cast<CellCode>(c);
    t[c] = IsObstacleCode(code) && !IsBranch(code);
  }
  return t;
}();

// A LOOK's distance -128..127 as the same distance 0..side-1 on a field of that side.
const auto kStepsOnField = [] {
  std::array<std::array<uint8_t, 256>, kFieldMaxSide + 1> t{};
  for (int n = 1; n <= kFieldMaxSide; ++n) {
    for (int v = -128; v < 128; ++v) t[n][v + 128] = static_cast<uint8_t>(WrapCell(v, n));
  }
  return t;
}();

// A coordinate a few sides off the field, back onto it.
int WrapSmall(int v, int side) {
  while (v < 0) v += side;
  while (v >= side) v -= side;
  return v;
}

int Sign(int v) { return (v > 0) - (v < 0); }

bool IsEnemyCell(const TankState& enemy, int x, int y) { return enemy.x == x && enemy.y == y; }

// The kind numbers of LOOK: a cell's object constant plus one; 0 for codes it does not name.
uint8_t LookKind(CellCode c) {
  if (c == kCellGrass) return 1;
  if (IsObstacleCode(c)) return static_cast<uint8_t>(2 + (c - 11) % 4);
  if (c == kCellWater) return 6;
  if (c == kCellGravel) return 7;
  if (c == kCellSand) return 8;
  if (IsMine(c)) return 9;
  if (IsBlock(c)) return 10;
  return 0;
}

const std::array<uint8_t, 256> kLookKinds = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = LookKind(static_cast<CellCode>(c));
  return t;
}();

void Arithmetic(TankState& t, const CodeRecord& r) {
  t.carry = false;
  t.zero = false;
  const int16_t a = ReadValue(t, r.operandA);
  switch (r.opcode) {
    case kOpInc: {
      int16_t result;
      if (a == 100) {
        t.carry = true;
        result = -100;
      } else {
        result = static_cast<int16_t>(a + 1);
      }
      t.zero = result == 0;
      WriteRegister(t, r.operandA, result);
      break;
    }
    case kOpDec: {
      int16_t result;
      if (a == -100) {
        t.carry = true;
        result = 100;
      } else {
        result = static_cast<int16_t>(a - 1);
      }
      t.zero = result == 0;
      WriteRegister(t, r.operandA, result);
      break;
    }
    case kOpAdd: {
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
      break;
    }
    default: {  // SUB and CMP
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
      if (r.opcode == kOpSub) WriteRegister(t, r.operandA, d);
      if (a < b) t.carry = true;
      break;
    }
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

// kWatched: a senseCell hook may be set. Without one the scan keeps its count in a register
// and stores X once: a store to the tank's byte registers could alias any field the loop reads.
template <bool kWatched>
[[gnu::noinline]] void Seek(const BattleState& s, TankState& t, const TankState& enemy,
                            const CodeRecord& r) {
  const int dir = AbsoluteDirection(r.operandA, t.hullDir);
  t.zero = false;
  t.X = 0;
  const CellTest test = MakeCellTest(r.operandB, enemy);
  const int n = s.side;
  const int dx = kDirDx[dir], dy = kDirDy[dir];
  // The view runs once around the field: the cells 1 .. side - 1 ahead (on a one-cell field
  // the one cell ahead is the tank's own).
  const int cells = n > 1 ? n - 1 : 1;
  // How far ahead the enemy stands on this line, if it does and its cell answers by itself.
  int enemyAt = -1;
  if (test.onEnemy >= 0) {
    if (dx != 0 && enemy.y == t.y) enemyAt = WrapNear((enemy.x - t.x) * dx, n);
    if (dy != 0 && enemy.x == t.x) enemyAt = WrapNear((enemy.y - t.y) * dy, n);
    if (n == 1 && enemy.x == t.x && enemy.y == t.y) enemyAt = 1;
  }
  const std::array<bool, 256>& holds = *test.holds;
  const bool enemyMatches = test.onEnemy != 0;
  bool found = false;
  int x = t.x, y = t.y;
  int k = 1;
  for (;; ++k) {
    x = WrapNear(x + dx, n);
    y = WrapNear(y + dy, n);
    if constexpr (kWatched) {
      t.X = static_cast<int8_t>(k);
      if (s.hooks->senseCell) s.hooks->senseCell(s, t, x, y);
    }
    const CellCode c = s.grid.cell[x][y];
    if (k == enemyAt ? enemyMatches : holds[c]) {
      found = true;
      break;
    }
    if (kEndsView[c] || k == cells) break;
  }
  t.X = static_cast<int8_t>(k);
  t.zero = found;
}

[[gnu::noinline]] void Touch(const BattleState& s, TankState& t, const TankState& enemy,
                             const CodeRecord& r) {
  int x = t.x, y = t.y;
  StepOne(s, AbsoluteDirection(r.operandA, t.hullDir), x, y);
  if (s.hooks->senseCell) s.hooks->senseCell(s, t, x, y);
  t.zero = CellMatches(s, x, y, r.operandB, enemy);
}

[[gnu::noinline]] void Look(const BattleState& s, TankState& t, const TankState& enemy,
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

namespace {

template <typename Tank>
auto* RegisterOf(Tank& t, uint8_t code) {
  const int i = RegisterIndex(code);
  return i < 0 ? static_cast<decltype(&t.X)>(nullptr) : &(t.*kRegisterFields[i]);
}

}  // namespace

int8_t* RegisterFor(TankState& t, uint8_t code) { return RegisterOf(t, code); }
const int8_t* RegisterFor(const TankState& t, uint8_t code) { return RegisterOf(t, code); }

int16_t ReadValue(const TankState& t, uint8_t operand) {
  const int8_t v = static_cast<int8_t>(operand);
  if (v >= kMinNumber && v <= kMaxNumber) return v;
  if (const int8_t* reg = RegisterOf(t, operand)) return *reg;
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
  int turn = 0;  // forward, and for a byte that names no direction
  if (operand == kDirRight) turn = 1;
  if (operand == kDirBack) turn = 2;
  if (operand == kDirLeft) turn = 3;
  return (hullDir + turn) & 3;
}

bool CellMatches(const BattleState& s, int x, int y, int kind, const TankState& enemy) {
  return Passes(MakeCellTest(kind, enemy), s, x, y, enemy);
}

void EnemyOffset(const BattleState& s, TankState& tank, const TankState& enemy, int size) {
  // The window is scanned row by row, n outer and e inner; the first cell that is the
  // enemy's wins. Rows and columns match independently, so the first matching n and the
  // first matching e name that cell.
  const int top = size == 10 ? 5 : 3;
  const int bottom = size == 10 ? -4 : -3;
  const int left = size == 10 ? -4 : -3;
  const int right = size == 10 ? 5 : 3;
  int foundN = 0, foundE = 0;
  bool rowFound = false, columnFound = false;
  for (int n = top; n >= bottom && !rowFound; --n) {
    if (WrapSmall(tank.y - n, s.side) == enemy.y) {
      foundN = n;
      rowFound = true;
    }
  }
  for (int e = left; e <= right && !columnFound; ++e) {
    if (WrapSmall(tank.x + e, s.side) == enemy.x) {
      foundE = e;
      columnFound = true;
    }
  }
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

// Runs the instant instruction r, the one at ip, and returns the next ip. The caller keeps ip
// in a register and stores it back; t.ip stays at the instruction while it runs, for the
// hooks it calls. The common instructions stay in the caller's loop; the sensing ones are
// calls of their own.
template <bool kWatched>
[[gnu::always_inline]] inline uint8_t Execute(BattleState& s, TankState& t, const TankState& enemy,
                                              const CodeRecord r, uint8_t ip) {
  const uint8_t next = static_cast<uint8_t>(ip + 1);
  switch (r.opcode) {
    case kOpSeek:
      Seek<kWatched>(s, t, enemy, r);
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
    case kOpDec:
    case kOpAdd:
    case kOpSub:
    case kOpCmp:
      Arithmetic(t, r);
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

// Whether a run of instant instructions is watched instruction by instruction. A trace or a
// step wait without the other still runs the watched loop: the checks are the same as ever.
bool RunWatched(const BattleHooks& h) {
  return h.beforeInstruction || h.instantRun || h.showTrace || h.stepWait || h.senseCell;
}

// The run with every hook a watcher may set, each asked before every instruction.
void RunWatchedProgram(BattleState& s, TankState& tank, const TankState& enemy, int number) {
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
    tank.ip = Execute<true>(s, tank, enemy, tank.code[tank.ip - 1], tank.ip);
  }
}

}  // namespace

void ExecuteInstant(BattleState& s, TankState& t, const TankState& enemy) {
  t.ip = Execute<true>(s, t, enemy, t.code[t.ip - 1], t.ip);
}

void RunProgram(BattleState& s, TankState& tank, const TankState& enemy, int number) {
  StartPendingHandler(s, tank, enemy);
  if (RunWatched(*s.hooks)) {
    RunWatchedProgram(s, tank, enemy, number);
    return;
  }
  // Nobody looks between the instructions: ip and the program's length stay in registers.
  const int count = tank.codeCount;
  uint8_t ip = tank.ip;
  for (int executed = 0; executed < kInstantBudget; ++executed) {
    if (ip == 0 || ip > count) break;
    const CodeRecord r = tank.code[ip - 1];
    if (IsActionOpcode(r.opcode)) break;
    ip = Execute<false>(s, tank, enemy, r, ip);
  }
  tank.ip = ip;
}
