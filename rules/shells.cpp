#include "rules/shells.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

enum Effect : uint8_t { kFxTreeFalls = 11, kFxExplosion = 12, kFxStrike = 20 };

// Where in the turn's sound an event of the first, second or third cell ahead belongs.
constexpr int16_t kTreeSoundAt[4] = {0, 0, 1333, 2666};
constexpr int16_t kStrikeSoundAt[4] = {0, 300, 1633, 2966};
// The frame at which a shell reaches the first, second or third cell ahead.
constexpr uint8_t kArrivalFrame[4] = {0, 6, 13, 19};

bool Visible(const ShellSlot& sl, int frame) {
  return !(sl.turnNo == 1 && frame < 3) && sl.turnNo <= sl.lastTurn &&
         !(sl.turnNo == sl.lastTurn && frame >= sl.endFrame);
}

void MarkExplosion(ShellSlot& sl, int cellsAhead, int x, int y) {
  ShellFrame& f = sl.frames[kArrivalFrame[cellsAhead]];
  f.explodes = true;
  sl.explodeMask |= 1u << kArrivalFrame[cellsAhead];
  f.blastX = static_cast<uint8_t>(x);
  f.blastY = static_cast<uint8_t>(y);
}

// The shell stops (or goes off) at the cell it is entering.
void EndAt(ShellSlot& sl, int cellsAhead) {
  sl.lastTurn = sl.turnNo;
  sl.endFrame = kArrivalFrame[cellsAhead];
}

bool IsTankCell(const BattleState& s, int x, int y) {
  return (s.tank1.x == x && s.tank1.y == y) || (s.tank2.x == x && s.tank2.y == y);
}

// What a FILO shell does to the cell it is entering, `ahead` cells on in this turn.
void StrikeCell(BattleState& s, ShellSlot& sl, int ahead, int leadX, int leadY, bool& treeSounded) {
  // Trees felled here change the field at once; explosions wait for their frame.
  const CellCode c = CellAt(s, leadX, leadY);
  if (IsRock(c) || IsBlock(c)) {
    if (!sl.hit) {
      EndAt(sl, ahead);
      sl.hit = true;
      MixTurnEffect(s, kFxStrike, kStrikeSoundAt[ahead]);
    }
  } else if (IsBarrel(c)) {
    EndAt(sl, ahead);
    MarkExplosion(sl, ahead, leadX, leadY);
  } else if (IsTree(c)) {
    SetCell(s, leadX, leadY, FelledTree(c));
    if (!treeSounded) {
      treeSounded = true;
      MixTurnEffect(s, kFxTreeFalls, kTreeSoundAt[ahead]);
    }
  } else if (IsMine(c)) {
    MarkExplosion(sl, ahead, leadX, leadY);
  }
  if (IsTankCell(s, leadX, leadY)) {
    EndAt(sl, ahead);
    MarkExplosion(sl, ahead, leadX, leadY);
  }
}

// The cells a FILO shell does something to, besides the tanks' cells: rocks, blocks, barrels,
// trees and mines. A shell crossing any other cell goes on untouched.
constexpr std::array<bool, 256> kStrikes = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const CellCode code = static_cast<CellCode>(c);
    t[c] = IsRock(code) || IsBlock(code) || IsBarrel(code) || IsTree(code) || IsMine(code);
  }
  return t;
}();

void ClearExplosions(ShellSlot& sl) {
  if (sl.explodeMask == 0) return;
  for (ShellFrame& f : sl.frames) f.explodes = false;
  sl.explodeMask = 0;
}

// A turn nobody watches: no frame pictures, and a FILO shell is tested once at each of the
// three cells it enters. Testing a cell again within its frames changes nothing (the tree is
// a branch by then, a strike sounds once, the same explosion is marked), so this gives the
// same field, sounds and explosions as the frame-by-frame flight.
void FlySlotUnwatched(BattleState& s, ShellSlot& sl) {
  ClearExplosions(sl);
  int cellX[4] = {sl.curX}, cellY[4] = {sl.curY};  // the cells 0..3 ahead
  int leadX = sl.curX, leadY = sl.curY;
  bool treeSounded = false;
  // Whether a tank stands on the shell's row or column at all: mostly neither does.
  const bool across = kDirDx[sl.dir & 3] != 0;
  const bool tankOnLine = across ? s.tank1.y == sl.curY || s.tank2.y == sl.curY
                                 : s.tank1.x == sl.curX || s.tank2.x == sl.curX;
  for (int ahead = 1; ahead <= 3; ++ahead) {
    StepOne(s, sl.dir, leadX, leadY);
    cellX[ahead] = leadX;
    cellY[ahead] = leadY;
    if (sl.kind != kShellFilo ||
        !(kStrikes[CellAt(s, leadX, leadY)] || (tankOnLine && IsTankCell(s, leadX, leadY)))) {
      continue;
    }
    // The cell's first frame, or the first visible one in the shell's first turn.
    const int first = ahead == 1 ? (sl.turnNo == 1 ? 3 : 0) : kArrivalFrame[ahead - 1];
    if (Visible(sl, first)) StrikeCell(s, sl, ahead, leadX, leadY, treeSounded);
  }
  if (sl.kind == kShellFire && sl.turnNo == sl.lastTurn && sl.endFrame < kFramesPerTurn) {
    // It lands on the cell it leaves at frame 6 or 13, or enters at frame 19.
    const int k = sl.endFrame == 19 ? 3 : sl.endFrame >= 13 ? 2 : sl.endFrame >= 6 ? 1 : 0;
    ShellFrame& f = sl.frames[sl.endFrame];
    f.explodes = true;
    sl.explodeMask |= 1u << sl.endFrame;
    f.blastX = static_cast<uint8_t>(cellX[k]);
    f.blastY = static_cast<uint8_t>(cellY[k]);
  }
  sl.curX = static_cast<uint8_t>(leadX);
  sl.curY = static_cast<uint8_t>(leadY);
}

void FlySlotWatched(BattleState& s, ShellSlot& sl) {
  for (ShellFrame& f : sl.frames) f.explodes = false;
  sl.explodeMask = 0;
  const int dx = kDirDx[sl.dir & 3], dy = kDirDy[sl.dir & 3];
  int trailX = sl.curX, trailY = sl.curY;
  int leadX = sl.curX, leadY = sl.curY;
  StepCell(s, sl.dir, 1, leadX, leadY);
  bool treeSounded = false;
  for (int frame = 0; frame < kFramesPerTurn; ++frame) {
    if (frame == 6 || frame == 13) {
      trailX = leadX;
      trailY = leadY;
      StepCell(s, sl.dir, 1, leadX, leadY);
    }
    const int ahead = frame < 6 ? 1 : frame < 13 ? 2 : 3;
    ShellFrame& f = sl.frames[frame];
    f.visible = Visible(sl, frame);
    f.picture = sl.kind == kShellFilo
                    ? SheetCell{6, 8}
                    : SheetCell{13, static_cast<uint8_t>(FireShellHeight(sl, frame))};
    f.pixelX = static_cast<int16_t>(20 * sl.curX + (3 * frame + 3) * dx);
    f.pixelY = static_cast<int16_t>(20 * sl.curY + (3 * frame + 3) * dy);
    f.leadX = static_cast<uint8_t>(leadX);
    f.leadY = static_cast<uint8_t>(leadY);
    f.trailX = static_cast<uint8_t>(trailX);
    f.trailY = static_cast<uint8_t>(trailY);

    if (sl.kind == kShellFilo && f.visible) StrikeCell(s, sl, ahead, leadX, leadY, treeSounded);
    if (sl.kind == kShellFire && sl.turnNo == sl.lastTurn && frame == sl.endFrame) {
      // A lobbed shell lands at its distance: the cell it leaves at frames 6 and 13, the
      // cell it enters at frame 19.
      f.explodes = true;
      sl.explodeMask |= 1u << frame;
      f.blastX = static_cast<uint8_t>(frame == 19 ? leadX : trailX);
      f.blastY = static_cast<uint8_t>(frame == 19 ? leadY : trailY);
    }
  }
  int x = sl.curX, y = sl.curY;
  StepCell(s, sl.dir, 3, x, y);
  sl.curX = static_cast<uint8_t>(x);
  sl.curY = static_cast<uint8_t>(y);
}

// Cells that carry a blast on to their own neighbours.
bool CarriesBlast(const BattleState& s, int x, int y) {
  const CellCode c = CellAt(s, x, y);
  return IsBarrel(c) || IsMine(c) || IsTankCell(s, x, y);
}

// What a blast leaves of a cell outside the centre: barrels, trees, branches and mines go.
CellCode AfterBlast(CellCode c) {
  if (IsObstacleCode(c) && !IsRock(c)) return GroundUnder(c);
  if (c == kCellMineOnGrass) return kCellGrass;
  if (c == kCellMineOnGravel) return kCellGravel;
  if (c == kCellMineOnSand) return kCellSand;
  return c;
}

// The centre also loses a rock or a block.
CellCode AfterCentreBlast(CellCode c) {
  if (IsRock(c)) return GroundUnder(c);
  if (c == kCellBlockOnGrass) return kCellGrass;
  if (c == kCellBlockOnGravel) return kCellGravel;
  if (c == kCellBlockOnSand) return kCellSand;
  return c;
}

}  // namespace

int FireShellHeight(const ShellSlot& sl, int s) {
  const int t = sl.turnNo, last = sl.lastTurn, end = sl.endFrame;
  if (t < last) return (t == 1 && s >= 3 && s <= 10) ? s - 2 : 8;
  if (t > last || s >= end) return 8;  // not shown
  const bool first = t == 1;
  if (first && s < 3) return 8;  // not shown
  if (end == 6) {
    if (first) return s == 3 ? 1 : 8 - s;
    return 8 - s;
  }
  const int rising = end == 13 ? 6 : 10;  // the last frame of the climb in a first turn
  if (first) return s <= rising ? s - 2 : end - s;
  return s < end - 8 ? 8 : end - s;
}

namespace {

[[gnu::noinline]] void FlyActiveShells(BattleState& s) {
  const bool frames = WantsFrames(s);
  for (ShellSlot& sl : s.shells) {
    if (!sl.active) continue;
    sl.turnNo = static_cast<uint8_t>(sl.turnNo + 1);
    if (frames) {
      FlySlotWatched(s, sl);
    } else {
      FlySlotUnwatched(s, sl);
    }
  }
}

}  // namespace

void FlyShells(BattleState& s) {
  // Most turns of most duels have no shell in the air: they cost six tests.
  bool any = false;
  for (const ShellSlot& sl : s.shells) any |= sl.active;
  if (any) FlyActiveShells(s);
}

void SpreadBlast(BattleState& s, int a, int b, bool (&marked)[kFieldMaxSide][kFieldMaxSide]) {
  // Each cell is marked once and expanded at most once, so a stack of the field's size
  // holds every pending centre.
  struct Cell {
    uint8_t x, y;
  };
  Cell pending[kFieldMaxSide * kFieldMaxSide + 1];
  int count = 0;
  pending[count++] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
  const int n = s.side;
  while (count > 0) {
    const Cell centre = pending[--count];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const int c = WrapNear(WrapNear(centre.x - 1, n) + i, n);
        const int d = WrapNear(WrapNear(centre.y - 1, n) + j, n);
        if (marked[c][d]) continue;
        marked[c][d] = true;
        if (CarriesBlast(s, c, d))
          pending[count++] = {static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
        if (s.tank1.x == c && s.tank1.y == d) s.tank1.alive = false;
        if (s.tank2.x == c && s.tank2.y == d) s.tank2.alive = false;
      }
    }
  }
}

void Explode(BattleState& s, int x, int y) {
  // The explosion is heard at once: the turn's sound restarts from it.
  if (s.hooks->clearEffectMix) s.hooks->clearEffectMix(s);
  MixTurnEffect(s, kFxExplosion, 0);
  s.explosionSounded = true;
  if (s.hooks->startSample) s.hooks->startSample(s);
  if (s.hooks->explosionStarted) s.hooks->explosionStarted(s, x, y);

  SetCell(s, x, y, AfterCentreBlast(CellAt(s, x, y)));
  bool marked[kFieldMaxSide][kFieldMaxSide];
  std::memset(marked, 0, sizeof marked);
  SpreadBlast(s, x, y, marked);
  for (int cx = 0; cx < s.side; ++cx) {
    for (int cy = 0; cy < s.side; ++cy) {
      if (!marked[cx][cy]) continue;
      if (s.explosionGrid[cx][cy] < 0) ++s.runningExplosions;
      s.explosionMinX = std::min(s.explosionMinX, cx);
      s.explosionMaxX = std::max(s.explosionMaxX, cx);
      s.explosionMinY = std::min(s.explosionMinY, cy);
      s.explosionMaxY = std::max(s.explosionMaxY, cy);
      s.explosionGrid[cx][cy] = 0;
      SetCell(s, cx, cy, AfterBlast(CellAt(s, cx, cy)));
    }
  }
}

void AdvanceExplosions(BattleState& s) {
  if (s.runningExplosions == 0) return;
  for (int x = s.explosionMinX; x <= s.explosionMaxX; ++x) {
    for (int y = s.explosionMinY; y <= s.explosionMaxY; ++y) {
      int8_t& v = s.explosionGrid[x][y];
      if (v < 0) continue;
      if (s.hooks->showExplosion) s.hooks->showExplosion(s, x, y, v);
      ++v;
      if (v == kExplosionPictures) {
        v = -1;
        --s.runningExplosions;
      }
    }
  }
  if (s.runningExplosions == 0) {
    s.explosionMinX = s.explosionMinY = kFieldMaxSide;
    s.explosionMaxX = s.explosionMaxY = -1;
  }
}

void AdvanceExplosionsBy(BattleState& s, int frames) {
  if (s.runningExplosions == 0 || frames <= 0) return;
  for (int x = s.explosionMinX; x <= s.explosionMaxX; ++x) {
    for (int y = s.explosionMinY; y <= s.explosionMaxY; ++y) {
      int8_t& v = s.explosionGrid[x][y];
      if (v < 0) continue;
      if (v + frames >= kExplosionPictures) {
        v = -1;
        --s.runningExplosions;
      } else {
        v = static_cast<int8_t>(v + frames);
      }
    }
  }
  if (s.runningExplosions == 0) {
    s.explosionMinX = s.explosionMinY = kFieldMaxSide;
    s.explosionMaxX = s.explosionMaxY = -1;
  }
}
