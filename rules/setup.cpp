#include "rules/setup.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "rules/interpreter.h"

namespace {

// A refused cell is chosen again; these bound the retries, so that a field without room
// (or a caller's refused cell) never keeps the battle waiting.
constexpr int kRandomTries = 10000;
constexpr int kAskTries = 100;

// The last resort: the first acceptable cell row by row, else any cell but the other tank's.
void FallbackCell(const BattleState& s, int16_t& x, int16_t& y) {
  for (int cy = 0; cy < s.side; ++cy) {
    for (int cx = 0; cx < s.side; ++cx) {
      if (AcceptsStartCell(s, cx, cy)) {
        x = static_cast<int16_t>(cx);
        y = static_cast<int16_t>(cy);
        return;
      }
    }
  }
  x = 0;
  y = 0;
  if (s.lastPlacedX == 0 && s.lastPlacedY == 0 && s.side > 1) x = 1;
}

}  // namespace

void BeginSeries(BattleState& s, const BattleSettings& settings, const int16_t (&arguments)[7],
                 int duelCount) {
  s.settings = settings;
  std::copy(std::begin(arguments), std::end(arguments), s.arguments);
  s.duelsLeft = static_cast<uint8_t>(std::clamp(duelCount, 1, 255));
  s.wins1 = 0;
  s.wins2 = 0;
}

void UseBattleField(BattleState& s, const FieldGrid& grid, int side) {
  s.grid = grid;
  s.side = std::clamp(side, 1, kFieldMaxSide);
  SyncSightLines(s);
  s.fieldChangeCount = 0;
}

void UseBattleFieldAgain(BattleState& s, const FieldGrid& grid, int side) {
  if (s.fieldChangeCount > BattleState::kFieldChangesKept ||
      s.side != std::clamp(side, 1, kFieldMaxSide)) {
    UseBattleField(s, grid, side);
    return;
  }
  // SetCell keeps SEEK's lines with the cells; what it adds to the list is dropped after.
  const int changed = s.fieldChangeCount;
  for (int i = 0; i < changed; ++i) {
    const int x = s.fieldChanges[i] / kFieldMaxSide, y = s.fieldChanges[i] % kFieldMaxSide;
    SetCell(s, x, y, grid.cell[x][y]);
  }
  s.fieldChangeCount = 0;
}

void BeginDuel(BattleState& s) {
  s.lastPlacedX = kNonePlaced;
  s.lastPlacedY = kNonePlaced;
  s.displayMode = kNormalMode;
  for (ShellSlot& slot : s.shells) slot.active = false;
  // With no explosion running every cell of the grid is back at -1: only a duel broken off
  // mid-blast leaves any to clear.
  if (s.runningExplosions != 0) std::memset(s.explosionGrid, -1, sizeof s.explosionGrid);
  s.runningExplosions = 0;
  s.explosionMinX = s.explosionMinY = kFieldMaxSide;
  s.explosionMaxX = s.explosionMaxY = -1;
  s.abortDuel = false;
  s.explosionSounded = false;
  s.turnCount = 0;
  // The field may have been loaded straight into the grid.
  SyncSightLines(s);
}

void InitTank(TankState& t, std::span<const CodeRecord> code) {
  const size_t n = std::min<size_t>(code.size(), kMaxCodeRecords);
  static_assert(std::is_trivially_copyable_v<TankState> &&
                std::has_unique_object_representations_v<CodeRecord> &&
                offsetof(TankState, decodedCount) + sizeof(uint16_t) + sizeof(TankState::decoded) <=
                    sizeof(TankState));
  static const TankState kFresh{};
  constexpr size_t kCodeEnd = offsetof(TankState, code) + sizeof(TankState::code);
  const size_t bytes = n * sizeof(CodeRecord);
  // The next duel of a series loads the same program again: its code (with the unused records
  // zero, as a fresh machine has them) and decoded form stay, and only the machine after the
  // code starts afresh.
  if (t.codeCount == n && (bytes == 0 || std::memcmp(t.code, code.data(), bytes) == 0) &&
      std::memcmp(reinterpret_cast<const char*>(t.code) + bytes,
                  reinterpret_cast<const char*>(kFresh.code) + bytes, sizeof t.code - bytes) == 0) {
    t.ip = kFresh.ip;
    std::memcpy(reinterpret_cast<char*>(&t) + kCodeEnd,
                reinterpret_cast<const char*>(&kFresh) + kCodeEnd,
                offsetof(TankState, decodedCount) - kCodeEnd);
  } else {
    // A fresh machine: everything up to the decoded program, as a new TankState holds it.
    std::memcpy(static_cast<void*>(&t), &kFresh, offsetof(TankState, decodedCount));
    if (bytes) std::memcpy(t.code, code.data(), bytes);
    t.codeCount = static_cast<uint8_t>(n);
    t.decodedCount = 0;
  }
  // A RET before any CALL returns to the first instruction.
  std::fill(std::begin(t.callStack), std::end(t.callStack), uint16_t{1});
  if (t.decodedCount != n + 1) DecodeProgram(t);
}

bool IsStartGround(CellCode c) {
  return c == kCellGrass || c == kCellWater || c == kCellGravel || c == kCellSand || IsBranch(c);
}

bool AcceptsStartCell(const BattleState& s, int x, int y) {
  if (x < 0 || x >= s.side || y < 0 || y >= s.side) return false;
  if (x == s.lastPlacedX && y == s.lastPlacedY) return false;
  return IsStartGround(CellAt(s, x, y));
}

void PlaceTank(BattleState& s, TankState& t, int number) {
  const int16_t* start = &s.arguments[number == 1 ? 1 : 4];
  const bool cellGiven = !IsOpenValue(start[0]) && !IsOpenValue(start[1]);
  const int16_t atoms = s.arguments[0];
  int16_t x = 0, y = 0;
  for (int attempt = 0;; ++attempt) {
    bool last = false;
    if (cellGiven && attempt == 0) {
      x = start[0];
      y = start[1];
    } else if (s.settings.askStartPositions && s.hooks->chooseStartCell && attempt <= kAskTries) {
      s.hooks->chooseStartCell(s, t, number, x, y);
    } else if (attempt <= kRandomTries) {
      // The draw leaves out the last column and row.
      x = static_cast<int16_t>(RandomBelow(s, s.side - 1));
      y = static_cast<int16_t>(RandomBelow(s, s.side - 1));
    } else {
      FallbackCell(s, x, y);
      last = true;
    }
    t.hullDir = IsOpenValue(start[2]) ? static_cast<uint8_t>(RandomBelow(s, 4))
                                      : static_cast<uint8_t>(start[2] & 3);
    t.turretDir = t.hullDir;
    t.atoms = IsOpenValue(atoms) ? s.settings.defaultAtoms : static_cast<uint8_t>(atoms);
    if (last || AcceptsStartCell(s, x, y)) break;
  }
  t.x = t.prevX = x;
  t.y = t.prevY = y;
  s.lastPlacedX = static_cast<uint8_t>(x);
  s.lastPlacedY = static_cast<uint8_t>(y);
}
