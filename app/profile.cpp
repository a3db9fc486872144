// `korvanta duel --profile`.
#include "app/profile.h"

#include <filesystem>
#include <iomanip>
#include <optional>

#include "app/user_files.h"
#include "lang/program_check.h"
#include "lang/source_file.h"

namespace fs = std::filesystem;

namespace {

// Counts, while a duel series runs, how often the two programs reach their records, and prints the
// totals as a table for each tank. The arena calls the hooks with a tank's state and number; they
// find the counters through hookContext, so the counters must live until the series is over.
// Counting is by record throughout. The counts are summed by source line only when printing, and
// only if a source is found that compiles to the very same code.
struct TankCounts {
  std::vector<long long> runs;   // by record
  std::vector<long long> turns;  // turns spent on the action of each record
  long long handlers[3] = {};    // radar, shot, see
  bool wasInHandler = false;
};

struct Counters {
  TankCounts tank[2];
};

// Counts an entry only on the step from outside to inside a handler, so the handler's later
// instructions add nothing. Both hooks call it before they count, which keeps the flag current.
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

TankCounts& CountsOf(BattleState& s, int number) {
  return static_cast<Counters*>(s.hookContext)->tank[number - 1];
}

const BattleHooks kProfileHooks = [] {
  BattleHooks h;
  h.instantRun = [](BattleState& s, const TankState& t, int number) {
    TankCounts& c = CountsOf(s, number);
    Enter(c, t);
    // ip counts from 1: ip 1 is runs[0], and an ip of 0 or past the code is not counted.
    if (t.ip >= 1 && t.ip <= c.runs.size()) ++c.runs[t.ip - 1];
  };
  // This hook adds to both counts, the instant one above to runs alone.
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
  fs::path source = fs::path(given).replace_extension(".prg");
  if (source.parent_path().empty()) source = fs::path(".") / source;
  const auto found = FindUserFile(source.parent_path(), source.filename().string());
  if (!found) return std::nullopt;
  const auto bytes = ReadHostPrefix(*found, 1u << 20);
  if (!bytes) return std::nullopt;
  ProgramText text;
  DecodeSourceFile(*bytes, text);
  const ProgramCheck check = CheckProgram(text, false);
  // Equal code is required because an edited source would put the counts on the wrong lines.
  if (check.errors || check.records != p.code) return std::nullopt;
  return std::make_pair(text, check.recordLine);
}

void PrintProfile(std::ostream& out, int number, const std::string& given, const ArenaProgram& p,
                  const TankCounts& c) {
  out << "profile of tank " << number << ", " << p.name << ":\n";
  const auto source = SourceOf(given, p);
  out << (source ? "  line" : "  rec.") << "      runs  turns  source\n";
  if (source) {
    const auto& [text, lines] = *source;
    // One slot more than there are lines, so that line numbers from 1 index directly; records that
    // share a line are summed.
    std::vector<long long> runs(kProgramLines + 1, 0), turns(kProgramLines + 1, 0);
    for (size_t i = 0; i < p.code.size(); ++i) {
      runs[lines[i]] += c.runs[i];
      turns[lines[i]] += c.turns[i];
    }
    for (int line = 1; line <= kProgramLines; ++line) {
      const std::string t = ProgramLineText(text, line - 1);
      bool hasRecord = false;
      for (int l : lines) hasRecord |= l == line;
      // A line whose records never ran is still shown, with zeros; one without a record is left
      // out.
      if (!hasRecord) continue;
      out << std::setw(6) << line << std::setw(10) << runs[line] << std::setw(7) << turns[line]
          << "  " << t << '\n';
    }
  } else {
    for (size_t i = 0; i < p.code.size(); ++i) {
      const uint8_t op = p.code[i].opcode;
      out << std::setw(6) << i + 1 << std::setw(10) << c.runs[i] << std::setw(7) << c.turns[i]
          << "  " << (op >= 1 && op <= kInstructionCount ? InstructionTable[op].mnemonic : "?")
          << '\n';
    }
    out << "  (no source that compiles to this program was found beside it: records shown)\n";
  }
  out << "  handlers fired: radar " << c.handlers[0] << ", shot " << c.handlers[1] << ", see "
      << c.handlers[2] << '\n';
}

}  // namespace

ArenaSeries RunProfiledSeries(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                              const ArenaOptions& options, const std::string& given1,
                              const std::string& given2, std::ostream& out) {
  Counters counters;
  for (int i = 0; i < 2; ++i) {
    const size_t n = (i == 0 ? a : b).code.size();
    // Sized before the run, since the hooks drop an ip beyond runs.size(). turns must have the
    // same size, because that one check guards both.
    counters.tank[i].runs.assign(n, 0);
    counters.tank[i].turns.assign(n, 0);
  }
  const ArenaObserver observer{&kProfileHooks, &counters};
  ArenaSeries series = RunArenaSeries(field, a, b, options, nullptr, &observer);
  PrintProfile(out, 1, given1, a, counters.tank[0]);
  PrintProfile(out, 2, given2, b, counters.tank[1]);
  return series;
}
