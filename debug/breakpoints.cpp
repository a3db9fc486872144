/*
 * Turns a breakpoint's text into a Breakpoint and finds the moments of a duel at which a list of
 * them stops. ParseBreakpoint tries the written forms in a fixed order and has lines and labels
 * resolved to instruction numbers. FindBreakHits replays the duel from its start with a HitFinder
 * as visitor: AtPoint tests the moments inside a turn, TurnEnd those between turns. The finder
 * carries hit counts, earlier truth values and last instructions from turn to turn, so the turns
 * must come in order and without gaps.
 */
#include "debug/breakpoints.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <memory>
#include <sstream>

#include "lang/operand_names.h"
#include "lang/source_file.h"
#include "rules/interpreter.h"

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The whole text must be a decimal number: a leading minus is taken, but blanks, a plus sign and
// trailing characters are refused. On 12X the result is false although out already holds 12; on
// overflow out keeps its old value.
bool ParseNumber(std::string_view text, int& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

// The last return stands for !=, the one operator the parser lets through that is not tested above
// it.
bool Compare(int left, const std::string& op, int right) {
  if (op == "<") return left < right;
  if (op == "<=") return left <= right;
  if (op == ">") return left > right;
  if (op == ">=") return left >= right;
  if (op == "=" || op == "==") return left == right;
  return left != right;
}

// Operands below kRegisterCount pick a register through a member pointer. The two numbers after
// the registers are the stack depths, as ParseBreakpoint assigns them to DEPTH and CALLS.
int OperandValue(const TankState& t, int operand) {
  if (operand < kRegisterCount) return t.*kRegisterFields[operand];
  return operand == kRegisterCount ? t.dataTop : t.callTop;
}

bool Applies(const Breakpoint& b, int tank) { return b.tank == 0 || b.tank == tank; }

// Records count instructions from 1, so an ip of 0 is on no line; HitFinder starts lastIp there so
// that a tank's first instruction can count as coming onto its line.
bool OnLine(const Breakpoint& b, int tank, int ip) {
  const std::vector<int>& r = b.records[tank - 1];
  return std::find(r.begin(), r.end(), ip) != r.end();
}

// The instructions of source line `line` (or of the line defining `label`) in each tank's
// program the breakpoint is for.
bool ResolveSourceLine(Breakpoint& b, const std::string& label, const DebugDuel* duel,
                       std::string& error) {
  bool any = false;
  for (int n = 1; n <= 2; ++n) {
    if (!Applies(b, n)) continue;
    const DebugSource* source = duel ? &duel->Source(n) : nullptr;
    if (!source || source->empty()) {
      // A breakpoint for both tanks passes over a tank without a source or without the label; one
      // for a single tank fails at once with the reason.
      if (b.tank == 0) continue;
      const std::string name = duel ? (n == 1 ? duel->a.name : duel->b.name) : "the program";
      error = "tank " + std::to_string(n) + " has no source to take lines from (" + name +
              ".prg beside its code file, or --source)";
      return false;
    }
    int line = b.line;
    if (!label.empty()) {
      const auto found = std::find_if(source->labels.begin(), source->labels.end(),
                                      [&](const auto& l) { return l.first == label; });
      if (found == source->labels.end()) {
        if (b.tank == 0) continue;
        error = "no label " + label + " in tank " + std::to_string(n) + "'s program";
        return false;
      }
      // The two programs may define the same label on different lines, so each tank is searched
      // with its own line.
      line = found->second;
    }
    for (size_t i = 0; i < source->lines.size(); ++i) {
      if (source->lines[i] == line) b.records[n - 1].push_back(static_cast<int>(i) + 1);
    }
    if (b.records[n - 1].empty() && b.tank != 0) {
      error = "line " + std::to_string(line) + " of tank " + std::to_string(n) +
              " holds no instruction";
      return false;
    }
    if (!label.empty()) b.line = line;
    any |= !b.records[n - 1].empty();
  }
  // Only a breakpoint for both tanks gets here with nothing found, since a single tank has
  // returned its own error above.
  if (!any) {
    error = !label.empty() ? "no label " + label + " in either program"
            : duel && (!duel->source1.empty() || !duel->source2.empty())
                ? "line " + std::to_string(b.line) + " holds no instruction in either program"
                : std::string("no source to take lines from (NAME.prg beside the code file)");
    return false;
  }
  return true;
}

// Walks the duel turn by turn and collects the hits of every breakpoint.
struct HitFinder : DebugPointVisitor {
  const std::vector<Breakpoint>& list;
  std::vector<BreakHit> hits;
  // Counted per breakpoint, not per tank: for a breakpoint on both tanks the hits of either add
  // up.
  std::vector<int> counts;
  std::vector<std::array<bool, 2>> held;  // a condition's or sensing line's last value
  const DebugTurnRecord* record = nullptr;
  int turn = 0;
  int lastIp[2] = {0, 0};  // the instruction each tank was last seen at

  // The list is held by reference and must outlive the finder; counts and held use the same
  // indices as the list.
  explicit HitFinder(const std::vector<Breakpoint>& l)
      : list(l), counts(l.size(), 0), held(l.size(), {false, false}) {}

  // With a hitCount of 3 the first two hits are counted and dropped, the third and later ones are
  // kept.
  void Hit(const DebugMoment& at, int index, int tank) {
    if (++counts[index] >= list[index].hitCount) hits.push_back({at, index, tank});
  }

  // Conditions become true at a moment; `tanks` says which tanks the moment is about.
  void Conditions(const BattleState& s, const DebugMoment& at, int onlyTank) {
    for (size_t i = 0; i < list.size(); ++i) {
      const Breakpoint& b = list[i];
      if (b.kind != BreakKind::kCondition) continue;
      for (int n = 1; n <= 2; ++n) {
        if (!Applies(b, n) || (onlyTank && n != onlyTank)) continue;
        const bool now =
            Compare(OperandValue(n == 1 ? s.tank1 : s.tank2, b.operand), b.comparison, b.value);
        // Only the change from false to true hits. For A>5 and the values 4, 6, 7, 5, 6 the hits
        // are at the first and the last 6.
        if (now && !held[i][n - 1]) Hit(at, static_cast<int>(i), n);
        held[i][n - 1] = now;
      }
    }
  }

  // Needs record and turn set for the turn being played. A point inside pointTank concerns the one
  // tank named there; a later point concerns both, and tank 0 tells Conditions so.
  void AtPoint(const BattleState& s, int point) override {
    const DebugMoment at{turn, point};
    const bool instruction = point < static_cast<int>(record->pointTank.size());
    const int tank = instruction ? record->pointTank[point] : 0;
    // Handlers that started just before this point.
    for (const DebugHandlerStart& h : record->handlers) {
      if (h.point != point) continue;
      for (size_t i = 0; i < list.size(); ++i) {
        const Breakpoint& b = list[i];
        if (b.kind == BreakKind::kHandler && Applies(b, h.tank) &&
            (b.event < 0 || b.event == h.event)) {
          Hit(at, static_cast<int>(i), h.tank);
        }
      }
    }
    for (int n = 1; n <= 2; ++n) {
      if (instruction && n != tank) continue;
      const TankState& t = n == 1 ? s.tank1 : s.tank2;
      // After the runs only the actions are left to stop at.
      if (!instruction && (ProgramEnded(t) || !IsActionOpcode(t.code[t.ip - 1].opcode))) {
        continue;
      }
      for (size_t i = 0; i < list.size(); ++i) {
        const Breakpoint& b = list[i];
        if (!Applies(b, n)) continue;
        if (b.kind == BreakKind::kLine && t.ip == b.ip) Hit(at, static_cast<int>(i), n);
        // A source line hits once as the tank comes onto it, not at each of its
        // instructions (a counted one is three) nor at each turn it stays there.
        if (b.kind == BreakKind::kSource && OnLine(b, n, t.ip) && !OnLine(b, n, lastIp[n - 1])) {
          Hit(at, static_cast<int>(i), n);
        }
      }
      // Kept across turns and whichever breakpoints exist, so a tank waiting on a line does not
      // hit again, but one that leaves and returns does.
      lastIp[n - 1] = t.ip;
    }
    Conditions(s, at, tank);
  }

  // The state before the first turn comes through here too. A condition true there hits, while an
  // enemy already in the sensing line at turnCount 0 only fills held, so it must leave and come
  // back to hit.
  void TurnEnd(BattleState& s) {
    const DebugMoment at{s.turnCount, -1};
    Conditions(s, at, 0);
    for (size_t i = 0; i < list.size(); ++i) {
      const Breakpoint& b = list[i];
      if (b.kind != BreakKind::kSensing) continue;
      for (int n = 1; n <= 2; ++n) {
        if (!Applies(b, n)) continue;
        const bool now = EnemyInSensingLine(s, n);
        if (now && !held[i][n - 1] && s.turnCount > 0) Hit(at, static_cast<int>(i), n);
        held[i][n - 1] = now;
      }
    }
  }
};

}  // namespace

// Builds a local Breakpoint and copies it to out on success, so a refused text leaves out as it
// was. For example, "2:shot hits 3" gives hitCount 3, then tank 2, then SHOT as event 1.
bool ParseBreakpoint(std::string_view text, Breakpoint& out, std::string& error,
                     const DebugDuel* duel) {
  Breakpoint b;
  b.text = std::string(text);
  std::string body = Upper(text);
  // "hits N" at the end.
  if (const size_t at = body.find(" HITS "); at != std::string::npos) {
    if (!ParseNumber(std::string_view(body).substr(at + 6), b.hitCount) || b.hitCount < 1) {
      error = "hits wants a whole number from 1";
      return false;
    }
    body.resize(at);
  }
  body.erase(std::remove(body.begin(), body.end(), ' '), body.end());
  if (body.size() >= 2 && (body[0] == '1' || body[0] == '2') && body[1] == ':') {
    b.tank = body[0] - '0';
    body.erase(0, 2);
  }
  if (body.empty()) {
    error = "empty breakpoint";
    return false;
  }
  static constexpr std::string_view kEvents[3] = {"RADAR", "SHOT", "SEEN"};
  // The index in kEvents is the event number. These words, HANDLER, SENSE and plain numbers are
  // tried before labels, so they win over a label spelled the same.
  for (int e = 0; e < 3; ++e) {
    if (body == kEvents[e]) {
      b.kind = BreakKind::kHandler;
      b.event = e;
      out = b;
      return true;
    }
  }
  if (body == "HANDLER") {
    b.kind = BreakKind::kHandler;
    out = b;
    return true;
  }
  if (body == "SENSE") {
    b.kind = BreakKind::kSensing;
    out = b;
    return true;
  }
  if (ParseNumber(body, b.ip)) {
    if (b.ip < 1 || b.ip > kMaxCodeRecords) {
      error = "no instruction " + body;
      return false;
    }
    b.kind = BreakKind::kLine;
    out = b;
    return true;
  }
  // LINE59 is a source line, while LINEUP has no number after LINE and goes on to be tried as a
  // label.
  if (body.starts_with("LINE") && ParseNumber(std::string_view(body).substr(4), b.line)) {
    b.kind = BreakKind::kSource;
    if (b.line < 1 || b.line > kProgramLines) {
      error = "no line " + std::to_string(b.line) + " (a program has lines 1..250)";
      return false;
    }
    if (!ResolveSourceLine(b, "", duel, error)) return false;
    out = b;
    return true;
  }
  const size_t op = body.find_first_of("<>=!");
  if (op == std::string::npos) {
    // A label: the line that defines it. Labels are known by their first 9 characters.
    const bool word = std::all_of(body.begin(), body.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ';';
    });
    if (!word) {
      error = "not a breakpoint: " + std::string(text);
      return false;
    }
    b.kind = BreakKind::kSource;
    if (!ResolveSourceLine(b, body.substr(0, 9), duel, error)) return false;
    out = b;
    return true;
  }
  const std::string left = body.substr(0, op);
  // For A>=5, op is 1 and opEnd becomes 3, so the comparison is >= and the value is read from the
  // 5.
  size_t opEnd = op + 1;
  if (opEnd < body.size() && body[opEnd] == '=') ++opEnd;
  b.comparison = body.substr(op, opEnd - op);
  if (b.comparison == "!") {
    error = "unknown comparison !";
    return false;
  }
  if (left == "DEPTH") {
    b.operand = kRegisterCount;
  } else if (left == "CALLS") {
    b.operand = kRegisterCount + 1;
  } else if (left.size() == 1 && kRegisterLetters.find(left[0]) != std::string_view::npos) {
    b.operand = static_cast<int>(kRegisterLetters.find(left[0]));
  } else {
    error = "no register " + left;
    return false;
  }
  if (!ParseNumber(std::string_view(body).substr(opEnd), b.value)) {
    error = "a condition compares with a number";
    return false;
  }
  b.kind = BreakKind::kCondition;
  out = b;
  return true;
}

bool EnemyInSensingLine(BattleState& s, int tank) {
  TankState& self = tank == 1 ? s.tank1 : s.tank2;
  const TankState& enemy = tank == 1 ? s.tank2 : s.tank1;
  if (!self.alive || !enemy.alive) return false;
  // The rules' SEEK F,TANK on a scratch copy of the tank, with nobody listening in.
  auto probe = std::make_unique<TankState>(self);
  // Instruction 1 of the copy becomes the SEEK. The tank's other fields come along with the copy,
  // and what the SEEK writes to its tank stays there.
  probe->code[0] = {kOpSeek, kDirForward, kObjTank};
  probe->ip = 1;
  const BattleHooks* hooks = s.hooks;
  s.hooks = &BattleState::kNoHooks;
  ExecuteInstant(s, *probe, enemy);
  // The state belongs to the caller and goes on being played, so its own hooks must be back before
  // returning.
  s.hooks = hooks;
  return probe->zero;
}

std::vector<BreakHit> FindBreakHits(const DebugTimeline& timeline,
                                    const std::vector<Breakpoint>& list) {
  HitFinder finder(list);
  if (list.empty()) return {};
  auto state = std::make_unique<BattleState>();
  timeline.StateAfter(0, *state);
  finder.TurnEnd(*state);
  for (int turn = 0; turn < timeline.turns(); ++turn) {
    // AtPoint reads the handlers and pointTank of this record while RecordTurn runs, so each turn
    // gets a fresh one. The loop relies on the state standing at the turn's end when RecordTurn
    // returns.
    DebugTurnRecord record;
    finder.record = &record;
    finder.turn = turn;
    timeline.RecordTurn(*state, record, state.get(), &finder);
    finder.TurnEnd(*state);
  }
  // Stable, so that hits at the same moment stay in the order in which they were found.
  std::stable_sort(finder.hits.begin(), finder.hits.end(),
                   [](const BreakHit& a, const BreakHit& b) { return a.at < b.at; });
  return finder.hits;
}
