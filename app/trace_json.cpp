/*
 * Turns battle states into compact JSON text, one object for each turn and one for each duel's
 * end. Small builders make the nested tank, shell and pair values, and the ordered JSON type keeps
 * the keys in the order they are written here. The two append functions read the state they are
 * given and add a record to the caller's string without a line end. JsonTrace wraps them as
 * callbacks that build a new string for each record and pass it on, so nothing is carried from one
 * record to the next.
 */
#include "app/trace_json.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// The casts settle whether a value is written as a number or as true/false, whatever type the
// field has.
Json TankRecord(const TankState& t) {
  return {{"x", int(t.x)},
          {"y", int(t.y)},
          {"hullDir", int(t.hullDir)},
          {"turretDir", int(t.turretDir)},
          {"atoms", int(t.atoms)},
          {"alive", bool(t.alive)},
          {"camouflaged", bool(t.camouflaged)},
          {"inHandler", bool(t.inHandler)},
          {"ip", int(t.ip)},
          {"codeCount", int(t.codeCount)},
          {"X", int(t.X)},
          {"Y", int(t.Y)},
          {"A", int(t.A)},
          {"B", int(t.B)},
          {"C", int(t.C)},
          {"D", int(t.D)},
          {"E", int(t.E)},
          {"Z", int(t.Z)},
          {"carry", bool(t.carry)},
          {"zero", bool(t.zero)},
          {"shotVector", int(t.shotVector)},
          {"radarVector", int(t.radarVector)},
          {"seeVector", int(t.seeVector)},
          {"shotPending", bool(t.shotPending)},
          {"radarPending", bool(t.radarPending)},
          {"seePending", bool(t.seePending)},
          {"callTop", int(t.callTop)},
          {"dataTop", int(t.dataTop)}};
}

Json ShellRecord(const ShellSlot& sl, int slot) {
  return {{"slot", slot},
          {"curX", int(sl.curX)},
          {"curY", int(sl.curY)},
          {"farX", int(sl.farX)},
          {"farY", int(sl.farY)},
          {"dir", int(sl.dir)},
          {"kind", int(sl.kind)},
          {"turnNo", int(sl.turnNo)},
          {"lastTurn", int(sl.lastTurn)},
          {"endFrame", int(sl.endFrame)},
          {"hit", bool(sl.hit)}};
}

// Pairs as arrays of two numbers; an empty list stays an array.
Json PairList(const std::vector<std::pair<int, int>>& pairs) {
  // A default Json value is null, so without this an empty list would be written as null.
  Json list = Json::array();
  // Two numbers in braces become an array such as [3,7]; the library makes a key and value only
  // when the first is a string.
  for (const auto& [a, b] : pairs) list.push_back({a, b});
  return list;
}

}  // namespace

// The library's dump throws when the text is not valid UTF-8.
std::string JsonString(const std::string& text) { return Json(text).dump(); }

std::string GridText(const BattleState& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  // The grid is indexed column first, so y runs outside to give rows: cell (x, y) starts at
  // character 2 * (y * side + x).
  for (int y = 0; y < s.side; ++y) {
    for (int x = 0; x < s.side; ++x) {
      const CellCode c = s.grid.cell[x][y];
      // High digit first: code 0x2f gives "2f". A code must stay below 256, or this index leaves
      // the sixteen digits.
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return text;
}

void AppendTurnRecord(std::string& out, const BattleState& s, int duel,
                      const std::vector<std::pair<int, int>>& effects,
                      const std::vector<std::pair<int, int>>& explosions) {
  Json shells = Json::array();
  // Inactive slots are left out, so a shell's place in the list is not its slot; the 1-based slot
  // number in its record tells which it is.
  for (int i = 0; i < kShellSlots; ++i) {
    if (s.shells[i].active) shells.push_back(ShellRecord(s.shells[i], i + 1));
  }
  const Json record = {{"duel", duel},
                       {"turn", int(s.turnCount)},
                       {"tanks", Json::array({TankRecord(s.tank1), TankRecord(s.tank2)})},
                       {"shells", std::move(shells)},
                       {"grid", GridText(s)},
                       {"effects", PairList(effects)},
                       {"explosions", PairList(explosions)}};
  // Without an indent argument dump puts the whole object on one line, which the line-by-line
  // trace relies on.
  out += record.dump();
}

// The turn count comes from the caller, the wins from the state, so the state must already count
// this duel when this is called.
void AppendEndRecord(std::string& out, const BattleState& s, int duel, DuelEnd end, int turns) {
  const Json record = {{"duel", duel},
                       {"end", DuelEndName(end)},
                       {"turns", turns},
                       {"wins1", int(s.wins1)},
                       {"wins2", int(s.wins2)}};
  out += record.dump();
}

TraceSink JsonTrace(std::function<void(std::string_view line)> line) {
  TraceSink sink;
  // Each callback holds its own copy of `line`, so the sink can outlive this call.
  sink.turn = [line](const BattleState& s, int duel, const TraceSink::Pairs& effects,
                     const TraceSink::Pairs& explosions) {
    std::string text;
    AppendTurnRecord(text, s, duel, effects, explosions);
    // The view points into the local string and ends with this callback; a receiver that keeps the
    // record must copy it.
    line(text);
  };
  sink.end = [line](const BattleState& s, int duel, DuelEnd end, int turns) {
    std::string text;
    AppendEndRecord(text, s, duel, end, turns);
    line(text);
  };
  return sink;
}
