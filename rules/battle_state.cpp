#include "rules/battle_state.h"

#include <bit>
#include <cstring>

const BattleHooks BattleState::kNoHooks{};

namespace {

// Which cell codes hold an object of each kind 0..12, before the enemy tank is considered.
constexpr bool CellHolds(int kind, CellCode c) {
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

}  // namespace

constexpr std::array<uint16_t, 256> kCellKindBits = [] {
  std::array<uint16_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const CellCode code = static_cast<CellCode>(c);
    for (int k = 0; k < kObjectConstantCount; ++k) {
      if (CellHolds(k, code)) t[c] |= static_cast<uint16_t>(1u << k);
    }
    // Rocks, barrels and trees end a SEEK's view.
    if (IsObstacleCode(code) && !IsBranch(code)) t[c] |= 1u << kSightEndsView;
  }
  return t;
}();

BattleState::BattleState() {
  // Filling bytes with -1 works because the grid's elements are one byte wide.
  std::memset(explosionGrid, -1, sizeof explosionGrid);
  SyncSightLines(*this);
}

namespace {

// Cell (x, y) of the lines goes from code `was` to `c`: only the kinds that differ flip.
void PutSightCell(SightLines& sight, int x, int y, CellCode was, CellCode c) {
  for (unsigned flip = kCellKindBits[was] ^ kCellKindBits[c]; flip != 0; flip &= flip - 1) {
    const int k = std::countr_zero(flip);
    sight.rows[k][y] ^= uint64_t{1} << x;
    sight.columns[k][x] ^= uint64_t{1} << y;
  }
}

}  // namespace

void SetCell(BattleState& s, int x, int y, CellCode c) {
  // Nothing changes (an explosion passing over water, say): the list stays short.
  if (s.grid.cell[x][y] == c && s.sightGrid.cell[x][y] == c) return;
  if (s.fieldChangeCount < BattleState::kFieldChangesKept) {
    s.fieldChanges[s.fieldChangeCount] = static_cast<uint16_t>(x * kFieldMaxSide + y);
  }
  if (s.fieldChangeCount <= BattleState::kFieldChangesKept) ++s.fieldChangeCount;
  s.grid.cell[x][y] = c;
  PutSightCell(s.sight, x, y, s.sightGrid.cell[x][y], c);
  s.sightGrid.cell[x][y] = c;
}

void SyncSightLines(BattleState& s) {
  const int n = s.side;
  if (s.sightSide == n) {
    // The same side: only the cells written since the lines were last brought up to date
    // (the columns in use compared at once first: mostly nothing was).
    const size_t used = sizeof s.grid.cell[0] * static_cast<size_t>(n);
    if (std::memcmp(s.sightGrid.cell, s.grid.cell, used) == 0) return;
    for (int x = 0; x < n; ++x) {
      CellCode* const seen = s.sightGrid.cell[x];
      const CellCode* const now = s.grid.cell[x];
      if (std::memcmp(seen, now, static_cast<size_t>(n)) == 0) continue;
      for (int y = 0; y < n; ++y) {
        if (seen[y] == now[y]) continue;
        PutSightCell(s.sight, x, y, seen[y], now[y]);
        seen[y] = now[y];
      }
    }
    return;
  }
  std::memset(&s.sight, 0, sizeof s.sight);
  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) {
      for (unsigned bits = kCellKindBits[s.grid.cell[x][y]]; bits != 0; bits &= bits - 1) {
        const int k = std::countr_zero(bits);
        s.sight.rows[k][y] |= uint64_t{1} << x;
        s.sight.columns[k][x] |= uint64_t{1} << y;
      }
    }
  }
  s.sightGrid = s.grid;
  s.sightSide = n;
}

bool SightLineMatches(const BattleState& s, bool across, int line) {
  for (int i = 0; i < s.side; ++i) {
    const unsigned bits = kCellKindBits[across ? s.grid.cell[i][line] : s.grid.cell[line][i]];
    for (int k = 0; k < kSightKinds; ++k) {
      const uint64_t lineBits = across ? s.sight.rows[k][line] : s.sight.columns[k][line];
      if (((lineBits >> i) & 1u) != ((bits >> k) & 1u)) return false;
    }
  }
  return true;
}

void SeedRandom(BattleState& state, uint32_t seed) { state.randomSeed = seed; }

int RandomBelow(BattleState& state, int n) {
  // A plain 32-bit linear congruential generator; the high bits scale to the range.
  state.randomSeed = state.randomSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<int>((static_cast<uint64_t>(state.randomSeed) * static_cast<uint32_t>(n)) >>
                          32);
}
