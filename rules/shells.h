// Shells in flight and explosions: each shell's 20 frames of a turn with its collisions, the
// blast that spreads through barrels, mines and tanks, and the explosion animations.
#pragma once

#include "rules/battle_state.h"

// Computes the frames of every active shell for this turn, after both tanks' actions.
void FlyShells(BattleState& s);
// An explosion centred on cell (x, y).
void Explode(BattleState& s, int x, int y);
// Marks the 3 x 3 block around (a, b) and, through barrels, mines and tanks in it, their
// blocks too; tanks in a marked cell are destroyed.
void SpreadBlast(BattleState& s, int a, int b, bool (&marked)[kFieldMaxSide][kFieldMaxSide]);
// Shows every running explosion animation's picture and moves it one picture on.
void AdvanceExplosions(BattleState& s);
// The same for `frames` frames at once, for a turn that nobody watches.
void AdvanceExplosionsBy(BattleState& s, int frames);
// The FIRE shell's height picture 0..8 for frame `frame` of its current turn.
int FireShellHeight(const ShellSlot& slot, int frame);
