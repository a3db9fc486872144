// `korvanta duel --profile`.
#include "app/profile.h"

#include <filesystem>
#include <algorithm>
#include <iomanip>
#include <optional>

#include "app/user_files.h"
#include "lang/program_check.h"
#include "lang/source_file.h"

namespace fs = std::filesystem;

namespace {

// RunProfiledSeries sizes both vectors to the program's code before the battle starts; a record's
// slot is its 1-based `ip` less one. The counts add up over all duels of the series.
struct TankCounts {
  std::vector<long long> runs;   // by record
  std::vector<long long> turns;  // turns spent on the action of each record
  long long handlers[3] = {};    // radar, shot, see
  bool wasInHandler = false;
};

// The hooks reach this through the battle's untyped context pointer; tank[0] belongs to tank
// number 1.
struct Counters {
  TankCounts tank[2];
};

// Counts a handler only on the step from outside to inside, when `ip` is compared with the three
// vectors; further calls inside it add nothing. With inHandler going false, true, true, false,
// true and `ip` at shotVector on each entry, handlers[1] ends at 2. When vectors are equal the
// first match counts, in the order radar, shot, see. Both hooks must call this before anything
// else can skip them, or wasInHandler goes stale.
void Enter(TankCounts& c, const TankState& t) {
  if (t.inHandler && !c.wasInHandler) {
    if (t.ip == t.radarVector) {
      ++c.handlers[0];
    } else if (t.ip == t.shotVector) {
      ++c.handlers[1];
    } else if (t.ip == t.seeVector) {
      ++c.handlers[2];
    }
  }
  c.wasInHandler = t.inHandler;
}

// The cast holds only while hookContext is the Counters that RunProfiledSeries gave to the
// observer. `number` must be 1 or 2, as it is not checked here.
TankCounts& CountsOf(BattleState& s, int number) {
  return static_cast<Counters*>(s.hookContext)->tank[number - 1];
}

// The lambdas capture nothing, so one constant table serves every series and all counts live
// behind the context. A record reported through instantRun gains a run but no turn; one reported
// through showTrace gains both.
const BattleHooks kProfileHooks = [] {
  BattleHooks h;
  h.instantRun = [](BattleState& s, const TankState& t, int number) {
    TankCounts& c = CountsOf(s, number);
    Enter(c, t);
    // An `ip` of 0 or past the last record has no slot and is left uncounted; without the lower
    // bound, 0 - 1 would wrap to a huge index.
    if (t.ip >= 1 && t.ip <= c.runs.size()) ++c.runs[t.ip - 1];
  };
  h.showTrace = [](BattleState& s, const TankState& t, int number) {
    TankCounts& c = CountsOf(s, number);
    Enter(c, t);
    if (t.ip >= 1 && t.ip <= c.runs.size()) {
      ++c.runs[t.ip - 1];
      ++c.turns[t.ip - 1];
    }
  };
  return h;
}();

// The source line of every record when NAME.prg beside the program compiles to exactly its
// code; nothing otherwise.
std::optional<std::pair<ProgramText, std::vector<int>>> SourceOf(const std::string& given,
                                                                const ArenaProgram& p) {
  // The name may carry a folder or another extension: "x/TANK.abc" becomes "x/TANK.prg". A bare
  // "TANK" becomes "./TANK.prg", so that the search below has a folder to look in.
  fs::path source = fs::path(given).replace_extension(".prg");
  if (source.parent_path().empty()) source = fs::path(".") / source;
  const auto found = FindUserFile(source.parent_path(), source.filename().string());
  if (!found) return std::nullopt;
  const auto bytes = ReadHostPrefix(*found, 1u << 20);
  if (!bytes) return std::nullopt;
  ProgramText text;
  DecodeSourceFile(*bytes, text);
  const ProgramCheck check = CheckProgram(text, false);
  // The whole code must match, not just its length: a source edited since it was compiled would
  // put the counts on the wrong lines. The match also makes recordLine run parallel to p.code,
  // which ProfileOf relies on.
  if (check.errors || check.records != p.code) return std::nullopt;
  return std::make_pair(text, check.recordLine);
}

// One row of a tank's profile: a source line (or a record, without a source).
struct ProfileRow {
  int number = 0;
  long long runs = 0, turns = 0;
  std::string text;
};

// `rows` serves the table and the JSON lines, recordLine the JSON records. `counts` is borrowed,
// so the profile must not outlive the counters it was made from.
struct TankProfile {
  std::string name;
  bool bySource = false;
  std::vector<ProfileRow> rows;
  std::vector<int> recordLine;  // the source line of every record (with a source)
  const TankCounts* counts = nullptr;
};

// Groups the counts by source line when SourceOf finds a matching source, else gives one row a
// record. `c` must have been sized for `p`, as its vectors are indexed by p.code's positions.
TankProfile ProfileOf(const std::string& given, const ArenaProgram& p, const TankCounts& c) {
  TankProfile t;
  t.name = p.name;
  t.counts = &c;
  const auto source = SourceOf(given, p);
  t.bySource = source.has_value();
  if (source) {
    const auto& [text, lines] = *source;
    t.recordLine = lines;
    std::vector<long long> runs(kProgramLines + 1, 0), turns(kProgramLines + 1, 0);
    std::vector<bool> hasRecord(kProgramLines + 1, false);
    for (size_t i = 0; i < p.code.size(); ++i) {
      runs[lines[i]] += c.runs[i];
      turns[lines[i]] += c.turns[i];
      hasRecord[lines[i]] = true;
    }
    for (int line = 1; line <= kProgramLines; ++line) {
      // A line with a record is listed even with zero runs, which shows code that was never
      // reached; lines without a record are left out.
      if (hasRecord[line]) {
        t.rows.push_back({line, runs[line], turns[line], ProgramLineText(text, line - 1)});
      }
    }
  } else {
    for (size_t i = 0; i < p.code.size(); ++i) {
      const uint8_t op = p.code[i].opcode;
      // An opcode outside the table shows as "?" instead of indexing past its end.
      const std::string_view mnemonic =
          op >= 1 && op <= kInstructionCount ? InstructionTable[op].mnemonic : "?";
      t.rows.push_back({static_cast<int>(i) + 1, c.runs[i], c.turns[i], std::string(mnemonic)});
    }
  }
  return t;
}

// Counts are never negative here, so no sign adds to the length; 0 gives 1.
int Digits(long long v) { return static_cast<int>(std::to_string(v).size()); }

void PrintProfile(std::ostream& out, int number, const TankProfile& t) {
  out << "profile of tank " << number << ", " << t.name << ":\n";
  // The columns widen with the counts, so that two spaces always part them.
  int runsWidth = 10, turnsWidth = 7;
  // The first pass over the rows finds the widths before anything is printed: 123456789 runs has 9
  // digits and widens that column from 10 to 11.
  for (const ProfileRow& r : t.rows) {
    runsWidth = std::max(runsWidth, Digits(r.runs) + 2);
    turnsWidth = std::max(turnsWidth, Digits(r.turns) + 2);
  }
  out << (t.bySource ? "  line" : "  rec.") << std::setw(runsWidth) << "runs"
      << std::setw(turnsWidth) << "turns" << "  source\n";
  for (const ProfileRow& r : t.rows) {
    out << std::setw(6) << r.number << std::setw(runsWidth) << r.runs << std::setw(turnsWidth)
        << r.turns << "  " << r.text << '\n';
  }
  if (!t.bySource) {
    out << "  (no source that compiles to this program was found beside it: records shown)\n";
  }
  const long long* h = t.counts->handlers;
  out << "  handlers fired: radar " << h[0] << ", shot " << h[1] << ", see " << h[2] << '\n';
}

// "lines" stays an empty array without a source, while "records" is filled either way, so a reader
// finds the same keys in both cases.
nlohmann::ordered_json ProfileJson(int number, const TankProfile& t) {
  nlohmann::ordered_json j = {{"tank", number}, {"name", t.name}, {"bySource", t.bySource}};
  j["lines"] = nlohmann::ordered_json::array();
  if (t.bySource) {
    for (const ProfileRow& r : t.rows) {
      j["lines"].push_back(
          {{"line", r.number}, {"runs", r.runs}, {"turns", r.turns}, {"text", r.text}});
    }
  }
  // Per record too, for a heat map of the compiled program.
  j["records"] = nlohmann::ordered_json::array();
  const TankCounts& c = *t.counts;
  for (size_t i = 0; i < c.runs.size(); ++i) {
    nlohmann::ordered_json rec = {{"record", i + 1}, {"runs", c.runs[i]}, {"turns", c.turns[i]}};
    // Both arms are wrapped because the two sides of ?: need a common type; without a source the
    // line is null.
    rec["line"] =
        t.bySource ? nlohmann::ordered_json(t.recordLine[i]) : nlohmann::ordered_json(nullptr);
    j["records"].push_back(rec);
  }
  j["handlers"] = {{"radar", c.handlers[0]}, {"shot", c.handlers[1]}, {"see", c.handlers[2]}};
  return j;
}

}  // namespace

ArenaSeries RunProfiledSeries(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                              const ArenaOptions& options, const std::string& given1,
                              const std::string& given2, std::ostream& out,
                              nlohmann::ordered_json* json) {
  Counters counters;
  // Must come before the series: the hooks skip any record beyond the vectors' size, so unsized
  // counters would stay empty.
  for (int i = 0; i < 2; ++i) {
    const size_t n = (i == 0 ? a : b).code.size();
    counters.tank[i].runs.assign(n, 0);
    counters.tank[i].turns.assign(n, 0);
  }
  const ArenaObserver observer{&kProfileHooks, &counters};
  ArenaSeries series = RunArenaSeries(field, a, b, options, nullptr, &observer);
  // Built only after the series has run, as the rows copy the final counts.
  const TankProfile profiles[2] = {ProfileOf(given1, a, counters.tank[0]),
                                   ProfileOf(given2, b, counters.tank[1])};
  for (int i = 0; i < 2; ++i) {
    if (json) {
      json->push_back(ProfileJson(i + 1, profiles[i]));
    } else {
      PrintProfile(out, i + 1, profiles[i]);
    }
  }
  return series;
}
