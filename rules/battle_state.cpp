#include "rules/battle_state.h"

#include <cstring>

const BattleHooks BattleState::kNoHooks{};

BattleState::BattleState() { std::memset(explosionGrid, -1, sizeof explosionGrid); }

void SeedRandom(BattleState& state, uint32_t seed) { state.randomSeed = seed; }

int RandomBelow(BattleState& state, int n) {
  // A plain 32-bit linear congruential generator; the high bits scale to the range.
  state.randomSeed = state.randomSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<int>((static_cast<uint64_t>(state.randomSeed) * static_cast<uint32_t>(n)) >>
                          32);
}

void MixTurnEffect(BattleState& s, uint8_t effect, int16_t start) {
  if (s.displayMode == kFastMode) return;
  if (s.hooks->mixEffect) s.hooks->mixEffect(s, effect, start);
}

SheetCell HullPicture(int number, int dir) {
  static constexpr SheetCell kHull[2][4] = {{{2, 7}, {1, 3}, {1, 7}, {2, 3}},
                                            {{4, 7}, {3, 3}, {3, 7}, {4, 3}}};
  return kHull[number == 2 ? 1 : 0][dir & 3];
}

SheetCell TurretPicture(int dir) {
  static constexpr SheetCell kTurret[4] = {{6, 7}, {5, 3}, {5, 7}, {6, 3}};
  return kTurret[dir & 3];
}
