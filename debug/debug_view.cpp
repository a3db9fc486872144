/*
 * Draws the debugger's whole window into one buffer of palette indices and turns a click on the
 * time line into a turn. RenderDebugView reads the Debugger without changing it and paints in
 * layers: the field, the sensing overlay, the text panel on the right, the time line and last the
 * help, each covering what lies below. The drawing goes through a Canvas, whose Put drops pixels
 * outside the picture. ViewGeometry, worked out once per drawing, gives field and overlay the same
 * cells and scale, so the two line up.
 */
#include "debug/debug_view.h"

#include <algorithm>
#include <cstdio>

#include "base/data_file.h"
#include "battle/display.h"
#include "lang/operand_names.h"
#include "rules/interpreter.h"

namespace {

// The field takes the left 400 pixels and the panel starts at 406. Panel lines are mostly cut to
// 38 glyphs, which at 6 pixels each end at 634.
constexpr int kViewSide = 400;
constexpr int kPanelX = 406;
constexpr int kLineHeight = 11;
constexpr int kGlyphWidth = 6;

// Colours picked from the battle palette by their nearest match.
struct Colours {
  uint8_t back, text, ink, dim, tank[2], hit, shot, handler, end, cursor, stop, frame;
};

// Palette values are multiplied by 4 to compare with colours of 0 to 255, so a 63 counts as 252.
// The comparison is strict, so of equally near entries the lowest index wins.
uint8_t Nearest(const DebugArt& art, int r, int g, int b) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const int dr = art.palette[3 * i] * 4 - r, dg = art.palette[3 * i + 1] * 4 - g,
              db = art.palette[3 * i + 2] * 4 - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

Colours PickColours(const DebugArt& art) {
  Colours c;
  // Text recolours the pixels that differ from this value, so it has to be the font's background
  // and not just a similar dark colour.
  c.back = art.cells.empty() ? 0 : art.cells[0];  // the small font's own background
  c.text = Nearest(art, 120, 255, 80);
  c.ink = Nearest(art, 255, 255, 255);
  c.dim = Nearest(art, 60, 70, 110);
  c.tank[0] = Nearest(art, 80, 220, 255);
  c.tank[1] = Nearest(art, 255, 170, 40);
  c.hit = Nearest(art, 255, 40, 40);
  c.shot = Nearest(art, 255, 240, 60);
  c.handler = Nearest(art, 80, 160, 255);
  c.end = Nearest(art, 255, 255, 255);
  c.cursor = Nearest(art, 255, 255, 255);
  c.stop = Nearest(art, 255, 60, 200);
  c.frame = Nearest(art, 100, 110, 160);
  return c;
}

// px is the caller's buffer and must already hold kDebugWidth * kDebugHeight bytes, as Put checks
// coordinates against those constants and not against the vector's size.
struct Canvas {
  std::vector<uint8_t>& px;
  const DebugArt& art;
  Colours colours;

  void Put(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < kDebugWidth && y < kDebugHeight) px[y * kDebugWidth + x] = v;
  }
  void Fill(int x, int y, int w, int h, uint8_t v) {
    for (int r = y; r < y + h; ++r)
      for (int c = x; c < x + w; ++c) Put(c, r, v);
  }
  // The border grows inwards, so the box keeps its outer size whatever the thickness.
  void Box(int x, int y, int w, int h, uint8_t v, int thick = 1) {
    Fill(x, y, w, thick, v);
    Fill(x, y + h - thick, w, thick, v);
    Fill(x, y, thick, h, v);
    Fill(x + w - thick, y, thick, h, v);
  }
  // A 20 x 20 sheet picture drawn `size` pixels square (nearest pixel), colour 0 left out,
  // clipped to the first `clip` pixels of the view both ways.
  void Sprite(int x, int y, SheetCell p, int size, int clip) {
    // The sheet is 320 pixels wide with 16 pictures of 20 pixels in a row and 10 rows; a cell
    // outside it draws nothing instead of reading past the sheet.
    if (p.column >= 16 || p.row >= 10) return;
    for (int ty = 0; ty < size; ++ty) {
      // Maps a target row back to a sheet row. At size 40 each sheet row is used twice; at size 30
      // the target rows 0 to 5 take the sheet rows 0, 0, 1, 2, 2, 3.
      const int r = ty * 20 / size;
      for (int tx = 0; tx < size; ++tx) {
        const int c = tx * 20 / size;
        const uint8_t v = art.sprites[(20 * p.row + r) * 320 + 20 * p.column + c];
        if (v == 0) continue;
        // These are view coordinates; the name px hides the canvas's buffer here, which Put still
        // writes to. The test against clip is needed besides the one in Put, because the field
        // ends before the picture does.
        const int px = x + tx, py = y + ty;
        if (px >= 0 && py >= 0 && px < clip && py < clip) Put(px, py, v);
      }
    }
  }
  // Text in the battle's small font; letters are shown as capitals and '-' as the font's
  // minus, characters it has no glyph for as blanks. `ink` recolours the glyphs.
  void Text(int x, int y, std::string_view text, int ink = -1) {
    for (char ch : text) {
      int code = static_cast<unsigned char>(ch);
      if (code >= 'a' && code <= 'z') code -= 32;
      // These tests look at ch and not at code, so the '=' that a minus turns into is not changed
      // again to ':'.
      if (ch == '-') code = '=';
      if (ch == '=') code = ':';  // '=' is the font's minus; equality shows as ':'
      if (ch == '<') code = '_';
      if (ch == '>') code = ')';
      if (ch == '/') code = '@';  // the font's slash
      // The glyphs for the codes 48 to 99 stand side by side, and 100 is the blank after them. 'A'
      // is 65, so it is glyph 17 and starts at column 102; the blank starts at 312, still inside
      // the 320 pixel row.
      if (code < 48 || code > 99) code = 100;
      for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < kGlyphWidth; ++c) {
          uint8_t v = art.cells[r * 320 + kGlyphWidth * (code - 48) + c];
          if (ink >= 0 && v != colours.back) v = static_cast<uint8_t>(ink);
          // Background pixels are written too, so text is opaque and wipes the 6 x 10 pixels under
          // each character.
          Put(x + c, y + r, v);
        }
      }
      x += kGlyphWidth;
    }
  }
};

std::string Num(int v) { return std::to_string(v); }

// Pads but does not cut: a string longer than n is kept whole and pushes what follows to the
// right.
std::string Padded(std::string s, size_t n) {
  s.resize(std::max(s.size(), n), ' ');
  return s;
}

// The view: which field cell is at view cell (0, 0), how many cells it shows, their size in
// pixels.
struct ViewGeometry {
  int cells = 10, cellPx = 40, originX = 0, originY = 0;
  int CellPx() const { return cellPx; }
  int Side() const { return cells * cellPx; }  // the pixels the field takes, both ways
  // A position in the field's own pixels (20 a cell) as view pixels.
  int View(int fieldPx) const { return fieldPx * cellPx / 20; }
};

// A field up to 10 cells is drawn as the battle draws it, at double size (a smaller one
// repeats, as in the battle); one up to 20 is drawn whole, each cell as large as the view
// allows; a larger one shows 20 cells at the battle's size and follows tank 1.
ViewGeometry Geometry(const BattleState& s) {
  ViewGeometry g;
  if (s.side > 10) {
    g.cells = std::min(s.side, 20);
    // The division rounds down, so the field may not fill the view: 15 cells get 26 pixels each
    // and take 390 of the 400.
    g.cellPx = kViewSide / g.cells;
  }
  if (s.side > g.cells) {
    // Puts tank 1 in the middle by starting half a view before it, 10 cells for a view of 20.
    // WrapCell is needed because that start can lie before cell 0.
    g.originX = WrapCell(s.tank1.x - g.cells / 2, s.side);
    g.originY = WrapCell(s.tank1.y - g.cells / 2, s.side);
  }
  return g;
}

// The view cell of field cell (x, y), repeating like the field; false when not in view.
bool ViewCell(const ViewGeometry& g, const BattleState& s, int x, int y, int& vx, int& vy) {
  vx = WrapCell(x - g.originX, s.side);
  vy = WrapCell(y - g.originY, s.side);
  return vx < g.cells && vy < g.cells;
}

void ForEachRepeat(const ViewGeometry& g, const BattleState& s, int x, int y, auto&& draw) {
  // A field smaller than the view repeats in it, like the battle's own view.
  int vx0, vy0;
  // The result is not needed: for a cell out of view vx0 or vy0 is at least g.cells, so one of the
  // loops below does not run. On a field of side 6, a cell at view column 1 is drawn at columns 1
  // and 7.
  ViewCell(g, s, x, y, vx0, vy0);
  for (int vy = vy0; vy < g.cells; vy += s.side)
    for (int vx = vx0; vx < g.cells; vx += s.side) draw(vx * g.CellPx(), vy * g.CellPx());
}

// Terrain and blasts go first, then the tanks, then the shells, so that what moves is drawn over
// the ground.
void DrawField(Canvas& cv, const Debugger& d, const ViewGeometry& g) {
  const BattleState& s = d.state();
  for (int vy = 0; vy < g.cells; ++vy) {
    for (int vx = 0; vx < g.cells; ++vx) {
      const int x = WrapCell(g.originX + vx, s.side), y = WrapCell(g.originY + vy, s.side);
      const int px = vx * g.CellPx(), py = vy * g.CellPx();
      cv.Sprite(px, py, TerrainPicture(CellAt(s, x, y)), g.cellPx, g.Side());
      // A negative entry means that there is no blast on the cell.
      const int e = s.explosionGrid[x][y];
      if (e >= 0) cv.Sprite(px, py, ExplosionPicture(e), g.cellPx, g.Side());
    }
  }
  // The chosen frame number counts only at the end of a played turn. Elsewhere shells are taken at
  // their last frame, and tanks do not use frames.
  const int frame = d.moment().point < 0 && d.moment().turn > 0 ? d.frame() : kFramesPerTurn - 1;
  const bool animated = d.moment().point < 0 && d.moment().turn > 0;
  const TankState* const tanks[2] = {&s.tank1, &s.tank2};
  for (int n = 0; n < 2; ++n) {
    const TankState& t = *tanks[n];
    if (!t.alive) continue;
    // Inside the runs the tank stands on its cell; at a turn's end its frames show the turn.
    int px = 20 * t.x, py = 20 * t.y;
    SheetCell hull = HullPicture(n + 1, t.hullDir), turret = TurretPicture(t.turretDir);
    // Position and pictures must come from the same frame; mixing them with the tank's cell and
    // directions would show it turned or moved ahead of its animation.
    if (animated) {
      const TankFrame& f = t.frames[frame];
      px = f.pixelX;
      py = f.pixelY;
      hull = f.hullPicture;
      turret = f.turretPicture;
    }
    const int period = 20 * s.side;
    // Adds the period and takes the remainder again, because % keeps the sign of a negative
    // number. On a side of 32 the period is 640: px 20 with originX 26 gives -500, then 140, which
    // is view cell 7.
    const int ox = (((px - 20 * g.originX) % period) + period) % period;
    const int oy = (((py - 20 * g.originY) % period) + period) % period;
    // Starts one period early to catch a tank that straddles the left or top edge. On a side of
    // 10, a tank at 190 is drawn there and again at -10, where its other half shows. Further steps
    // repeat it on a field smaller than the view.
    for (int ry = oy - period; ry < 20 * g.cells; ry += period) {
      for (int rx = ox - period; rx < 20 * g.cells; rx += period) {
        // A copy 20 or more pixels before the edge has no part in view.
        if (rx <= -20 || ry <= -20) continue;
        const int vx = g.View(rx), vy = g.View(ry), size = g.cellPx, clip = g.Side();
        cv.Sprite(vx, vy, hull, size, clip);
        cv.Sprite(vx, vy, turret, size, clip);
        if (t.camouflaged) cv.Sprite(vx, vy, kCamouflagePicture, size, clip);
        if (animated && t.radarShown) cv.Sprite(vx, vy, t.frames[frame].overlayPicture, size, clip);
        // Which tank is which, in its corner.
        const int mark = std::max(3, g.View(3));
        for (int my = vy; my < vy + mark; ++my) {
          for (int mx = vx; mx < vx + mark; ++mx) {
            // Tested against the field's own side, since Put alone would let the mark run into the
            // panel.
            if (mx >= 0 && my >= 0 && mx < clip && my < clip) cv.Put(mx, my, cv.colours.tank[n]);
          }
        }
      }
    }
  }
  {
    for (const ShellSlot& sl : s.shells) {
      // A slot can be active and still have frames without a visible shell. The frame number is
      // the tanks' own, so shells and tanks move in step.
      if (!sl.active || !sl.frames[frame].visible) continue;
      const ShellFrame& f = sl.frames[frame];
      const int period = 20 * s.side;
      const int ox = (((f.pixelX - 20 * g.originX) % period) + period) % period;
      const int oy = (((f.pixelY - 20 * g.originY) % period) + period) % period;
      cv.Sprite(g.View(ox), g.View(oy), f.picture, g.cellPx, g.Side());
    }
  }
}

// The names stand in the order of the look kinds' values; the mask keeps the index within the
// four.
const char* LookName(int kind) {
  static const char* const kNames[4] = {"SEEK", "LOOK", "TOUCH", "RADAR"};
  return kNames[kind & 3];
}

// The looks the overlay shows: the turn just played at a turn's end, inside the runs those
// already made.
std::vector<const DebugLook*> ShownLooks(const Debugger& d) {
  std::vector<const DebugLook*> out;
  for (const DebugLook& l : d.record().looks) {
    // A look made at point 4 shows from point 5 on, once its instruction has run. Radar looks are
    // left out inside the runs and shown at the turn's end.
    if (d.moment().point >= 0 && (l.point >= d.moment().point || l.kind == kLookRadar)) continue;
    out.push_back(&l);
  }
  return out;
}

// The first word has to make sense by itself, because DrawOverlay cuts the result at the first
// blank: "X5 FOUND" becomes "X5" on the field, while the panel shows it whole.
std::string LookResult(const DebugLook& l) {
  switch (l.kind) {
    case kLookSeek:
      return "X" + Num(l.X) + (l.zero ? " FOUND" : "");
    case kLookLook:
      return "X" + Num(l.X);
    case kLookTouch:
      return l.zero ? "YES" : "NO";
    default:
      return l.zero ? "X" + Num(l.X) + " Y" + Num(l.Y) : "NONE";
  }
}

// A path of looked-at cells gets thin boxes with a dot in the middle and a thick box without a dot
// where it ended. Radar cells get a plain box and no text, their result being shown in the panel.
void DrawOverlay(Canvas& cv, const Debugger& d, const ViewGeometry& g) {
  const BattleState& s = d.state();
  const int cp = g.CellPx();
  // Results that end on the same cell are written one above the other.
  std::vector<int> written(kFieldMaxSide * kFieldMaxSide, 0);
  for (const DebugLook* l : ShownLooks(d)) {
    const uint8_t colour = cv.colours.tank[l->tank - 1];
    for (size_t i = 0; i < l->cells.size(); ++i) {
      const auto [x, y] = l->cells[i];
      const bool last = i + 1 == l->cells.size() && l->kind != kLookRadar;
      ForEachRepeat(g, s, x, y, [&](int px, int py) {
        if (l->kind == kLookRadar) {
          cv.Box(px + 1, py + 1, cp - 2, cp - 2, colour, 1);
          return;
        }
        cv.Box(px + 2, py + 2, cp - 4, cp - 4, colour, last ? 3 : 1);
        if (!last) cv.Fill(px + cp / 2 - 1, py + cp / 2 - 1, 3, 3, colour);
      });
    }
    if (!l->cells.empty() && l->kind != kLookRadar) {
      const auto [x, y] = l->cells.back();
      // Yields the number of results already on this field cell and then counts this one, so the
      // first is written at the bottom and the next 11 pixels higher.
      const int above = written[x * kFieldMaxSide + y]++;
      std::string result = LookResult(*l);
      result = result.substr(0, result.find(' '));
      ForEachRepeat(g, s, x, y, [&](int px, int py) {
        // Cuts the text to the cell's width: a cell of 40 pixels has room for 6 glyphs, one of 20
        // for 2.
        cv.Text(px + 3, py + cp - 13 - 11 * above,
                result.substr(0, std::max(1, (cp - 4) / kGlyphWidth)), colour);
      });
    }
  }
}

// y is moved down past the block, so the caller can draw the next one straight after it. The block
// takes the same height whatever the tank's state.
void DrawTankPanel(Canvas& cv, const Debugger& d, int n, int& y) {
  const BattleState& s = d.state();
  const TankState& t = n == 1 ? s.tank1 : s.tank2;
  const DebugDuel& duel = d.timeline().duel();
  const std::string& name = n == 1 ? duel.a.name : duel.b.name;
  static const char kDirs[] = "NESW";
  const uint8_t ink = cv.colours.tank[n - 1];
  cv.Fill(kPanelX - 4, y - 1, 3, 10 * kLineHeight, ink);
  cv.Text(kPanelX, y,
          Num(n) + " " + name.substr(0, 8) + " AT " + Num(t.x) + ":" + Num(t.y) + " " +
              kDirs[t.hullDir & 3] + " TURRET " + kDirs[t.turretDir & 3] + (t.alive ? "" : " DEAD"),
          ink);
  y += kLineHeight;
  // The source around the instruction about to run.
  // Numbered by source line where the source is known (as the compiler and lint number
  // them), else by instruction.
  const DebugSource& source = duel.Source(n);
  // Shows the instructions before, at and after ip. The row is used up even when there is nothing
  // to show: with 5 instructions and ip 6 the rows are instruction 5, PROGRAM ENDED and a blank
  // one.
  for (int k = -1; k <= 1; ++k) {
    const int ip = t.ip + k;
    std::string line;
    if (ip >= 1 && ip <= t.codeCount) {
      std::string text, number = Num(ip);
      if (ip - 1 < static_cast<int>(source.text.size())) {
        text = source.text[ip - 1];
        number = "L" + Num(source.lines[ip - 1]);
      }
      // Without source text the instruction itself is written out. That takes a copy of the tank
      // with ip moved to the row's instruction, since the tank shown must keep its own.
      if (text.empty()) {
        TankState probe = t;
        probe.ip = static_cast<uint8_t>(ip);
        text = TraceInstructionLine(probe);
      }
      line = (k == 0 ? ">" : " ") + Padded(number, 4) + " " + text;
    } else if (k == 0) {
      line = ">     PROGRAM ENDED";
    }
    cv.Text(kPanelX, y, line.substr(0, 38), k == 0 ? cv.colours.ink : -1);
    y += kLineHeight;
  }
  std::string regs;
  for (int i = 0; i < kRegisterCount; ++i) {
    regs += Padded(std::string(1, kRegisterLetters[i]) + ":" + Num(t.*kRegisterFields[i]), 5);
  }
  cv.Text(kPanelX, y, regs);
  y += kLineHeight;
  cv.Text(kPanelX, y,
          std::string("CARRY ") + (t.carry ? "1" : "0") + " ZERO " + (t.zero ? "1" : "0") +
              " ATOMS " + Num(t.atoms) + (t.inHandler ? " IN HANDLER" : ""));
  y += kLineHeight;
  // A vector of 0 is shown as "/", for no handler set. "SHOT 12 WAITS" is 13 characters, the width
  // the first two columns are padded to.
  auto event = [](const char* label, uint8_t vector, bool pending) {
    return std::string(label) + " " + (vector ? Num(vector) : "/") + (pending ? " WAITS" : "");
  };
  cv.Text(kPanelX, y,
          Padded(event("SHOT", t.shotVector, t.shotPending), 13) +
              Padded(event("RADAR", t.radarVector, t.radarPending), 13) +
              event("SEEN", t.seeVector, t.seePending));
  y += kLineHeight;
  std::string data = "DATA " + Num(t.dataTop) + ":";
  // Lists at most 8 entries from the top down. dataTop is one past the top entry, so a depth of 3
  // reads the slots 2, 1 and 0. The call stack below works the same way.
  for (int i = 1; i <= std::min<int>(t.dataTop, 8); ++i) {
    data += " " + Num(t.dataStack[(t.dataTop - i + kStackSize) % kStackSize]);
  }
  cv.Text(kPanelX, y, data.substr(0, 38));
  y += kLineHeight;
  std::string calls = "CALLS " + Num(t.callTop) + ":";
  for (int i = 1; i <= std::min<int>(t.callTop, 8); ++i) {
    calls += " " + Num(t.callStack[(t.callTop - i + kStackSize) % kStackSize]);
  }
  cv.Text(kPanelX, y, calls.substr(0, 38));
  y += kLineHeight + 4;
}

void DrawTimeline(Canvas& cv, const Debugger& d) {
  // At least 1, because xOf divides by it and a duel may have no turns.
  const int turns = std::max(1, d.timeline().turns());
  const int top = kDebugTimelineTop;
  cv.Fill(0, top - 2, kDebugWidth, 2, cv.colours.frame);
  // Spreads the turns evenly from column 4 for turn 0 to column kDebugWidth - 5 for the last one.
  // In a long duel several turns can share a column.
  auto xOf = [turns](int turn) { return 4 + turn * (kDebugWidth - 9) / turns; };
  // Rows: handler entries, shots, blasts, breakpoint hits; a scale of turns below.
  const int rows[4] = {top + 2, top + 8, top + 14, top + 20};
  const uint8_t colours[4] = {cv.colours.handler, cv.colours.shot, cv.colours.hit, cv.colours.stop};
  for (int r = 0; r < 4; ++r) cv.Fill(4, rows[r] + 2, kDebugWidth - 8, 1, cv.colours.dim);
  const std::vector<uint8_t>& marks = d.timeline().marks();
  // Marks are indexed by turn number, and turn 0 is the start, before anything was played.
  for (int t = 1; t < static_cast<int>(marks.size()); ++t) {
    const int x = xOf(t);
    if (marks[t] & kMarkHandler) cv.Fill(x, rows[0], 2, 5, colours[0]);
    if (marks[t] & kMarkShot) cv.Fill(x, rows[1], 2, 5, colours[1]);
    if (marks[t] & kMarkHit) cv.Fill(x, rows[2], 2, 5, colours[2]);
    if (marks[t] & kMarkEnd) cv.Fill(x - 1, top, 3, 27, cv.colours.end);
  }
  for (const BreakHit& h : d.hits()) cv.Fill(xOf(MomentTurn(h.at)), rows[3], 2, 5, colours[3]);
  int step = 1;
  // Takes the first step that divides the duel into at most 10 whole parts: for 730 turns 50 gives
  // 14 and 100 gives 7, so the labels are 100 apart. If none is enough, 5000 stays.
  for (int s : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000}) {
    step = s;
    if (turns / s <= 10) break;
  }
  for (int t = 0; t <= turns; t += step) {
    cv.Fill(xOf(t), top + 26, 1, 3, cv.colours.text);
    const std::string label = Num(t);
    // Moves the label left by 3 pixels a digit, half a glyph, to centre it under its tick, and
    // then keeps the first and last labels inside the picture.
    const int x = std::clamp(xOf(t) - 3 * static_cast<int>(label.size()), 0,
                             kDebugWidth - kGlyphWidth * static_cast<int>(label.size()));
    cv.Text(x, top + 30, label);
  }
  const int cx = xOf(MomentTurn(d.moment()));
  // Drawn last, so the cursor stays visible over marks and scale.
  cv.Fill(cx - 1, top, 3, 29, cv.colours.cursor);
}

// Fills its box first, because the view goes on being drawn underneath.
void DrawHelp(Canvas& cv) {
  cv.Fill(40, 60, 560, 280, cv.colours.back);
  cv.Box(40, 60, 560, 280, cv.colours.ink, 2);
  int y = 70;
  std::string text = DebugKeyHelp();
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    cv.Text(52, y, text.substr(start, end - start));
    y += kLineHeight + 1;
    // The list ends with a line break, so the loop normally stops at its condition; this stops it
    // for a text without one. An empty line draws nothing but still takes its height.
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

const char* DebugKeyHelp() {
  return "KEYS\n"
         "F5        RUN TO THE NEXT BREAKPOINT\n"
         "SHIFT F5  RUN BACK TO THE LAST ONE\n"
         "F10       ONE TURN ON    SHIFT F10 ONE TURN BACK\n"
         "F11       ONE INSTRUCTION ON  SHIFT F11 BACK\n"
         "F7        ONE FRAME ON   SHIFT F7 ONE FRAME BACK\n"
         "HOME END  THE START / THE END OF THE DUEL\n"
         "PGUP PGDN TEN TURNS BACK / ON\n"
         "O         SENSING OVERLAY ON / OFF\n"
         "B         A BREAKPOINT AT TANK 1'S LINE\n"
         "SHIFT B   A BREAKPOINT AT TANK 2'S LINE\n"
         "S R V     BREAK ON SHOT / RADAR / SEEN HANDLERS\n"
         "C         CLEAR THE BREAKPOINTS\n"
         "ENTER     TYPE ANY BREAKPOINT: 1:LINE 59, 2:AIM,\n"
         "          A CONDITION, 2:SENSE, SHOT HITS 3 ...\n"
         "MOUSE     CLICK THE TIME LINE TO GO THERE\n"
         "F1        THIS LIST     ESC  LEAVE\n"
         "\n"
         "TIME LINE: BLUE HANDLER  YELLOW SHOT  RED BLAST\n"
         "PINK BREAKPOINT HIT  WHITE THE END AND YOU\n";
}

int DebugTimelineTurn(const Debugger& d, int x) {
  const int turns = std::max(1, d.timeline().turns());
  // Adding half the divisor before dividing rounds to the nearest turn instead of down. Columns
  // left or right of the scale are brought to the first or last turn by the clamp.
  const int turn = ((x - 2) * turns + (kDebugWidth - 5) / 2) / (kDebugWidth - 5);
  return std::clamp(turn, 0, d.timeline().turns());
}

// Gives the buffer its size itself, so the caller may pass a vector of whatever length; its old
// contents are lost.
void RenderDebugView(const Debugger& d, const DebugArt& art, std::vector<uint8_t>& pixels) {
  pixels.assign(kDebugWidth * kDebugHeight, 0);
  Canvas cv{pixels, art, PickColours(art)};
  cv.Fill(0, 0, kDebugWidth, kDebugHeight, cv.colours.back);
  const BattleState& s = d.state();
  const ViewGeometry g = Geometry(s);
  DrawField(cv, d, g);
  if (d.overlay()) DrawOverlay(cv, d, g);
  cv.Fill(kViewSide, 0, 2, kViewSide, cv.colours.frame);

  int y = 3;
  const DebugMoment& m = d.moment();
  std::string where = "TURN " + Num(MomentTurn(m)) + "/" + Num(d.timeline().turns());
  if (m.point >= 0) {
    where += m.point < static_cast<int>(d.record().pointTank.size())
                 ? " TANK " + Num(d.record().pointTank[m.point]) + " STEP " + Num(m.point + 1)
                 : " ACTIONS NEXT";
  } else if (m.turn > 0) {
    where += " FRAME " + Num(d.frame() + 1);
  } else {
    where += " PLACED";
  }
  cv.Text(kPanelX, y, where, cv.colours.ink);
  y += kLineHeight;
  // The ending shows only at the end of the last turn and takes the place of the breakpoint
  // message. The row is used up either way, so the tank panels below do not jump.
  if (m.turn == d.timeline().turns() && m.point < 0) {
    // The order has to follow the values of the timeline's end(), which index this table.
    static const char* const kEnds[4] = {"TANK 1 WON", "TANK 2 WON", "DRAW", "BROKEN OFF"};
    cv.Text(kPanelX, y, std::string("END: ") + kEnds[static_cast<int>(d.timeline().end())],
            cv.colours.ink);
  } else if (d.stoppedAt() >= 0) {
    cv.Text(kPanelX, y, d.message().substr(0, 38), cv.colours.stop);
  }
  y += kLineHeight + 3;
  DrawTankPanel(cv, d, 1, y);
  DrawTankPanel(cv, d, 2, y);

  int shells = 0;
  for (int i = 0; i < kShellSlots; ++i) {
    const ShellSlot& sl = s.shells[i];
    if (!sl.active) continue;
    static const char kDirs[] = "NESW";
    cv.Text(kPanelX, y,
            "SHELL " + Num(i + 1) + (sl.kind == kShellFire ? " FIRE " : " FILO ") + Num(sl.curX) +
                ":" + Num(sl.curY) + " " + kDirs[sl.dir & 3] + " TO " + Num(sl.farX) + ":" +
                Num(sl.farY));
    y += kLineHeight;
    ++shells;
  }
  if (shells == 0) {
    cv.Text(kPanelX, y, "NO SHELLS IN FLIGHT");
    y += kLineHeight;
  }
  y += 3;
  for (const DebugLook* l : ShownLooks(d)) {
    // Stops while two lines are still free above the time line; further looks are left out of the
    // list but stay on the field's overlay.
    if (y > kDebugTimelineTop - 2 * kLineHeight) break;
    const DebugSource& source = d.timeline().duel().Source(l->tank);
    // A tank without source has no lines here, so the look is then labelled with its instruction
    // number instead of an L number.
    const std::string at = l->ip >= 1 && l->ip <= source.lines.size()
                               ? "L" + Num(source.lines[l->ip - 1])
                               : Num(l->ip);
    std::string line = Num(l->tank) + " " + Padded(LookName(l->kind), 6) + Padded(at + ":", 6);
    if (l->kind != kLookRadar && !l->cells.empty()) {
      line += Num(l->cells.size()) + (l->cells.size() == 1 ? " CELL " : " CELLS ") + l->last + "  ";
    }
    line += LookResult(*l);
    cv.Text(kPanelX, y, line.substr(0, 38), cv.colours.tank[l->tank - 1]);
    y += kLineHeight;
  }
  // The breakpoints at the bottom of the panel.
  int by = kDebugTimelineTop -
           kLineHeight * static_cast<int>(std::min<size_t>(d.breakpoints().size(), 3)) - 2;
  // The first three breakpoints are shown, set against the bottom: two of them start 24 pixels
  // above the time line.
  for (size_t i = 0; i < d.breakpoints().size() && i < 3; ++i) {
    const Breakpoint& b = d.breakpoints()[i];
    int hits = 0;
    // d.hits() holds one list for all breakpoints, so the ones with this index are counted; a
    // comparison adds 1 when true.
    for (const BreakHit& h : d.hits()) hits += h.breakpoint == static_cast<int>(i);
    cv.Text(
        kPanelX, by,
        ("B" + Num(static_cast<int>(i) + 1) + " " + b.text).substr(0, 28) + " " + Num(hits) + "X",
        cv.colours.stop);
    by += kLineHeight;
  }
  if (d.entering()) {
    // The entry line over the breakpoints, the reason of a refused one above it.
    const int ey = by - kLineHeight * static_cast<int>(std::min<size_t>(d.breakpoints().size(), 3)) -
                   2 * kLineHeight - 4;
    // Clears the two rows first, since the list of looks may reach down to here.
    cv.Fill(kPanelX - 2, ey - 2, kDebugWidth - kPanelX + 2, 2 * kLineHeight + 3, cv.colours.back);
    cv.Text(kPanelX, ey, d.message().substr(0, 38), cv.colours.stop);
    // Cut to 37 glyphs, one fewer than other lines, to leave room for the cursor. "BREAK: " takes
    // 7 of them, so the first 30 characters of the entry show.
    const std::string typed = ("BREAK: " + d.entry()).substr(0, 37);
    cv.Text(kPanelX, ey + kLineHeight, typed, cv.colours.ink);
    cv.Fill(kPanelX + kGlyphWidth * static_cast<int>(typed.size()), ey + kLineHeight, kGlyphWidth - 1,
            9, cv.colours.ink);  // the cursor
  }
  DrawTimeline(cv, d);
  if (d.help()) DrawHelp(cv);
}
