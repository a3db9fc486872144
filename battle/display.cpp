/*
 * Draws the battle on the game screen from the battle state. Terrain and sprites come from one
 * picture sheet and take two ways: directly to video memory, or into the offscreen buffer, from
 * which ShowRegion copies finished squares. A turn frame first restores terrain in the buffer,
 * then lays tanks and shells over it and shows the tanks; shells are shown by a separate call
 * afterwards. Picture drawing is skipped in fast mode or without a sheet. The side panel and the
 * trace are text.
 */
#include "battle/display.h"

#include <algorithm>
#include <cstring>

#include "lang/operand_names.h"
#include "pc/machine.h"
#include "screen/fonts.h"
#include "settings/config.h"

namespace {

// Sheet, offscreen buffer and video memory all use this row length.
constexpr int kScreenWidth = 320;

// The panel, a 12-glyph string a row.
constexpr std::string_view kPanelRows[20] = {
    " !!!!!!!!!!%", "&'(((((((()+", ",-......../1", ",34444444457", "&**********+",
    "&'(((((((()+", ",-......../1", ",-......../1", ",-......../1", ",-......../1",
    ",34444444457", "&'(((((((()+", ",-......../1", ",-......../1", ",-......../1",
    ",-......../1", ",34444444457", "&@ABCDEFGHI+", "&JKLMNOPQRS+", "89999999999=",
};

// Text lines start at glyph column 21 with these offsets.
constexpr int kTextColumn = kPanelColumn + 1;
constexpr int8_t kNameDx = 4, kTraceDx = 5, kTextDy = -2;

bool Drawing(const BattleState& s) { return s.displayMode != kFastMode && s.sheet; }

// Column 11, row 3 starts at byte 60 * 320 + 220 = 19420. The callers check Drawing and
// ValidPicture first, so the sheet is there and the cell lies on it.
const uint8_t* PictureAt(const BattleState& s, SheetCell p) {
  return s.sheet + (kCellPixels * p.row) * kScreenWidth + kCellPixels * p.column;
}

bool ValidPicture(SheetCell p) { return p.column < 16 && p.row < 10; }

// The view repeats the field every 20 N pixels, so that a tank leaving at one edge comes in
// at the other; of a field wider than the view only its first ten cells are on screen.
int Period(const BattleState& s) { return kCellPixels * std::clamp(s.side, 1, kFieldMaxSide); }

int Wrap(int v, int period) {
  // The remainder keeps the sign of v, so -5 with a period of 200 stays -5 and needs the period
  // added to become 195.
  v %= period;
  return v < 0 ? v + period : v;
}

// Decimal, with "=" for the minus sign as the small font writes it.
std::string Number(int v) {
  std::string out = std::to_string(v < 0 ? -v : v);
  return v < 0 ? "=" + out : out;
}

// An operand as the trace shows it. A byte that is a register's or a direction's code shows
// that letter whatever the operand's kind (so 66 and 113 both give B), any other its signed
// value; a label is an instruction number, and the object constants count from one.
std::string OperandText(uint8_t opcode, OperandKind kind, uint8_t v) {
  // Labels and these objects must be settled before the letter test, or a number that happens to
  // be a letter's code would be shown as that letter.
  if (kind == OperandKind::Label) return Number(v);
  if (kind == OperandKind::Object && (opcode == kOpSeek || opcode == kOpTouch)) {
    return Number(v + 1);
  }
  if (const char letter = OperandLetter(v)) return std::string(1, letter);
  return Number(static_cast<int8_t>(v));
}

// Adds spaces up to the width but does not cut longer text.
std::string Padded(std::string text, size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

void TextLine(int row, int8_t dx, std::string_view text) {
  DrawSmallText(kTextColumn, row, text, dx, kTextDy);
}

}  // namespace

SheetCell TerrainPicture(CellCode code) {
  // An unknown code is drawn as grass, which also keeps the table index in range.
  if (code >= kCellCodeCount) code = kCellGrass;
  return {CellTiles[code].column, CellTiles[code].row};
}

// Values 0 to 9 run down column 11, so 4 gives row 4; from 10 on one fixed picture is used, and
// negative values count as 0.
SheetCell ExplosionPicture(int v) {
  if (v >= 10) return {6, 9};
  return {11, static_cast<uint8_t>(std::max(v, 0))};
}

// Draws straight to video memory and leaves the offscreen buffer alone. Colour 0 is transparent,
// and pixels beyond the view are cut off rather than wrapped.
void DrawOnScreen(const BattleState& s, int x, int y, SheetCell picture) {
  if (!Drawing(s) || !ValidPicture(picture)) return;
  const uint8_t* from = PictureAt(s, picture);
  uint8_t* vram = pc::TheMachine().Vram();
  for (int r = 0; r < kCellPixels; ++r) {
    const int ty = y + r;
    if (ty < 0 || ty >= kViewPixels) continue;
    for (int c = 0; c < kCellPixels; ++c) {
      const int tx = x + c;
      const uint8_t v = from[r * kScreenWidth + c];
      if (v != 0 && tx >= 0 && tx < kViewPixels) vram[ty * kScreenWidth + tx] = v;
    }
  }
}

// Copies colour 0 as well, so the cell wipes out whatever the buffer held there. A cell not wholly
// inside the view is skipped.
void CopyCell(BattleState& s, int x, int y, SheetCell picture) {
  if (!Drawing(s) || !s.offscreen || !ValidPicture(picture)) return;
  if (x < 0 || y < 0 || x + kCellPixels > kViewPixels || y + kCellPixels > kViewPixels) return;
  const uint8_t* from = PictureAt(s, picture);
  for (int r = 0; r < kCellPixels; ++r) {
    std::memcpy(s.offscreen + (y + r) * kScreenWidth + x, from + r * kScreenWidth, kCellPixels);
  }
}

// Colour 0 is transparent, and positions wrap at the field's edge: on a ten-cell field a sprite at
// x 190 fills columns 190 to 199 and 0 to 9. On a wider field the part beyond the view is left
// out.
void DrawSprite(BattleState& s, int x, int y, SheetCell picture) {
  if (!Drawing(s) || !s.offscreen || !ValidPicture(picture)) return;
  const uint8_t* from = PictureAt(s, picture);
  const int period = Period(s);
  for (int r = 0; r < kCellPixels; ++r) {
    const int ty = Wrap(y + r, period);
    if (ty >= kViewPixels) continue;
    for (int c = 0; c < kCellPixels; ++c) {
      const int tx = Wrap(x + c, period);
      const uint8_t v = from[r * kScreenWidth + c];
      if (v != 0 && tx < kViewPixels) s.offscreen[ty * kScreenWidth + tx] = v;
    }
  }
}

// Wraps just as DrawSprite does, so the same position shows the square that sprite covered,
// terrain around it included.
void ShowRegion(const BattleState& s, int x, int y) {
  if (!Drawing(s) || !s.offscreen) return;
  uint8_t* vram = pc::TheMachine().Vram();
  const int period = Period(s);
  for (int r = 0; r < kCellPixels; ++r) {
    const int ty = Wrap(y + r, period);
    if (ty >= kViewPixels) continue;
    for (int c = 0; c < kCellPixels; ++c) {
      const int tx = Wrap(x + c, period);
      if (tx < kViewPixels) vram[ty * kScreenWidth + tx] = s.offscreen[ty * kScreenWidth + tx];
    }
  }
}

void DrawField(const BattleState& s) {
  for (int x = 0; x < kViewCells; ++x) {
    for (int y = 0; y < kViewCells; ++y) {
      DrawOnScreen(s, kCellPixels * x, kCellPixels * y, TerrainPicture(CellAt(s, x, y)));
    }
  }
}

void DrawTank(const BattleState& s, const TankState& t, int number) {
  const int x = kCellPixels * t.x, y = kCellPixels * t.y;
  // The hull goes first, because the turret is laid over it.
  DrawOnScreen(s, x, y, HullPicture(number, t.hullDir));
  DrawOnScreen(s, x, y, TurretPicture(t.turretDir));
}

void ComposeTurnFrame(BattleState& s, int frame) {
  if (!Drawing(s)) return;
  auto restore = [&s](int x, int y) {
    if (x < 0 || y < 0 || x >= kViewCells || y >= kViewCells) return;
    CopyCell(s, kCellPixels * x, kCellPixels * y, TerrainPicture(CellAt(s, x, y)));
  };
  const TankState* const tanks[2] = {&s.tank1, &s.tank2};
  // All terrain is restored before the first sprite is drawn. CopyCell is opaque, so restoring a
  // cell later would erase a tank or shell already standing there.
  for (const TankState* t : tanks) {
    restore(t->prevX, t->prevY);
    restore(t->x, t->y);
  }
  for (const ShellSlot& sl : s.shells) {
    if (!sl.active) continue;
    const ShellFrame& f = sl.frames[frame];
    restore(f.trailX, f.trailY);
    restore(f.leadX, f.leadY);
  }
  // A destroyed tank is left out, so that its explosion takes its place.
  for (const TankState* t : tanks) {
    if (!t->alive) continue;
    const TankFrame& f = t->frames[frame];
    // The order sets what lies on top: turret over hull, then camouflage, then the radar overlay.
    DrawSprite(s, f.pixelX, f.pixelY, f.hullPicture);
    DrawSprite(s, f.pixelX, f.pixelY, f.turretPicture);
    if (t->camouflaged) DrawSprite(s, f.pixelX, f.pixelY, kCamouflagePicture);
    if (t->radarShown) DrawSprite(s, f.pixelX, f.pixelY, f.overlayPicture);
  }
  for (const ShellSlot& sl : s.shells) {
    // The cells of an active shell were restored above even if it is not visible in this frame, so
    // its last picture disappears from the buffer.
    if (!sl.active || !sl.frames[frame].visible) continue;
    const ShellFrame& f = sl.frames[frame];
    DrawSprite(s, f.pixelX, f.pixelY, f.picture);
  }
  for (const TankState* t : tanks) {
    if (t->alive) ShowRegion(s, t->frames[frame].pixelX, t->frames[frame].pixelY);
  }
}

// Shows what ComposeTurnFrame has put in the buffer, so that must have run for the same frame. The
// slot is checked here, the frame is not.
void ShowShellFrame(BattleState& s, int slot, int frame) {
  if (slot < 0 || slot >= kShellSlots) return;
  const ShellFrame& f = s.shells[slot].frames[frame];
  ShowRegion(s, f.pixelX, f.pixelY);
}

void ShowExplosionCell(BattleState& s, int x, int y, int picture) {
  if (x < 0 || y < 0 || x >= kViewCells || y >= kViewCells) return;
  CopyCell(s, kCellPixels * x, kCellPixels * y, TerrainPicture(CellAt(s, x, y)));
  DrawSprite(s, kCellPixels * x, kCellPixels * y, ExplosionPicture(picture));
  ShowRegion(s, kCellPixels * x, kCellPixels * y);
}

std::string PanelNameLine(int number, std::string_view name, int wins) {
  // The limit of 999 keeps the text to three digits, so the padding count below cannot go
  // negative. Seven wins become two spaces and a 7.
  std::string w = std::to_string(std::clamp(wins, 0, 999));
  w.insert(0, 3 - w.size(), ' ');
  return std::string(1, static_cast<char>('0' + number)) + ":" + std::string(name) + w;
}

void DrawPanel(const BattleState& s) {
  for (int row = 0; row < 20; ++row) DrawCellText(kPanelColumn, row, kPanelRows[row]);
  TextLine(1, kNameDx, PanelNameLine(1, NameText(config.tankProgramA), s.wins1));
  TextLine(2, kNameDx, PanelNameLine(2, NameText(config.tankProgramB), s.wins2));
}

std::string TraceInstructionLine(const TankState& t) {
  std::string line;
  // ip counts from 1, so record ip - 1 is shown; outside the program the line is left blank.
  if (t.ip >= 1 && t.ip <= t.codeCount) {
    const CodeRecord& r = t.code[t.ip - 1];
    if (r.opcode >= 1 && r.opcode <= kInstructionCount) {
      const InstructionInfo& info = InstructionTable[r.opcode];
      line = info.mnemonic;
      if (info.firstOperand != OperandKind::None) {
        line += ' ' + OperandText(r.opcode, info.firstOperand, r.operandA);
      }
      if (info.secondOperand != OperandKind::None) {
        line += ' ' + OperandText(r.opcode, info.secondOperand, r.operandB);
      }
    } else {
      // Any other opcode acts as WAIT.
      line = InstructionTable[kOpWait].mnemonic;
    }
  }
  return Padded(std::move(line), kTraceWidth);
}

std::string TraceRegisterLine(const TankState& t, int line) {
  // The lines pair the registers in code order: X and Y, A and B, C and D, E and Z.
  const int first = 2 * std::clamp(line, 0, 3);
  auto shown = [&t](int i) {
    return std::string(1, kRegisterLetters[i]) + ":" + Number(t.*kRegisterFields[i]);
  };
  // The second register starts at the ninth character when the first is short enough: A = 5 and B
  // = -3 give "A:5", five spaces and "B:=3".
  return Padded(Padded(shown(first), 8) + shown(first + 1), kTraceWidth);
}

void ShowTrace(const TankState& t, int number) {
  // Tank 1 has its instruction in row 5 and registers in rows 6 to 9, tank 2 in row 11 and rows 12
  // to 15. A number other than 2 counts as tank 1.
  const int k = number == 2 ? 2 : 1;
  TextLine(6 * k - 1, kTraceDx, TraceInstructionLine(t));
  for (int j = 0; j < 4; ++j) TextLine(6 * k + j, kTraceDx, TraceRegisterLine(t, j));
}
