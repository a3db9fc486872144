// A recorded duel series as a small text file.
#include "app/replay_file.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// Turns a replay into lines of words and back, and checks one by running its series again. A turn
// is stored not as a state but as a hash of the arena's trace line, so a check needs the same
// rules and the same trace text. VerifyReplay records a copy with RecordReplay and compares it
// with the given one turn by turn. Writer and parser must change together: word counts, cell order
// and hash width are fixed on both sides.
constexpr std::string_view kMagic = "korvanta-replay 1";

std::string Hex(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
  }
  return s;
}

bool Unhex(std::string_view s, std::vector<uint8_t>& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    unsigned v = 0;
    const auto r = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
    // The end pointer must be checked too: for "4g" from_chars succeeds after one digit.
    if (r.ec != std::errc() || r.ptr != s.data() + i + 2) return false;
    out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// Reads the records as raw bytes, so CodeRecord must stay three bytes without padding, in the
// member order ParseProgram fills.
std::string ProgramHex(const ArenaProgram& p) {
  return Hex(reinterpret_cast<const uint8_t*>(p.code.data()), p.code.size() * 3);
}

std::string StartText(const int16_t (&s)[3]) {
  return std::to_string(s[0]) + ',' + std::to_string(s[1]) + ',' + std::to_string(s[2]);
}

// Takes only a whole decimal number from low to high, both included; otherwise `v` is unchanged.
// The limits must fit T, since the cast does not check.
template <typename T>
bool Number(std::string_view s, T& v, long long low, long long high) {
  long long n = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n < low || n > high) return false;
  v = static_cast<T>(n);
  return true;
}

// The words point into `line` and live only as long as its text. A run of spaces counts as one, so
// an empty word cannot come back.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t from = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > from) w.push_back(line.substr(from, i - from));
  }
  return w;
}

bool ParseProgram(const std::vector<std::string_view>& w, ArenaProgram& p) {
  if (w.size() != 3) return false;
  p.name = std::string(w[1]);
  std::vector<uint8_t> bytes;
  // Three bytes make a record, so 7 bytes are refused, and so are more than kMaxCodeRecords
  // records.
  if (!Unhex(w[2], bytes) || bytes.size() % 3 || bytes.size() > 3 * kMaxCodeRecords) return false;
  p.code.resize(bytes.size() / 3);
  for (size_t i = 0; i < p.code.size(); ++i) {
    p.code[i] = CodeRecord{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  }
  return true;
}

bool ParseStartWords(std::string_view s, int16_t (&start)[3]) {
  // For "0,-1,3" a is 1 and b is 4, giving 0, -1 and 3. A fourth number stays in the last piece,
  // which Number then refuses.
  size_t a = s.find(','), b = a == std::string_view::npos ? a : s.find(',', a + 1);
  if (b == std::string_view::npos) return false;
  return Number(s.substr(0, a), start[0], -1, kFieldMaxSide - 1) &&
         Number(s.substr(a + 1, b - a - 1), start[1], -1, kFieldMaxSide - 1) &&
         Number(s.substr(b + 1), start[2], -1, 3);
}

}  // namespace

// This is 64-bit FNV-1a over the bytes of the trace line, so a change in the trace's wording or
// key order alone makes older recordings differ.
uint64_t StateHash(std::string_view record) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : record) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

// Runs the series from the replay's own field, programs and options and replaces its turns and
// ends; rulesVersion is left as it is.
void RecordReplay(Replay& replay) {
  replay.turns.clear();
  replay.ends.clear();
  const TraceSink sink = [&](std::string_view line) {
    const auto j = nlohmann::json::parse(line);
    if (j.contains("end")) {
      replay.ends.push_back({j["duel"].get<int>(), j["end"].get<std::string>(), j["turns"]});
    } else {
      replay.turns.push_back({j["duel"].get<int>(), j["turn"].get<int>(), StateHash(line)});
    }
  };
  RunArenaSeries(replay.field, replay.program1, replay.program2, replay.options, &sink);
}

std::string FormatReplay(const Replay& r) {
  std::ostringstream out;
  out << kMagic << '\n';
  out << "rules " << r.rulesVersion << '\n';
  out << "program1 " << r.program1.name << ' ' << ProgramHex(r.program1) << '\n';
  out << "program2 " << r.program2.name << ' ' << ProgramHex(r.program2) << '\n';
  std::string cells;
  for (int y = 0; y < r.field.side; ++y) {
    // Row by row: with side 10 the cell at x 3, y 2 is byte 23, where ParseReplay looks for it.
    for (int x = 0; x < r.field.side; ++x) cells += Hex(&r.field.grid.cell[x][y], 1);
  }
  // An empty name would vanish between the spaces and leave three words where ParseReplay wants
  // four.
  out << "field " << (r.fieldName.empty() ? "-" : r.fieldName) << ' ' << r.field.side << ' '
      << cells << '\n';
  out << "seed " << r.options.seed << '\n';
  out << "duels " << r.options.duels << '\n';
  out << "atoms " << r.options.atoms << '\n';
  out << "max-turns " << r.options.maxTurns << '\n';
  out << "start1 " << StartText(r.options.start1) << '\n';
  out << "start2 " << StartText(r.options.start2) << '\n';
  size_t e = 0;
  for (const ReplayTurn& t : r.turns) {
    // Puts the end of a duel before the first turn of a later one. The loop after the turns writes
    // the ends still left, such as the last duel's.
    while (e < r.ends.size() && r.ends[e].duel < t.duel) {
      out << "end " << r.ends[e].duel << ' ' << r.ends[e].end << ' ' << r.ends[e].turns << '\n';
      ++e;
    }
    // Sixteen digits and the closing zero; leading zeros are kept because ParseReplay wants
    // exactly 16.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(t.hash));
    out << "turn " << t.duel << ' ' << t.turn << ' ' << hash << '\n';
  }
  for (; e < r.ends.size(); ++e) {
    out << "end " << r.ends[e].duel << ' ' << r.ends[e].end << ' ' << r.ends[e].turns << '\n';
  }
  return out.str();
}

// Stops at the first bad line. A repeated header line overrides the earlier one, and a missing
// seed, duels, atoms, max-turns or start line leaves Replay's default.
std::optional<Replay> ParseReplay(std::string_view text, std::string& error) {
  Replay r;
  int lineNumber = 0;
  size_t from = 0;
  unsigned seen = 0;  // which header lines came
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNumber == 1) {
      if (line != kMagic) return fail("not a korvanta replay");
      continue;
    }
    const auto w = Words(line);
    if (w.empty()) continue;
    const std::string_view key = w[0];
    // Stays false for an unknown key or a wrong number of words, so such a line is refused.
    bool ok = false;
    if (key == "rules" && w.size() == 2) {
      ok = Number(w[1], r.rulesVersion, 0, 1 << 30);
      // rules, program1, program2 and field set the bits 1, 2, 4 and 8, which together make the 15
      // tested at the end.
      seen |= 1;
    } else if (key == "program1") {
      ok = ParseProgram(w, r.program1);
      seen |= 2;
    } else if (key == "program2") {
      ok = ParseProgram(w, r.program2);
      seen |= 4;
    } else if (key == "field" && w.size() == 4) {
      std::vector<uint8_t> cells;
      // The side is checked first, as the cell count and the loops rely on it.
      ok = Number(w[2], r.field.side, 1, kFieldMaxSide) && Unhex(w[3], cells) &&
           cells.size() == size_t(r.field.side) * r.field.side;
      if (ok) {
        r.fieldName = w[1] == "-" ? "" : std::string(w[1]);
        for (int y = 0; y < r.field.side; ++y) {
          for (int x = 0; x < r.field.side; ++x) r.field.grid.cell[x][y] = cells[y * r.field.side + x];
        }
      }
      seen |= 8;
    } else if (key == "seed" && w.size() == 2) {
      ok = Number(w[1], r.options.seed, 0, 0xFFFFFFFFll);
    } else if (key == "duels" && w.size() == 2) {
      ok = Number(w[1], r.options.duels, 1, 255);
    } else if (key == "atoms" && w.size() == 2) {
      ok = Number(w[1], r.options.atoms, 0, 254);
    } else if (key == "max-turns" && w.size() == 2) {
      ok = Number(w[1], r.options.maxTurns, 1, 100000000);
    } else if (key == "start1" && w.size() == 2) {
      ok = ParseStartWords(w[1], r.options.start1);
    } else if (key == "start2" && w.size() == 2) {
      ok = ParseStartWords(w[1], r.options.start2);
    } else if (key == "turn" && w.size() == 4) {
      ReplayTurn t;
      ok = Number(w[1], t.duel, 1, 255) && Number(w[2], t.turn, 0, 1 << 30) && w[3].size() == 16;
      if (ok) {
        const auto res = std::from_chars(w[3].data(), w[3].data() + 16, t.hash, 16);
        ok = res.ec == std::errc() && res.ptr == w[3].data() + 16;
      }
      r.turns.push_back(t);
    } else if (key == "end" && w.size() == 4) {
      ReplayEnd e;
      e.end = std::string(w[2]);
      ok = Number(w[1], e.duel, 1, 255) && Number(w[3], e.turns, 0, 1 << 30);
      r.ends.push_back(e);
    }
    if (!ok) return fail("cannot read '" + std::string(line.substr(0, 40)) + "'");
  }
  if (lineNumber == 0) return fail("empty file");
  if (seen != 15) {
    error = "the replay lacks its rules, programs or field";
    return std::nullopt;
  }
  return r;
}

std::string VerifyReplay(const Replay& recorded) {
  // Compared before the run, as other rules may give other states for an intact recording.
  if (recorded.rulesVersion != kRulesVersion) {
    return "recorded with rules version " + std::to_string(recorded.rulesVersion) +
           ", these are version " + std::to_string(kRulesVersion);
  }
  Replay now = recorded;
  RecordReplay(now);
  const size_t common = std::min(now.turns.size(), recorded.turns.size());
  for (size_t i = 0; i < common; ++i) {
    const ReplayTurn &a = recorded.turns[i], &b = now.turns[i];
    // With the recording at duel 1 turn 50 and the run already in duel 2, the run ended duel 1
    // sooner; the reverse means that it went on longer.
    if (a.duel != b.duel) {
      // One of them ended a duel where the other went on.
      return b.duel > a.duel
                 ? "duel " + std::to_string(a.duel) + " turn " + std::to_string(a.turn) +
                       ": the run ended the duel before this recorded turn"
                 : "duel " + std::to_string(b.duel) + " turn " + std::to_string(b.turn) +
                       ": the run goes on past the recorded end of the duel";
    }
    if (a.turn != b.turn || a.hash != b.hash) {
      return "duel " + std::to_string(b.duel) + " turn " + std::to_string(b.turn) +
             ": the state differs from the recording";
    }
  }
  if (now.turns.size() != recorded.turns.size()) {
    const ReplayTurn& at = common < now.turns.size() ? now.turns[common] : recorded.turns[common];
    return "duel " + std::to_string(at.duel) + " turn " + std::to_string(at.turn) + ": " +
           (common < now.turns.size() ? "the run goes on past the recording"
                                      : "the recording goes on past the run");
  }
  // Ends are compared last, once the turns agree. The size tests stand first so that neither list
  // is read past its end.
  for (size_t i = 0; i < std::max(now.ends.size(), recorded.ends.size()); ++i) {
    if (i >= now.ends.size() || i >= recorded.ends.size() || now.ends[i].end != recorded.ends[i].end ||
        now.ends[i].turns != recorded.ends[i].turns || now.ends[i].duel != recorded.ends[i].duel) {
      return "duel " + std::to_string(i + 1) + ": the recorded end differs";
    }
  }
  return {};
}
