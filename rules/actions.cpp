/*
 * Carries out one tank's action for a turn and settles the board afterwards. PerformAction takes
 * the record at t.ip - 1, hands it to the matching helper, then advances ip if it was an action.
 * The helpers change the board and tank state in the same way whether or not pictures are wanted,
 * and fill t.frames only when they are. prevX and prevY link the two tanks: Move treats them as a
 * second cell the enemy occupies, and EndOfTurnRules resets them, so it has to run after the
 * actions and before the next turn's moves.
 */
#include "rules/actions.h"

#include <algorithm>

#include "rules/interpreter.h"
#include "rules/shells.h"

namespace {

// Effects of the battle's sound bank.
enum Effect : uint8_t {
  kFxTree = 11,
  kFxTurret = 13,
  kFxFiloShot = 14,
  kFxFireShot = 15,
  kFxMineLaid = 16,
  kFxBlockLaid = 17,
  kFxSinks = 18,
  kFxRadar = 19,
  kFxRefused = 21,
};

// The sound of a tank setting off from its own cell; 0 for cells that have none.
uint8_t GroundEffect(CellCode c) {
  // Mines and blocks sound like the ground they lie on.
  if (c == kCellGrass || c == kCellMineOnGrass || c == kCellBlockOnGrass) return 2;
  if (IsBranch(c)) return 3;
  if (c == kCellWater) return 4;
  if (c == kCellGravel || c == kCellMineOnGravel || c == kCellBlockOnGravel) return 5;
  if (c == kCellSand || c == kCellMineOnSand || c == kCellBlockOnSand) return 6;
  return 0;
}

void GroundSound(BattleState& s, const TankState& t) {
  if (const uint8_t fx = GroundEffect(CellAt(s, t.x, t.y))) MixTurnEffect(s, fx, 0);
}

// A tank without a branch takes the one lying on its cell; it keeps it for the duel.
void PickUpBranch(BattleState& s, TankState& t) {
  const CellCode c = CellAt(s, t.x, t.y);
  if (t.camouflaged || !IsBranch(c)) return;
  SetCell(s, t.x, t.y, GroundUnder(c));
  t.camouflaged = true;
}

void SetFrame(TankFrame& f, SheetCell hull, SheetCell turret, int px, int py) {
  f.hullPicture = hull;
  f.turretPicture = turret;
  f.overlayPicture = {};
  f.pixelX = static_cast<int16_t>(px);
  f.pixelY = static_cast<int16_t>(py);
}

void Rest(TankState& t, int number, int i) {
  // A cell is 20 pixels wide and high, so cell (3, 2) is drawn at (60, 40).
  SetFrame(t.frames[i], HullPicture(number, t.hullDir), TurretPicture(t.turretDir), 20 * t.x,
           20 * t.y);
}

// The tank stays on its cell all turn.
void Still(TankState& t, int number, bool frames) {
  // StandStill sets the previous cell as well, so both paths leave the same state apart from the
  // pictures.
  if (frames) {
    StandStill(t, number);
  } else {
    t.prevX = t.x;
    t.prevY = t.y;
  }
}

void Move(BattleState& s, TankState& t, const TankState& enemy, int number, int dir, bool frames) {
  // The sound must come before the pick-up, which replaces the branch with its bare ground and
  // would lose the branch's sound.
  GroundSound(s, t);
  PickUpBranch(s, t);
  int tx = t.x, ty = t.y;
  StepOne(s, dir, tx, ty);
  const CellCode target = CellAt(s, tx, ty);
  if (IsTree(target)) MixTurnEffect(s, kFxTree, 0);
  const bool obstacle = IsRock(target) || IsBarrel(target) || IsBlock(target);
  // The enemy also blocks its previous cell: the one it has just left, or the one it bumped
  // against while trying to enter.
  const bool enemyThere =
      (tx == enemy.x && ty == enemy.y) || (tx == enemy.prevX && ty == enemy.prevY);
  const SheetCell hull = HullPicture(number, t.hullDir);
  const SheetCell turret = TurretPicture(t.turretDir);
  // BACK passes hullDir + 2, which can reach 5, hence the mask: 5 & 3 = 1.
  const int dx = kDirDx[dir & 3], dy = kDirDy[dir & 3];
  if (obstacle || enemyThere) {
    const uint8_t fx = IsRock(target) ? 7 : IsBarrel(target) ? 8 : IsBlock(target) ? 9 : 10;
    MixTurnEffect(s, fx, 800);
    // A blocked tank stays where it is but claims the cell it ran against, so the enemy cannot
    // enter that cell if it moves later in the turn.
    t.prevX = static_cast<int16_t>(tx);
    t.prevY = static_cast<int16_t>(ty);
    for (int i = 0; frames && i < kFramesPerTurn; ++i) {
      // The tank nudges forward 0 to 4 pixels in frames 0 to 4, slides back 4 to 0 in frames 5 to
      // 9, then rests.
      const int push = i < 5 ? i : i < 10 ? 9 - i : 0;
      SetFrame(t.frames[i], hull, turret, 20 * t.x + push * dx, 20 * t.y + push * dy);
    }
    return;
  }
  t.prevX = t.x;
  t.prevY = t.y;
  for (int i = 0; frames && i < kFramesPerTurn; ++i) {
    SetFrame(t.frames[i], hull, turret, 20 * t.x + i * dx, 20 * t.y + i * dy);
  }
  // The position changes only after the frames are filled, because they slide one pixel a frame
  // from the old cell.
  t.x = static_cast<int16_t>(tx);
  t.y = static_cast<int16_t>(ty);
}

void Turn(BattleState& s, TankState& t, int number, bool right, bool frames) {
  GroundSound(s, t);
  t.prevX = t.x;
  t.prevY = t.y;
  PickUpBranch(s, t);
  if (!frames) {
    // Adding 3 modulo 4 is a step back by one: direction 0 turned left becomes 3.
    const int turn = right ? 1 : 3;
    t.hullDir = (t.hullDir + turn) & 3;
    t.turretDir = (t.turretDir + turn) & 3;
    return;
  }
  const int px = 20 * t.x, py = 20 * t.y;
  if (right) {
    for (int i = 0; i < 4; ++i) Rest(t, number, i);
    // Rotation steps run leftwards from a direction, so a right turn takes the new direction first
    // and plays its steps backwards: 3 in frames 4 to 7, down to 0 from frame 16. A left turn
    // changes direction only after its steps are drawn.
    t.hullDir = (t.hullDir + 1) & 3;
    t.turretDir = (t.turretDir + 1) & 3;
    for (int i = 4; i < kFramesPerTurn; ++i) {
      const int step = 3 - (i - 4) / 4;
      SetFrame(t.frames[i], RotationStep(HullPicture(number, t.hullDir), step),
               RotationStep(TurretPicture(t.turretDir), step), px, py);
    }
  } else {
    for (int i = 0; i < 16; ++i) {
      SetFrame(t.frames[i], RotationStep(HullPicture(number, t.hullDir), i / 4),
               RotationStep(TurretPicture(t.turretDir), i / 4), px, py);
    }
    t.hullDir = (t.hullDir + 3) & 3;
    t.turretDir = (t.turretDir + 3) & 3;
    for (int i = 16; i < kFramesPerTurn; ++i) Rest(t, number, i);
  }
}

void TurnTurret(BattleState& s, TankState& t, int number, bool right, bool frames) {
  MixTurnEffect(s, kFxTurret, 0);
  t.prevX = t.x;
  t.prevY = t.y;
  if (!frames) {
    t.turretDir = (t.turretDir + (right ? 1 : 3)) & 3;
    return;
  }
  const int px = 20 * t.x, py = 20 * t.y;
  const SheetCell hull = HullPicture(number, t.hullDir);
  if (right) {
    for (int i = 0; i < 4; ++i) Rest(t, number, i);
    // As in Turn, the new direction comes first for a right turn; here the hull picture stays
    // fixed.
    t.turretDir = (t.turretDir + 1) & 3;
    for (int i = 4; i < kFramesPerTurn; ++i) {
      SetFrame(t.frames[i], hull, RotationStep(TurretPicture(t.turretDir), 3 - (i - 4) / 4), px,
               py);
    }
  } else {
    for (int i = 0; i < 16; ++i) {
      SetFrame(t.frames[i], hull, RotationStep(TurretPicture(t.turretDir), i / 4), px, py);
    }
    t.turretDir = (t.turretDir + 3) & 3;
    for (int i = 16; i < kFramesPerTurn; ++i) Rest(t, number, i);
  }
}

void Fire(BattleState& s, TankState& t, TankState& enemy, int number, uint8_t kind, bool frames) {
  t.prevX = t.x;
  t.prevY = t.y;
  const SheetCell hull = HullPicture(number, t.hullDir);
  for (int i = 0; frames && i < kFramesPerTurn; ++i) {
    const SheetCell firing = {static_cast<uint8_t>(7 + t.turretDir), static_cast<uint8_t>(i / 2)};
    SetFrame(t.frames[i], hull, firing, 20 * t.x, 20 * t.y);
  }
  const uint8_t operand = t.code[t.ip - 1].operandB;
  int c;
  if (const int8_t* reg = RegisterFor(t, operand)) {
    // A register counts by its size, so -5 flies five cells, unlike the literal -5 below. The int
    // result also holds 128 for a register at -128.
    c = *reg < 0 ? -*reg : *reg;
  } else {
    c = static_cast<int8_t>(operand);  // a number is signed: FIRE -5 flies one cell
  }
  c = std::clamp(c, 1, 9);
  ShellSlot* slot = nullptr;
  for (ShellSlot& candidate : s.shells) {
    if (!candidate.active) {
      slot = &candidate;
      break;
    }
  }
  // Checked before anything is spent: without a free slot, or for FIRE without atoms, no shell
  // starts and the enemy gets no warning. FILO needs no atoms.
  if (slot == nullptr || (kind == kShellFire && t.atoms == 0)) {
    MixTurnEffect(s, kFxRefused, 0);
    return;
  }
  MixTurnEffect(s, kind == kShellFire ? kFxFireShot : kFxFiloShot, 0);
  if (!enemy.inHandler) enemy.shotPending = true;
  slot->startX = slot->curX = static_cast<uint8_t>(t.x);
  slot->startY = slot->curY = static_cast<uint8_t>(t.y);
  slot->dir = t.turretDir;
  int fx = t.x, fy = t.y;
  // The far cell is nine steps away whatever the chosen range; EndOfTurnRules compares against it.
  StepCell(s, slot->dir, 9, fx, fy);
  slot->farX = static_cast<uint8_t>(fx);
  slot->farY = static_cast<uint8_t>(fy);
  slot->active = true;
  slot->hit = false;
  slot->turnNo = 0;
  slot->kind = kind;
  // A shell covers three cells a turn, and the remainder picks the frame in which it ends. Range 5
  // gives turn (5 - 1) / 3 + 1 = 2 and, as 5 % 3 = 2, frame 13.
  slot->lastTurn = static_cast<uint8_t>((c - 1) / 3 + 1);
  slot->endFrame = c % 3 == 1 ? 6 : c % 3 == 2 ? 13 : 19;
  if (kind == kShellFire) --t.atoms;
}

void Lay(BattleState& s, TankState& t, int number, bool mine, bool frames) {
  t.prevX = t.x;
  t.prevY = t.y;
  if (frames) {
    const int px = 20 * t.x, py = 20 * t.y;
    const SheetCell turret = TurretPicture(t.turretDir);
    Rest(t, number, 0);
    Rest(t, number, 1);
    // The hull spins once to the left on the spot.
    for (int k = 0; k < 4; ++k) {
      // Four quarter turns of four steps fill frames 2 to 17; the mask brings 0 - 1 round to
      // direction 3.
      const SheetCell hull = HullPicture(number, (t.hullDir - k) & 3);
      for (int j = 0; j < 4; ++j)
        SetFrame(t.frames[2 + 4 * k + j], RotationStep(hull, j), turret, px, py);
    }
    Rest(t, number, 18);
    Rest(t, number, 19);
  }

  // A mine or block laid on a branch removes the branch.
  const CellCode c = CellAt(s, t.x, t.y);
  const CellCode ground = IsBranch(c) ? GroundUnder(c) : c;
  CellCode laid;
  if (ground == kCellGrass) {
    laid = mine ? kCellMineOnGrass : kCellBlockOnGrass;
  } else if (ground == kCellGravel) {
    laid = mine ? kCellMineOnGravel : kCellBlockOnGravel;
  } else if (ground == kCellSand) {
    laid = mine ? kCellMineOnSand : kCellBlockOnSand;
  } else if (ground == kCellWater) {
    // Writing plain water also removes a branch that lay there.
    SetCell(s, t.x, t.y, kCellWater);  // it sinks
    MixTurnEffect(s, kFxSinks, 0);
    return;
  } else {
    return;  // already a mine or a block
  }
  SetCell(s, t.x, t.y, laid);
  MixTurnEffect(s, mine ? kFxMineLaid : kFxBlockLaid, 0);
}

void Radar(BattleState& s, TankState& t, TankState& enemy, int number, bool frames) {
  MixTurnEffect(s, kFxRadar, 0);
  // Must precede the overlays, since filling a frame clears its overlay picture.
  Still(t, number, frames);
  t.radarShown = true;
  for (int i = 0; frames && i < kFramesPerTurn; ++i) {
    t.frames[i].overlayPicture =
        (i >= 5 && i < 15) ? SheetCell{15, static_cast<uint8_t>(i - 5)} : SheetCell{6, 9};
  }
  // Cleared first so that the test after EnemyOffset does not see a result left from an earlier
  // instruction.
  t.zero = false;
  EnemyOffset(s, t, enemy, 7);
  if (t.zero && !enemy.inHandler) enemy.radarPending = true;
}

}  // namespace

// Reduces the count to its sign, -1, 0 or 1, because a call of PerformAction moves or turns by one
// step at most; the size of the count has no effect here.
int CountedSense(const TankState& t) {
  uint8_t c = t.code[t.ip - 1].operandB;
  // The compiler's loop passes its count in the MOV to the count register just before.
  if (c == 0 && t.ip >= 2) {
    const CodeRecord& prev = t.code[t.ip - 2];
    if (prev.opcode == kOpMov && prev.operandA == kCountRegister) c = prev.operandB;
  }
  int v;
  if (const int8_t* reg = RegisterFor(t, c)) {
    v = *reg;
  } else {
    v = static_cast<int8_t>(c);
  }
  return (v > 0) - (v < 0);
}

void StandStill(TankState& t, int number) {
  t.prevX = t.x;
  t.prevY = t.y;
  for (int i = 0; i < kFramesPerTurn; ++i) Rest(t, number, i);
}

void PerformAction(BattleState& s, TankState& t, TankState& enemy, int number) {
  const bool frames = WantsFrames(s);
  t.radarShown = false;
  if (ProgramEnded(t)) {
    Still(t, number, frames);
    return;
  }
  const uint8_t op = t.code[t.ip - 1].opcode;
  // The range test and the swap below need these opcodes consecutive, in pairs whose first member
  // is odd: an odd opcode's opposite is the next one, an even one's the one before.
  if (op >= kOpForwd && op <= kOpTlft) {
    const int sense = CountedSense(t);
    // A negative count runs the opposite action: FORWD and BACK, RIGHT and LEFT, TRGT and TLFT.
    const uint8_t act = sense >= 0 ? op : static_cast<uint8_t>(op % 2 ? op + 1 : op - 1);
    if (sense == 0) {
      Still(t, number, frames);
    } else if (act == kOpForwd || act == kOpBack) {
      Move(s, t, enemy, number, act == kOpForwd ? t.hullDir : t.hullDir + 2, frames);
      // Set even if the move was blocked; EndOfTurnRules sets off a mine only under a tank with
      // this flag.
      t.moved = true;
    } else if (act == kOpRight || act == kOpLeft) {
      Turn(s, t, number, act == kOpRight, frames);
    } else {
      TurnTurret(s, t, number, act == kOpTrgt, frames);
    }
  } else if (op == kOpFire || op == kOpFilo) {
    Fire(s, t, enemy, number, op == kOpFire ? kShellFire : kShellFilo, frames);
  } else if (op == kOpMine || op == kOpBlock) {
    Lay(s, t, number, op == kOpMine, frames);
  } else if (op == kOpRadar) {
    Radar(s, t, enemy, number, frames);
  } else {
    Still(t, number, frames);  // WAIT, or an instant instruction left over from the budget
  }
  // Both hooks are optional and run before ip advances, so they still see the instruction just
  // performed.
  if (s.hooks->showTrace) s.hooks->showTrace(s, t, number);
  if (s.displayMode == kStepMode && s.hooks->stepWait) s.hooks->stepWait(s);
  // An instant instruction keeps its place, so it is not skipped when the turn ends on it.
  if (IsActionOpcode(op)) t.ip = static_cast<uint8_t>(t.ip + 1);
}

void EndOfTurnRules(BattleState& s) {
  TankState* const tanks[2] = {&s.tank1, &s.tank2};
  for (TankState* t : tanks) {
    // Without the moved test a tank would blow up on the mine it has just laid in its own cell.
    if (t->moved && IsMine(CellAt(s, t->x, t->y))) Explode(s, t->x, t->y);
  }
  // After three turns a shell has covered its nine cells and is back at its far cell.
  for (ShellSlot& slot : s.shells) {
    if (slot.active && slot.turnNo >= 3 && slot.curX == slot.farX && slot.curY == slot.farY) {
      slot.active = false;
    }
  }
  for (TankState* t : tanks) {
    const CellCode c = CellAt(s, t->x, t->y);
    if (IsTree(c)) SetCell(s, t->x, t->y, FelledTree(c));
  }
  for (int k = 0; k < 2; ++k) {
    TankState& t = *tanks[k];
    const TankState& other = *tanks[1 - k];
    int ax = t.x, ay = t.y;
    // Looks one cell ahead of the hull, not the turret. A camouflaged tank is not seen, and a tank
    // inside a handler gets no new event.
    StepOne(s, t.hullDir, ax, ay);
    if (ax == other.x && ay == other.y && !other.camouflaged && !t.inHandler) t.seePending = true;
  }
  for (TankState* t : tanks) {
    // Comes last and frees the cells claimed during the turn; otherwise Move would still find them
    // blocked next turn.
    t->prevX = t->x;
    t->prevY = t->y;
  }
}
