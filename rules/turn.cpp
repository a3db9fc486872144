#include "rules/turn.h"

#include "rules/actions.h"
#include "rules/interpreter.h"
#include "rules/shells.h"

namespace {

// The turn's own sound is started unless an explosion already restarted the output.
bool TurnSoundWanted(const BattleState& s) {
  return !s.explosionSounded && s.displayMode != kFastMode;
}

}  // namespace

void PlayTurn(BattleState& s) {
  s.tank1.moved = s.tank1.radarShown = false;
  s.tank2.moved = s.tank2.radarShown = false;
  if (TurnSoundWanted(s) && s.hooks->clearEffectMix) s.hooks->clearEffectMix(s);
  // Tank 1's move is already done when tank 2's is judged.
  PerformAction(s, s.tank1, s.tank2, 1);
  PerformAction(s, s.tank2, s.tank1, 2);
  FlyShells(s);
  if (TurnSoundWanted(s) && s.hooks->startSample) s.hooks->startSample(s);
  s.explosionSounded = false;
  if (WantsFrames(s)) {
    for (int frame = 0; frame < kFramesPerTurn; ++frame) {
      if (s.hooks->beginFrame) s.hooks->beginFrame(s, frame);
      for (int slot = 0; slot < kShellSlots; ++slot) {
        ShellSlot& sl = s.shells[slot];
        if (!sl.active) continue;
        if (s.hooks->showShell) s.hooks->showShell(s, slot, frame);
        const ShellFrame& f = sl.frames[frame];
        if (f.explodes) Explode(s, f.blastX, f.blastY);
      }
      AdvanceExplosions(s);
    }
  } else {
    // Nobody watches: the animations advance in steps between the frames that explode,
    // which leaves the same state as frame by frame.
    uint32_t due = 0;  // the frames in which some shell explodes
    for (const ShellSlot& sl : s.shells) {
      if (sl.active) due |= sl.explodeMask;
    }
    int advanced = 0;
    for (int frame = 0; due != 0; ++frame, due >>= 1) {
      if ((due & 1) == 0) continue;
      for (const ShellSlot& sl : s.shells) {
        if (!sl.active || !sl.frames[frame].explodes) continue;
        AdvanceExplosionsBy(s, frame - advanced);
        advanced = frame;
        Explode(s, sl.frames[frame].blastX, sl.frames[frame].blastY);
      }
    }
    AdvanceExplosionsBy(s, kFramesPerTurn - advanced);
  }
  EndOfTurnRules(s);
  ++s.turnCount;
  if (s.hooks->turnEnded) s.hooks->turnEnded(s);
}

void PlayDuelTurn(BattleState& s) {
  RunProgram(s, s.tank1, s.tank2, 1);
  RunProgram(s, s.tank2, s.tank1, 2);
  if (s.hooks->pollInput) s.hooks->pollInput(s);
  PlayTurn(s);
}

int RunDuelTurns(BattleState& s, int maxTurns) {
  s.explosionSounded = false;
  int turns = 0;
  for (;;) {
    PlayDuelTurn(s);
    ++turns;
    if (s.abortDuel || !s.tank1.alive || !s.tank2.alive) break;
    if (maxTurns > 0 && turns >= maxTurns) break;
  }
  return turns;
}

void FinishExplosions(BattleState& s) {
  for (int pass = 0; pass < kExplosionPictures; ++pass) {
    if (s.hooks->finishPass) s.hooks->finishPass(s);
    AdvanceExplosions(s);
  }
}
