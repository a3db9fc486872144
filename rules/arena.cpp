#include "rules/arena.h"

#include <charconv>
#include <memory>

#include "rules/setup.h"
#include "rules/turn.h"

namespace {

// Collects what a turn does for its trace record.
struct Recorder {
  const TraceSink* sink = nullptr;
  int duel = 0;
  std::vector<std::pair<int, int>> effects;
  std::vector<std::pair<int, int>> explosions;
  std::string line;

  void Flush(const BattleState& s) {
    line.clear();
    AppendTurnRecord(line, s, duel, effects, explosions);
    (*sink)(line);
    effects.clear();
    explosions.clear();
  }
};

Recorder& RecorderOf(BattleState& s) { return *static_cast<Recorder*>(s.hookContext); }

const BattleHooks kTraceHooks = [] {
  BattleHooks h;
  h.mixEffect = [](BattleState& s, uint8_t effect, int16_t start) {
    RecorderOf(s).effects.emplace_back(effect, start);
  };
  h.explosionStarted = [](BattleState& s, int x, int y) {
    RecorderOf(s).explosions.emplace_back(x, y);
  };
  h.turnEnded = [](BattleState& s) { RecorderOf(s).Flush(s); };
  return h;
}();

void AppendInt(std::string& out, long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void Key(std::string& out, std::string_view key) {
  out += '"';
  out += key;
  out += "\":";
}

void Int(std::string& out, std::string_view key, long v) {
  Key(out, key);
  AppendInt(out, v);
  out += ',';
}

void Bool(std::string& out, std::string_view key, bool v) {
  Key(out, key);
  out += v ? "true," : "false,";
}

void CloseObject(std::string& out) {
  if (!out.empty() && out.back() == ',') out.pop_back();
  out += '}';
}

void AppendTank(std::string& out, const TankState& t) {
  out += '{';
  Int(out, "x", t.x);
  Int(out, "y", t.y);
  Int(out, "hullDir", t.hullDir);
  Int(out, "turretDir", t.turretDir);
  Int(out, "atoms", t.atoms);
  Bool(out, "alive", t.alive);
  Bool(out, "camouflaged", t.camouflaged);
  Bool(out, "inHandler", t.inHandler);
  Int(out, "ip", t.ip);
  Int(out, "codeCount", t.codeCount);
  Int(out, "X", t.X);
  Int(out, "Y", t.Y);
  Int(out, "A", t.A);
  Int(out, "B", t.B);
  Int(out, "C", t.C);
  Int(out, "D", t.D);
  Int(out, "E", t.E);
  Int(out, "Z", t.Z);
  Bool(out, "carry", t.carry);
  Bool(out, "zero", t.zero);
  Int(out, "shotVector", t.shotVector);
  Int(out, "radarVector", t.radarVector);
  Int(out, "seeVector", t.seeVector);
  Bool(out, "shotPending", t.shotPending);
  Bool(out, "radarPending", t.radarPending);
  Bool(out, "seePending", t.seePending);
  Int(out, "callTop", t.callTop);
  Int(out, "dataTop", t.dataTop);
  CloseObject(out);
}

void AppendPairs(std::string& out, const std::vector<std::pair<int, int>>& pairs) {
  out += '[';
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (i) out += ',';
    out += '[';
    AppendInt(out, pairs[i].first);
    out += ',';
    AppendInt(out, pairs[i].second);
    out += ']';
  }
  out += ']';
}

void AppendEndRecord(std::string& out, const BattleState& s, int duel, DuelEnd end, int turns) {
  out += '{';
  Int(out, "duel", duel);
  Key(out, "end");
  out += '"';
  out += DuelEndName(end);
  out += "\",";
  Int(out, "turns", turns);
  Int(out, "wins1", s.wins1);
  Int(out, "wins2", s.wins2);
  CloseObject(out);
}

}  // namespace

std::string_view DuelEndName(DuelEnd end) {
  switch (end) {
    case DuelEnd::kTank1Won:
      return "tank1";
    case DuelEnd::kTank2Won:
      return "tank2";
    case DuelEnd::kDraw:
      return "draw";
    default:
      return "aborted";
  }
}

void AppendTurnRecord(std::string& out, const BattleState& s, int duel,
                      const std::vector<std::pair<int, int>>& effects,
                      const std::vector<std::pair<int, int>>& explosions) {
  out += '{';
  Int(out, "duel", duel);
  Int(out, "turn", s.turnCount);
  Key(out, "tanks");
  out += '[';
  AppendTank(out, s.tank1);
  out += ',';
  AppendTank(out, s.tank2);
  out += "],";
  Key(out, "shells");
  out += '[';
  bool first = true;
  for (int i = 0; i < kShellSlots; ++i) {
    const ShellSlot& sl = s.shells[i];
    if (!sl.active) continue;
    if (!first) out += ',';
    first = false;
    out += '{';
    Int(out, "slot", i + 1);
    Int(out, "curX", sl.curX);
    Int(out, "curY", sl.curY);
    Int(out, "farX", sl.farX);
    Int(out, "farY", sl.farY);
    Int(out, "dir", sl.dir);
    Int(out, "kind", sl.kind);
    Int(out, "turnNo", sl.turnNo);
    Int(out, "lastTurn", sl.lastTurn);
    Int(out, "endFrame", sl.endFrame);
    Bool(out, "hit", sl.hit);
    CloseObject(out);
  }
  out += "],";
  Key(out, "grid");
  out += '"';
  static constexpr char kHex[] = "0123456789abcdef";
  for (int y = 0; y < s.side; ++y) {
    for (int x = 0; x < s.side; ++x) {
      const CellCode c = s.grid.cell[x][y];
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  out += "\",";
  Key(out, "effects");
  AppendPairs(out, effects);
  out += ',';
  Key(out, "explosions");
  AppendPairs(out, explosions);
  out += '}';
}

ArenaSeries RunArenaSeries(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                           const ArenaOptions& options, const TraceSink* trace) {
  auto state = std::make_unique<BattleState>();
  BattleState& s = *state;
  Recorder recorder;
  if (trace) {
    recorder.sink = trace;
    s.hooks = &kTraceHooks;
    s.hookContext = &recorder;
  }
  SeedRandom(s, options.seed);
  const int16_t arguments[7] = {static_cast<int16_t>(options.atoms),
                                options.start1[0],
                                options.start1[1],
                                options.start1[2],
                                options.start2[0],
                                options.start2[1],
                                options.start2[2]};
  BattleSettings settings;
  settings.defaultAtoms = static_cast<uint8_t>(options.atoms);
  BeginSeries(s, settings, arguments, options.duels);

  ArenaSeries series;
  for (int duel = 1; s.duelsLeft > 0; ++duel) {
    UseBattleField(s, field.grid, field.side);
    BeginDuel(s);
    // Tank 2 is placed first.
    InitTank(s.tank2, b.code);
    PlaceTank(s, s.tank2, 2);
    InitTank(s.tank1, a.code);
    PlaceTank(s, s.tank1, 1);
    recorder.duel = duel;
    if (trace) recorder.Flush(s);

    const int turns = RunDuelTurns(s, options.maxTurns);
    FinishExplosions(s);
    --s.duelsLeft;
    CountDuel(s);
    const DuelEnd end = DuelOutcome(s);
    series.duels.push_back({end, turns});
    if (trace) {
      recorder.line.clear();
      AppendEndRecord(recorder.line, s, duel, end, turns);
      (*trace)(recorder.line);
    }
  }
  series.wins1 = s.wins1;
  series.wins2 = s.wins2;
  return series;
}
