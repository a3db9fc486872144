/*
 * Builds a ready-to-play duel from text and records what happens in it. The constructor compiles
 * both programs, sets up the battle state and installs hooks that lead from the state back to the
 * Duel through hookContext. During each turn those hooks append effects and explosions to the
 * Duel's lists, which Turn empties beforehand. Because the state holds the Duel's address, a Duel
 * must stay where it was built.
 */
#include "tests/rules/duel_fixture.h"

#include <algorithm>

#include "lang/compiler.h"
#include "rules/setup.h"
#include "rules/turn.h"

namespace {

// Characters without a case count as grass, so a mistyped map letter does not fail the test.
CellCode CodeFor(char c) {
  switch (c) {
    case 'R':
      return 11;
    case 'O':
      return 12;
    case 'T':
      return 13;
    case 'b':
      return 14;
    case '~':
      return kCellWater;
    case 'g':
      return kCellGravel;
    case 's':
      return kCellSand;
    case 'M':
      return kCellMineOnGrass;
    case 'K':
      return kCellBlockOnGrass;
    case 'r':
      return 15;
    case 't':
      return 17;
    default:
      return kCellGrass;
  }
}

Duel& DuelOf(BattleState& s) { return *static_cast<Duel*>(s.hookContext); }

}  // namespace

// Turns the text's row, column order into the grid's cell[x][y]. Cells that no row covers stay 0,
// and the rows must fit into the grid.
FieldGrid FieldFromRows(const std::vector<std::string>& rows) {
  FieldGrid grid = {};
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) grid.cell[x][y] = CodeFor(rows[y][x]);
  }
  return grid;
}

std::vector<CodeRecord> Compile(const std::vector<std::string>& lines) {
  ProgramText text;
  ClearProgramText(text);
  for (size_t i = 0; i < lines.size(); ++i) SetProgramLine(text, static_cast<int>(i), lines[i]);
  auto out = std::make_unique<CompiledProgram>();
  const CompileResult r = CompileRecords(text, *out);
  // EXPECT records the failure and goes on, as a function that returns a value cannot use ASSERT;
  // the records produced so far are returned.
  EXPECT_EQ(r, 0) << "line " << CompileResultLine(r) << " error " << CompileResultError(r);
  return {out->records, out->records + out->count};
}

Duel::Duel(const std::vector<std::string>& prog1, Start start1,
           const std::vector<std::string>& prog2, Start start2,
           const std::vector<std::string>& rows, int atoms)
    : state_(std::make_unique<BattleState>()) {
  static const BattleHooks hooks = [] {
    BattleHooks h;
    h.mixEffect = [](BattleState& s, uint8_t e, int16_t p) {
      DuelOf(s).effects.emplace_back(e, p);
    };
    h.explosionStarted = [](BattleState& s, int x, int y) {
      Duel& d = DuelOf(s);
      // beginFrame has stored the current frame, so both lists grow together and share their
      // indexes.
      d.explosions.emplace_back(x, y);
      d.explosionFrames.push_back(d.frame_);
    };
    h.beginFrame = [](BattleState& s, int f) { DuelOf(s).frame_ = f; };
    return h;
  }();
  BattleState& s = *state_;
  s.hooks = &hooks;
  s.hookContext = this;
  const int16_t args[7] = {static_cast<int16_t>(atoms),     static_cast<int16_t>(start1.x),
                           static_cast<int16_t>(start1.y),  static_cast<int16_t>(start1.dir),
                           static_cast<int16_t>(start2.x),  static_cast<int16_t>(start2.y),
                           static_cast<int16_t>(start2.dir)};
  BeginSeries(s, BattleSettings{}, args, 1);
  // The number of rows becomes the side of the field, so a drawn field should be square.
  UseBattleField(s, FieldFromRows(rows), rows.empty() ? 10 : static_cast<int>(rows.size()));
  BeginDuel(s);
  // Tank 2 is set up before tank 1.
  const std::vector<CodeRecord> code2 = Compile(prog2);
  InitTank(s.tank2, code2);
  PlaceTank(s, s.tank2, 2);
  const std::vector<CodeRecord> code1 = Compile(prog1);
  InitTank(s.tank1, code1);
  PlaceTank(s, s.tank1, 1);
}

void Duel::Turn() {
  effects.clear();
  explosions.clear();
  explosionFrames.clear();
  PlayDuelTurn(*state_);
}

bool HasEffect(const Effects& effects, int effect, int start) {
  return std::find(effects.begin(), effects.end(), std::make_pair(effect, start)) != effects.end();
}
