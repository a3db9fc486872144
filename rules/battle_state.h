// The state of a battle: the field, the two tanks with their program machines, the shells in
// flight, the explosions, and the hooks through which the display, the input and the sound
// take part. The rules themselves never draw, wait or play.
#pragma once

#include <array>
#include <cstdint>

#include "field/field_file.h"
#include "lang/instructions.h"
#include "lang/operand_names.h"

inline constexpr int kFramesPerTurn = 20;
inline constexpr int kShellSlots = 6;
inline constexpr int kStackSize = 100;
inline constexpr int kInstantBudget = 50;
inline constexpr int kExplosionPictures = 11;  // an explosion animation shows 0..10
inline constexpr uint8_t kNonePlaced = 100;    // lastPlacedX/Y before the first tank

enum DisplayMode : uint8_t { kStepMode = 0, kNormalMode = 1, kFastMode = 2 };

// Directions: 0 north (row - 1), 1 east, 2 south, 3 west.
inline constexpr int kDirDx[4] = {0, 1, 0, -1};
inline constexpr int kDirDy[4] = {-1, 0, 1, 0};

// A 20 x 20 picture of the battle sheet, by column and row.
struct SheetCell {
  uint8_t column = 0;
  uint8_t row = 0;
  friend bool operator==(const SheetCell&, const SheetCell&) = default;
};

// One of a tank's 20 animation frames of the current turn.
struct TankFrame {
  SheetCell hullPicture;
  SheetCell turretPicture;
  SheetCell overlayPicture;  // only drawn when the tank swept its radar this turn
  int16_t pixelX = 0;
  int16_t pixelY = 0;
};

// An instruction as the unwatched run executes it, decoded once when the program is loaded:
// what it does, its operands as register slots and constants, and its label. Registers are
// slots 0..7 in the order X, Y, Z, A..E (their order in TankState); a write to an operand that
// names no register goes to kSinkSlot, and a constant is read from kZeroSlot plus its value.
// Sixteen bytes, so that an ip finds its instruction with a shift.
struct alignas(16) DecodedInstruction {
  uint8_t step;    // a RunStep of the interpreter; 0 ends the run
  uint8_t target;  // the label (operand A as it stands)
  uint8_t write;   // slot the result goes to
  uint8_t readA;   // operand A read as a value: slot + constA
  int8_t constA;
  uint8_t readB;  // operand B read as a value: slot + constB
  int8_t constB;
  uint8_t turns;  // a direction operand: quarter turns to the right of the hull
  // SEEK, TOUCH: the object kind (TANK, never a cell's own, for a byte that names none) and
  // what the enemy's cell answers while the enemy is plain or camouflaged (-1: as its cell).
  uint8_t kind;
  int8_t onEnemy[2];
  // SEEK, TOUCH: turns * 16 + kind (15 for none), what the answer depends on within a run.
  uint8_t senseKey;
  friend bool operator==(const DecodedInstruction&, const DecodedInstruction&) = default;
};
inline constexpr uint8_t kSinkSlot = 8;
inline constexpr uint8_t kZeroSlot = 9;

struct TankState {
  uint8_t ip = 1;  // 1-based; the program has ended when ip is 0 or above codeCount
  uint8_t codeCount = 0;
  CodeRecord code[kMaxCodeRecords] = {};  // instruction i is code[i - 1]
  int16_t x = 0, y = 0;
  int16_t prevX = 0, prevY = 0;  // the second cell the tank occupies this turn
  uint8_t hullDir = 0;
  uint8_t turretDir = 0;
  uint8_t atoms = 0;
  bool camouflaged = false;
  bool alive = true;
  bool inHandler = false;
  uint8_t callTop = 0;
  uint8_t dataTop = 0;
  uint16_t callStack[kStackSize] = {};
  int16_t dataStack[kStackSize] = {};
  int8_t X = 0, Y = 0, Z = 0, A = 0, B = 0, C = 0, D = 0, E = 0;
  // Slots 8 and 9 of the unwatched run's register file, right after E: where writes to an
  // operand that names no register go, and a constant 0 for reads of one.
  int8_t sinkSlot = 0;
  int8_t zeroSlot = 0;  // never written
  bool carry = false;
  bool zero = false;
  uint8_t shotVector = 0, radarVector = 0, seeVector = 0;
  bool shotPending = false, radarPending = false, seePending = false;
  // Owned by the turn: cleared at its start, set by the actions.
  bool moved = false;
  bool radarShown = false;
  TankFrame frames[kFramesPerTurn];
  // The program decoded, indexed by ip: entry 0 and those past codeCount end the run (256 is
  // the one after ip 255, where the ip wraps to 0). Valid
  // while decodedCount == codeCount + 1; InitTank builds it, and whoever writes code by hand
  // calls DecodeProgram (interpreter.h). These two stay the last members: InitTank keeps them
  // for a program it loads again.
  uint16_t decodedCount = 0;
  DecodedInstruction decoded[257] = {};
};

// The registers in the order of their codes and letters (kRegisterLetters): X, Y, A..E, Z.
inline constexpr int8_t TankState::*kRegisterFields[kRegisterCount] = {
    &TankState::X, &TankState::Y, &TankState::A, &TankState::B,
    &TankState::C, &TankState::D, &TankState::E, &TankState::Z};

struct ShellFrame {
  SheetCell picture;
  int16_t pixelX = 0;
  int16_t pixelY = 0;
  uint8_t leadX = 0, leadY = 0;    // the cell the shell is entering
  uint8_t trailX = 0, trailY = 0;  // the cell it comes from
  uint8_t blastX = 0, blastY = 0;  // centre of an explosion due in this frame
  bool visible = false;
  bool explodes = false;
};

enum ShellKind : uint8_t { kShellFilo = 0, kShellFire = 1 };

struct ShellSlot {
  uint8_t startX = 0, startY = 0;
  uint8_t curX = 0, curY = 0;
  uint8_t farX = 0, farY = 0;
  uint8_t dir = 0;
  uint8_t turnNo = 0;
  uint8_t lastTurn = 1;
  uint8_t endFrame = 6;
  bool active = false;
  uint8_t kind = kShellFilo;
  bool hit = false;
  uint32_t explodeMask = 0;  // bit f: frames[f].explodes
  ShellFrame frames[kFramesPerTurn];
};

// What a battle takes from the game's settings; the game fills it from its configuration,
// the arena from its options.
struct BattleSettings {
  bool askStartPositions = false;  // the start cells are asked through chooseStartCell
  uint8_t defaultAtoms = 5;        // FIRE shells of a tank whose start value leaves them open
};

// The cells by the object kinds a SEEK looks for, one bit a cell on each row and column, so a
// SEEK reads its whole line in a few operations. Bit i of rows[k][y] is cell (i, y), bit i of
// columns[k][x] cell (x, i); kinds are the object constants (a tank is never a cell's own
// content, so its lines stay empty), and kSightEndsView marks the rocks, barrels and trees that
// end a view. It mirrors the grid's cells within the side: SetCell keeps it so,
// SyncSightLines rebuilds it after the grid was written whole.
inline constexpr int kSightEndsView = kObjectConstantCount;
inline constexpr int kSightKinds = kObjectConstantCount + 1;
static_assert(kFieldMaxSide <= 64, "a line of the field fits in 64 bits");
struct SightLines {
  uint64_t rows[kSightKinds][kFieldMaxSide];
  uint64_t columns[kSightKinds][kFieldMaxSide];
};

struct BattleState;

// Where the display, the paced loop, the input and the sound reach in. Every hook may be
// null; the headless arena leaves most of them so.
struct BattleHooks {
  // Sound: the turn's effect mix. mixEffect is only called outside fast mode.
  void (*clearEffectMix)(BattleState&) = nullptr;
  void (*mixEffect)(BattleState&, uint8_t effect, int16_t start) = nullptr;
  void (*startSample)(BattleState&) = nullptr;
  // An explosion centred on (x, y) has just been set off.
  void (*explosionStarted)(BattleState&, int x, int y) = nullptr;
  // The trace panel of a tank: before each instruction in step mode and after each action.
  void (*showTrace)(BattleState&, const TankState&, int number) = nullptr;
  // An instant instruction of a tank's program is about to run (ip is its record).
  void (*instantRun)(BattleState&, const TankState&, int number) = nullptr;
  // Step mode: wait for one battle command (it may change displayMode or end the duel).
  void (*stepWait)(BattleState&) = nullptr;
  // Between the programs' runs and the turn: the commands that are waiting.
  void (*pollInput)(BattleState&) = nullptr;
  // ISKEY: does a waiting keystroke hit this value? Null means no key is ever waiting.
  bool (*keyHit)(BattleState&, int16_t value) = nullptr;
  // The game seeds the generator from the clock before every placement.
  void (*seedRandom)(BattleState&) = nullptr;
  // Start positions asked from the user; only called while askStartPositions is on.
  void (*chooseStartCell)(BattleState&, const TankState&, int number, int16_t& x,
                          int16_t& y) = nullptr;
  // Frame f of the turn, before its explosions: wait for the tick, draw the tanks.
  void (*beginFrame)(BattleState&, int frame) = nullptr;
  // Frame f of the shell in `slot` (0-based), just before its explosion, if any, goes off.
  void (*showShell)(BattleState&, int slot, int frame) = nullptr;
  // A running explosion animation in cell (x, y) shows picture v (then advances).
  void (*showExplosion)(BattleState&, int x, int y, int picture) = nullptr;
  // One pass of the explosions that play out after a duel: wait for the tick.
  void (*finishPass)(BattleState&) = nullptr;
  // A turn's end-of-turn rules have been applied.
  void (*turnEnded)(BattleState&) = nullptr;
  // For a debugger: before every instant instruction of a program's run, in every display
  // mode; a handler has just started (event 0 radar, 1 shot, 2 see); a sensing instruction
  // (SEEK, LOOK, TOUCH) looks at cell (x, y).
  void (*beforeInstruction)(const BattleState&, const TankState&, int number) = nullptr;
  void (*handlerStarted)(const BattleState&, const TankState&, int event) = nullptr;
  void (*senseCell)(const BattleState&, const TankState&, int x, int y) = nullptr;
  // The tanks' and shells' animation frames are wanted although none of the frame hooks
  // above is set (a view that reads them by itself). With a frame hook they always are.
  bool wantsFrames = false;
};

struct BattleState {
  bool explosionSounded = false;
  uint8_t displayMode = kNormalMode;
  int8_t explosionGrid[kFieldMaxSide][kFieldMaxSide];  // [x][y]; -1 none, 0..10 picture
  ShellSlot shells[kShellSlots];                       // slots 1..6 are shells[0..5]
  bool abortDuel = false;
  TankState tank2;
  TankState tank1;
  FieldGrid grid = {};  // written by SetCell, or whole and then SyncSightLines
  SightLines sight = {};
  // The cells and side that `sight` describes: SyncSightLines brings it up to the grid by the
  // cells that differ, so a duel on the same field pays only for what the last one changed.
  FieldGrid sightGrid = {};
  int sightSide = 0;
  // The cells SetCell wrote since UseBattleField laid the field (index x * kFieldMaxSide + y),
  // so that the next duel of a series puts back only those; a count past the list's length
  // means more were written, and the field is laid whole again.
  static constexpr int kFieldChangesKept = 128;
  uint16_t fieldChanges[kFieldChangesKept] = {};
  int fieldChangeCount = 0;
  uint8_t wins2 = 0, wins1 = 0;
  uint8_t duelsLeft = 0;
  BattleSettings settings;
  uint8_t lastPlacedY = kNonePlaced, lastPlacedX = kNonePlaced;
  // The seven start values: atoms, tank 1 column, row, direction, tank 2 column, row,
  // direction. A value whose low byte is 255 is left open.
  int16_t arguments[7] = {-1, -1, -1, -1, -1, -1, -1};
  int side = 10;  // FieldSide of the loaded field, 1..50; every cell wraps at it
  uint32_t randomSeed = 0;
  int runningExplosions = 0;  // cells of explosionGrid that are 0 or more
  // The columns and rows that hold them, so a frame need not look at the whole grid.
  int explosionMinX = kFieldMaxSide, explosionMaxX = -1;
  int explosionMinY = kFieldMaxSide, explosionMaxY = -1;
  int turnCount = 0;  // turns played in the current duel
  const BattleHooks* hooks = &kNoHooks;
  void* hookContext = nullptr;
  // While the battle is on screen: its picture sheet (320 x 200, 16 x 10 pictures) and the
  // 320-wide buffer the view's frames are composed in. Null for a battle nobody watches.
  const uint8_t* sheet = nullptr;
  uint8_t* offscreen = nullptr;

  static const BattleHooks kNoHooks;

  BattleState();
};

// --- the seeded generator behind placement and directions ---

void SeedRandom(BattleState& state, uint32_t seed);
// A whole number 0..n-1 (0 when n is 0 or less).
int RandomBelow(BattleState& state, int n);

// Whether the turn fills the animation frames: only for somebody who shows them, a battle on
// screen or a hook that asks.
inline bool WantsFrames(const BattleState& s) {
  const BattleHooks& h = *s.hooks;
  return s.sheet != nullptr || h.wantsFrames || h.beginFrame || h.showShell || h.showExplosion;
}

// --- geometry on the torus ---

constexpr int WrapCell(int v, int side) {
  if (v >= 0 && v < side) return v;  // most values are on the field already: no division
  v %= side;
  return v < 0 ? v + side : v;
}

// The same for a value at most one side off the field, without a division.
constexpr int WrapNear(int v, int side) {
  if (v < 0) return v + side;
  if (v >= side) return v - side;
  return v;
}

// The cell `steps` steps from (x, y) in direction dir, wrapped at the field's side.
inline void StepCell(const BattleState& s, int dir, int steps, int& x, int& y) {
  x = WrapCell(x + kDirDx[dir & 3] * steps, s.side);
  y = WrapCell(y + kDirDy[dir & 3] * steps, s.side);
}

// One step from a cell of the field.
inline void StepOne(const BattleState& s, int dir, int& x, int& y) {
  x = WrapNear(x + kDirDx[dir & 3], s.side);
  y = WrapNear(y + kDirDy[dir & 3], s.side);
}

inline CellCode CellAt(const BattleState& s, int x, int y) { return s.grid.cell[x][y]; }

// Changes one cell of the field (within the side), and SEEK's lines with it.
void SetCell(BattleState& s, int x, int y, CellCode c);
// SEEK's lines from the grid and side as they stand.
void SyncSightLines(BattleState& s);
// Whether SEEK's lines of row (across) or column `line` agree with the grid.
bool SightLineMatches(const BattleState& s, bool across, int line);

// --- cell classes ---

// Bit k for each object kind k a cell code holds (before the enemy tank is considered), and
// bit kSightEndsView for the codes that end a SEEK's view.
extern const std::array<uint16_t, 256> kCellKindBits;

constexpr bool IsObstacleCode(CellCode c) { return c >= 11 && c <= 26; }
// Obstacles come in fours on each ground: rock, barrel, tree, branch.
constexpr bool IsObstacleOf(CellCode c, unsigned which) {
  return IsObstacleCode(c) && ((static_cast<unsigned>(c) - 11u) & 3u) == which;
}
constexpr bool IsRock(CellCode c) { return IsObstacleOf(c, 0); }
constexpr bool IsBarrel(CellCode c) { return IsObstacleOf(c, 1); }
constexpr bool IsTree(CellCode c) { return IsObstacleOf(c, 2); }
constexpr bool IsBranch(CellCode c) { return IsObstacleOf(c, 3); }
constexpr bool IsMine(CellCode c) { return c >= 27 && c <= 29; }
constexpr bool IsBlock(CellCode c) { return c >= 30 && c <= 32; }

// The bare ground under an obstacle code 11..26: grass, sand, gravel or water.
inline CellCode GroundUnder(CellCode c) {
  static constexpr CellCode kGround[4] = {kCellGrass, kCellSand, kCellGravel, kCellWater};
  return kGround[(static_cast<unsigned>(c) - 11u) >> 2];
}

// A tree becomes the branch on the same ground.
constexpr CellCode FelledTree(CellCode c) { return static_cast<CellCode>(c + 1); }

// --- sound ---

// Mixes effect `effect` at `start` into the turn's sound; nothing in fast mode.
inline void MixTurnEffect(BattleState& s, uint8_t effect, int16_t start) {
  if (s.displayMode == kFastMode) return;
  if (s.hooks->mixEffect) s.hooks->mixEffect(s, effect, start);
}

// --- pictures ---

inline SheetCell HullPicture(int number, int dir) {
  static constexpr SheetCell kHull[2][4] = {{{2, 7}, {1, 3}, {1, 7}, {2, 3}},
                                            {{4, 7}, {3, 3}, {3, 7}, {4, 3}}};
  return kHull[number == 2 ? 1 : 0][dir & 3];
}
inline SheetCell TurretPicture(int dir) {
  static constexpr SheetCell kTurret[4] = {{6, 7}, {5, 3}, {5, 7}, {6, 3}};
  return kTurret[dir & 3];
}
// Rotation step j (0..3) of a hull or turret picture.
inline SheetCell RotationStep(SheetCell p, int j) {
  return {p.column, static_cast<uint8_t>(p.row - j)};
}
