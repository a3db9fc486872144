// A recorded duel series as a small text file.
#include "rules/replay_file.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <sstream>

#include "lang/operand_names.h"
#include "rules/results.h"
#include "rules/setup.h"
#include "rules/turn.h"

namespace {

// Records a series of duels by running it, writes the record as lines of text, reads it back, and
// checks it by playing the same inputs again. RecordReplay drives the battle and lets a
// ReplayRecorder keep a hash per turn, some whole states and the end of each duel. FormatReplay
// and ParseReplay carry these to and from text; the parser checks form and completeness but does
// not compare hashes. VerifyReplay does that: it compares the inputs' hash first, then records a
// copy afresh and reports the first difference. The same state text feeds the hashes and the
// explanations, so its layout is part of the record.
constexpr std::string_view kMagic = "korvanta-replay ";
constexpr std::string_view kClosing = "end-of-replay";

// Two lowercase digits per byte, high half first: 0xA3 gives "a3". State hashes are taken over
// text that holds these digits, so their case and width must stay as they are.
std::string Hex(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
  }
  return s;
}

// Reads pairs of digits in either case. On failure out may already hold the bytes before the bad
// pair, so callers use it only after true.
bool Unhex(std::string_view s, std::vector<uint8_t>& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    unsigned v = 0;
    const auto r = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
    // The end pointer is checked too because from_chars accepts a prefix: for "1g" it reads 1
    // without an error and stops at the 'g'.
    if (r.ec != std::errc() || r.ptr != s.data() + i + 2) return false;
    out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// "-" for an empty program (a tank whose code file was missing).
std::string ProgramHex(const ArenaProgram& p) {
  if (p.code.empty()) return "-";
  // Writes the records as raw bytes, which relies on CodeRecord being exactly three bytes without
  // padding, in the order ParseProgram fills them. Two records become 12 digits.
  return Hex(reinterpret_cast<const uint8_t*>(p.code.data()), p.code.size() * 3);
}

std::string StartText(const int16_t (&s)[3]) {
  return std::to_string(s[0]) + ',' + std::to_string(s[1]) + ',' + std::to_string(s[2]);
}

// The whole of s must be a decimal number within low..high, both included. Trailing characters, an
// empty string and a value too large for long long all fail, and v then keeps its old value. The
// caller's range must fit T, since the cast does not check it.
template <typename T>
bool Number(std::string_view s, T& v, long long low, long long high) {
  long long n = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n < low || n > high) return false;
  v = static_cast<T>(n);
  return true;
}

// Splits at spaces only; runs of spaces yield no empty words. The words are views into line, so
// they live no longer than it does, and ParseReplay uses their addresses to find a word's place in
// the line.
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

// Expects the key, a one-word name and the code in hex; "-" stands for an empty name or empty
// code. The byte count must be a multiple of 3 and at most kMaxCodeRecords records.
bool ParseProgram(const std::vector<std::string_view>& w, ArenaProgram& p) {
  if (w.size() != 3) return false;
  p.name = w[1] == "-" ? "" : std::string(w[1]);
  std::vector<uint8_t> bytes;
  if (w[2] != "-" && !Unhex(w[2], bytes)) return false;
  if (bytes.size() % 3 || bytes.size() > 3 * kMaxCodeRecords) return false;
  p.code.resize(bytes.size() / 3);
  for (size_t i = 0; i < p.code.size(); ++i) {
    p.code[i] = CodeRecord{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  }
  return true;
}

bool ParseStartWords(std::string_view s, int16_t (&start)[3]) {
  // If the first comma is missing, b takes over npos, so one test covers both commas. A third
  // comma ends up in the last part, where Number refuses it.
  size_t a = s.find(','), b = a == std::string_view::npos ? a : s.find(',', a + 1);
  if (b == std::string_view::npos) return false;
  return Number(s.substr(0, a), start[0], -1, kFieldMaxSide - 1) &&
         Number(s.substr(a + 1, b - a - 1), start[1], -1, kFieldMaxSide - 1) &&
         Number(s.substr(b + 1), start[2], -1, 3);
}


// Zero-padded to 16 digits because ParseHash accepts no other length; the buffer has one more
// place for the closing zero.
std::string Hash16(uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool ParseHash(std::string_view w, uint64_t& h) {
  if (w.size() != 16) return false;
  const auto r = std::from_chars(w.data(), w.data() + 16, h, 16);
  return r.ec == std::errc() && r.ptr == w.data() + 16;
}

// The lines that decide the battle, as the file holds them; their hash guards them.
std::string InputLines(const Replay& r) {
  std::ostringstream out;
  out << "rules " << r.rulesVersion << '\n';
  for (const ArenaProgram* p : {&r.program1, &r.program2}) {
    out << (p == &r.program1 ? "program1 " : "program2 ") << (p->name.empty() ? "-" : p->name)
        << ' ' << ProgramHex(*p) << '\n';
  }
  std::string cells;
  // Row by row with x running fastest, so cell (x, y) is byte y * side + x, the index ParseReplay
  // uses. With side 3, cell (2, 1) is byte 5.
  for (int y = 0; y < r.field.side; ++y) {
    for (int x = 0; x < r.field.side; ++x) cells += Hex(&r.field.grid.cell[x][y], 1);
  }
  out << "field " << (r.fieldName.empty() ? "-" : r.fieldName) << ' ' << r.field.side << ' '
      << cells << '\n';
  out << "seed " << r.options.seed << '\n';
  out << "duels " << r.options.duels << '\n';
  out << "atoms " << r.options.atoms << '\n';
  out << "max-turns " << r.options.maxTurns << '\n';
  out << "start1 " << StartText(r.options.start1) << '\n';
  out << "start2 " << StartText(r.options.start2) << '\n';
  return out.str();
}

// Appends " t1.name=value" words, each with a leading space. Names, order and number format all
// enter the turn hashes: a change here makes earlier records differ from a new run.
void AppendTank(std::string& out, const TankState& t, int number) {
  const std::string p = " t" + std::to_string(number) + ".";
  auto put = [&](const char* name, int value) {
    out += p;
    out += name;
    out += '=';
    out += std::to_string(value);
  };
  put("x", t.x);
  put("y", t.y);
  put("hull", t.hullDir);
  put("turret", t.turretDir);
  put("atoms", t.atoms);
  put("alive", t.alive);
  put("camouflaged", t.camouflaged);
  put("inHandler", t.inHandler);
  put("ip", t.ip);
  for (int r = 0; r < kRegisterCount; ++r) {
    const char name[2] = {kRegisterLetters[r], 0};
    put(name, t.*kRegisterFields[r]);
  }
  put("carry", t.carry);
  put("zero", t.zero);
  put("shotVector", t.shotVector);
  put("radarVector", t.radarVector);
  put("seeVector", t.seeVector);
  put("shotPending", t.shotPending);
  put("radarPending", t.radarPending);
  put("seePending", t.seePending);
  auto list = [&](const char* name, auto const& stack, int top) {
    out += p;
    out += name;
    out += '=';
    // Slots are written in index order, not in order of pushing, and a top beyond kStackSize
    // writes each slot once. An empty stack leaves "calls=" with nothing after it, which
    // DescribeStateDifference shows as "none".
    for (int i = 0; i < std::min<int>(top, kStackSize); ++i) {
      if (i) out += ',';
      out += std::to_string(stack[i]);
    }
  };
  list("calls", t.callStack, t.callTop);
  list("data", t.dataStack, t.dataTop);
}

// "t1.A" -> "tank 1 register A", "s3" -> "shell 3", "c4,5" -> "cell 4,5".
std::string PlainName(std::string_view key) {
  if (key.size() > 3 && key[0] == 't' && key[2] == '.') {
    const std::string_view field = key.substr(3);
    std::string tank = "tank " + std::string(1, key[1]) + " ";
    if (field.size() == 1) return tank + "register " + std::string(field);
    if (field == "calls") return tank + "call stack";
    if (field == "data") return tank + "data stack";
    return tank + std::string(field);
  }
  if (!key.empty() && key[0] == 's') return "shell " + std::string(key.substr(1));
  if (!key.empty() && key[0] == 'c') return "cell " + std::string(key.substr(1));
  return std::string(key);
}

// Turns a state text into a sorted map from key to value. Words without '=' are dropped, and the
// last of a repeated key wins.
std::map<std::string, std::string, std::less<>> StateWords(std::string_view text) {
  std::map<std::string, std::string, std::less<>> words;
  for (std::string_view w : Words(text)) {
    const size_t eq = w.find('=');
    if (eq != std::string_view::npos) words[std::string(w.substr(0, eq))] = w.substr(eq + 1);
  }
  return words;
}

// The duel after the last one ended: the one whose turns are being kept.
int DuelBeingRecorded(const Replay& r) { return r.ends.empty() ? 1 : r.ends.back().duel + 1; }

}  // namespace

// 64-bit FNV-1a. The cast to uint8_t matters: where char is signed, a byte above 127 would
// otherwise be sign-extended and change the upper bits of the hash. The hashes are stored in
// files, so the function must give the same result everywhere.
uint64_t StateHash(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : text) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

// The state as one line: both tanks, the active shells by slot number from 1, then only the cells
// that differ from start. A cell (4, 5) now holding 0x1f adds "c4,5=1f". The caller must pass the
// field the duel began on, or unchanged cells would be listed as well.
std::string ReplayStateText(const BattleState& s, const ArenaField& start) {
  std::string out;
  AppendTank(out, s.tank1, 1);
  AppendTank(out, s.tank2, 2);
  for (int i = 0; i < kShellSlots; ++i) {
    const ShellSlot& sl = s.shells[i];
    if (!sl.active) continue;
    out += " s" + std::to_string(i + 1) + "=";
    for (int v : {int(sl.curX), int(sl.curY), int(sl.farX), int(sl.farY), int(sl.dir),
                  int(sl.kind), int(sl.turnNo), int(sl.lastTurn), int(sl.endFrame), int(sl.hit)}) {
      out += std::to_string(v);
      out += ',';
    }
    // Removes the comma after the tenth value.
    out.pop_back();
  }
  for (int y = 0; y < s.side; ++y) {
    for (int x = 0; x < s.side; ++x) {
      if (s.grid.cell[x][y] == start.grid.cell[x][y]) continue;
      out += " c" + std::to_string(x) + "," + std::to_string(y) + "=" + Hex(&s.grid.cell[x][y], 1);
    }
  }
  // Drops the leading space that the first word brought along.
  return out.empty() ? out : out.substr(1);
}

// Empty when both texts hold the same values. Keys come in map order, so differing cells precede
// shells and shells precede tanks; keys found only in now follow at the end.
std::string DescribeStateDifference(std::string_view recorded, std::string_view now) {
  const auto was = StateWords(recorded), is = StateWords(now);
  std::vector<std::string> parts;
  auto differ = [&](const std::string& key, const std::string& a, const std::string& b) {
    parts.push_back(PlainName(key) + " is " + (b.empty() ? "none" : b) + ", recorded " +
                    (a.empty() ? "none" : a));
  };
  for (const auto& [key, value] : was) {
    const auto other = is.find(key);
    const std::string mine = other == is.end() ? "" : other->second;
    if (mine != value) differ(key, value, mine);
  }
  for (const auto& [key, value] : is) {
    if (!was.count(key)) differ(key, "", value);
  }
  if (parts.empty()) return {};
  std::string text;
  // Nine differences give six in full and "; and 3 more".
  const size_t shown = std::min<size_t>(parts.size(), 6);
  for (size_t i = 0; i < shown; ++i) text += (i ? "; " : "") + parts[i];
  if (parts.size() > shown) text += "; and " + std::to_string(parts.size() - shown) + " more";
  return text;
}

// Hashes the lines as InputLines writes them anew, not the bytes of a file that was read. Line
// order, extra spaces or hex case in the file therefore make no difference, while a changed value
// does.
uint64_t ReplayInputsHash(const Replay& replay) { return StateHash(InputLines(replay)); }

// Plays the whole series from the inputs in replay and replaces its format, turns, states, ends
// and inputs' hash. Programs, field, options and keysRead stay as they were.
void RecordReplay(Replay& replay) {
  auto state = std::make_unique<BattleState>();
  BattleState& s = *state;
  BeginArenaSeries(s, replay.options);
  ReplayRecorder recorder;
  // The recorder compares cells with its own copy of the field, so it needs the field before its
  // first Turn.
  recorder.replay.field = replay.field;
  // The arena's own loop; each turn is kept as it ends.
  static const BattleHooks kKeepTurns = [] {
    BattleHooks h;
    // The lambda captures nothing because kKeepTurns is static and shared by all calls; the
    // recorder of this call is reached through hookContext instead.
    h.turnEnded = [](BattleState& b) { static_cast<ReplayRecorder*>(b.hookContext)->Turn(b); };
    return h;
  }();
  s.hooks = &kKeepTurns;
  s.hookContext = &recorder;
  while (s.duelsLeft > 0) {
    StartArenaDuel(s, replay.field, replay.program1, replay.program2);
    // Keeps the starting position as an entry of its own, before any turn is run.
    recorder.Turn(s);
    const int turns = RunDuelTurns(s, replay.options.maxTurns);
    FinishExplosions(s);
    --s.duelsLeft;
    CountDuel(s);
    // Must come after the duel's last Turn and before the next duel starts, since adding the end
    // is what moves the recorder on to the next duel number.
    recorder.End(DuelOutcome(s), turns);
  }
  replay.format = kReplayFormat;
  replay.turns = std::move(recorder.replay.turns);
  replay.states = std::move(recorder.replay.states);
  replay.ends = std::move(recorder.replay.ends);
  replay.inputsHash = ReplayInputsHash(replay);
}

// Starts a one-duel record from a battle already set up: programs, field, positions and headings
// are read from s, and the atoms from tank 1. Call it before the first turn is run, as what s
// holds now becomes the start.
void ReplayRecorder::Begin(const BattleState& s) {
  replay = Replay{};
  replay.program1.name = "A";
  replay.program2.name = "B";
  replay.program1.code.assign(s.tank1.code, s.tank1.code + s.tank1.codeCount);
  replay.program2.code.assign(s.tank2.code, s.tank2.code + s.tank2.codeCount);
  replay.field.side = s.side;
  replay.field.grid = s.grid;
  replay.options.duels = 1;
  replay.options.atoms = s.tank1.atoms;
  const TankState* tanks[2] = {&s.tank1, &s.tank2};
  int16_t* starts[2] = {replay.options.start1, replay.options.start2};
  for (int i = 0; i < 2; ++i) {
    starts[i][0] = tanks[i]->x;
    starts[i][1] = tanks[i]->y;
    starts[i][2] = tanks[i]->hullDir;
  }
  // Comes last because Turn compares s with the field copied above; this first state thus lists no
  // changed cells.
  Turn(s);
}

// Every turn keeps its hash, but the whole text is stored only at multiples of kReplayStateEvery.
// lastText holds the latest one so that End can still store it.
void ReplayRecorder::Turn(const BattleState& s) {
  const int duel = DuelBeingRecorded(replay);
  lastText = ReplayStateText(s, replay.field);
  replay.turns.push_back({duel, s.turnCount, StateHash(lastText)});
  if (s.turnCount % kReplayStateEvery == 0) replay.states.push_back({duel, s.turnCount, lastText});
}

void ReplayRecorder::End(DuelEnd end, int turns) {
  // The last turn is always kept whole (the explosions that play out after it change no
  // cell a turn would see, so the state of its turn is kept, not the state after them).
  const int duel = DuelBeingRecorded(replay);
  // Skipped when Turn has already stored this very turn, so that no state appears twice.
  if (!replay.turns.empty() &&
      (replay.states.empty() || replay.states.back().duel != duel ||
       replay.states.back().turn != replay.turns.back().turn)) {
    replay.states.push_back({duel, replay.turns.back().turn, lastText});
  }
  replay.ends.push_back({duel, std::string(DuelEndName(end)), turns});
}

// Merges three lists by duel and turn: each state follows its turn, and a duel's end comes before
// the first turn of a later duel. The lists must be in playing order, because e and st only move
// forward; a state without a matching turn would hold back those after it.
std::string FormatReplay(const Replay& r) {
  std::ostringstream out;
  out << kMagic << r.format << '\n';
  out << InputLines(r);
  // Computed from the content being written; r.inputsHash is not used.
  if (r.format >= 2) out << "inputs " << Hash16(ReplayInputsHash(r)) << '\n';
  if (r.format >= 2 && r.keysRead > 0) out << "keys-read " << r.keysRead << '\n';
  size_t e = 0, st = 0;
  auto endsBefore = [&](int duel) {
    while (e < r.ends.size() && r.ends[e].duel < duel) {
      out << "end " << r.ends[e].duel << ' ' << r.ends[e].end << ' ' << r.ends[e].turns << '\n';
      ++e;
    }
  };
  for (const ReplayTurn& t : r.turns) {
    endsBefore(t.duel);
    out << "turn " << t.duel << ' ' << t.turn << ' ' << Hash16(t.hash) << '\n';
    while (st < r.states.size() && r.states[st].duel == t.duel && r.states[st].turn == t.turn) {
      out << "state " << t.duel << ' ' << t.turn << ' ' << r.states[st].text << '\n';
      ++st;
    }
  }
  // ParseReplay accepts duel numbers up to 255, so 256 writes all the ends still left.
  endsBefore(256);
  if (r.format >= 2) out << kClosing << '\n';
  return out.str();
}

// Returns the replay, or nullopt with error naming the line reached. The first line fixes the
// format, which decides which keys are accepted further on.
std::optional<Replay> ParseReplay(std::string_view text, std::string& error) {
  Replay r;
  int lineNumber = 0;
  size_t from = 0;
  unsigned seen = 0;  // which header lines came
  bool closed = false, hashed = false;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  if (text.empty()) {
    error = "line 0: empty file";
    return std::nullopt;
  }
  // A file cut short most often ends inside a line.
  const bool cutLine = text.back() != '\n';
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    ++lineNumber;
    // Accepts files with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNumber == 1) {
      if (!line.starts_with(kMagic) ||
          !Number(line.substr(kMagic.size()), r.format, 1, kReplayFormat)) {
        return fail("not a korvanta replay");
      }
      continue;
    }
    const auto w = Words(line);
    if (w.empty()) continue;
    if (closed) return fail("text after the closing line");
    // A cut line can still look valid, for instance "end 1 x 25" left over from 250 turns, so a
    // last line without its line break is refused unread.
    if (cutLine && from >= text.size()) {
      return fail("truncated: the file ends inside this line");
    }
    const std::string_view key = w[0];
    // Stays false for an unknown key, a wrong number of words or a key the format does not have,
    // so all of these end in the same "cannot read" error.
    bool ok = false;
    if (key == "rules" && w.size() == 2) {
      ok = Number(w[1], r.rulesVersion, 0, 1 << 30);
      // Rules, the two programs and the field set bits 1, 2, 4 and 8, which add up to the 15
      // tested at the end. The options set no bit: without their lines they keep the defaults of
      // Replay.
      seen |= 1;
    } else if (key == "program1") {
      ok = ParseProgram(w, r.program1);
      seen |= 2;
    } else if (key == "program2") {
      ok = ParseProgram(w, r.program2);
      seen |= 4;
    } else if (key == "field" && w.size() == 4) {
      std::vector<uint8_t> cells;
      // The side is checked first, so the cell count is compared with a side already known to be
      // in range.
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
    } else if (key == "inputs" && w.size() == 2 && r.format >= 2) {
      ok = ParseHash(w[1], r.inputsHash);
      hashed = true;
    } else if (key == "keys-read" && w.size() == 2 && r.format >= 2) {
      ok = Number(w[1], r.keysRead, 0, 1 << 30);
    } else if (key == "turn" && w.size() == 4) {
      ReplayTurn t;
      ok = Number(w[1], t.duel, 1, 255) && Number(w[2], t.turn, 0, 1 << 30) &&
           ParseHash(w[3], t.hash);
      r.turns.push_back(t);
    } else if (key == "state" && w.size() >= 3 && r.format >= 2) {
      ReplayState st;
      ok = Number(w[1], st.duel, 1, 255) && Number(w[2], st.turn, 0, 1 << 30);
      // The text is cut from the line at its fourth word rather than joined from words, which
      // keeps its spacing. A state line of three words has an empty text.
      const size_t at = w.size() > 3 ? size_t(w[3].data() - line.data()) : line.size();
      st.text = std::string(line.substr(at));
      r.states.push_back(std::move(st));
    } else if (key == "end" && w.size() == 4) {
      ReplayEnd e;
      e.end = std::string(w[2]);
      ok = Number(w[1], e.duel, 1, 255) && Number(w[3], e.turns, 0, 1 << 30);
      r.ends.push_back(e);
    } else if (key == kClosing && w.size() == 1 && r.format >= 2) {
      ok = closed = true;
    }
    if (!ok) return fail("cannot read '" + std::string(line.substr(0, 40)) + "'");
  }
  if (seen != 15 || (r.format >= 2 && !hashed)) {
    error = cutLine || (r.format >= 2 && !closed)
                ? "truncated: the file ends in its header, after line " + std::to_string(lineNumber)
                : "the replay lacks its rules, programs, field or inputs' hash";
    return std::nullopt;
  }
  // A whole record closes with its own line (format 2) or with the end of its last duel.
  const bool whole = r.format >= 2 ? closed
                                   : !r.ends.empty() &&
                                         int(r.ends.size()) == std::clamp(r.options.duels, 1, 255);
  // A format 1 file with "duels 3" and only two end lines is refused here.
  if (!whole) {
    error = "truncated: the record stops after line " + std::to_string(lineNumber) +
            (r.turns.empty() ? std::string()
                             : ", at duel " + std::to_string(r.turns.back().duel) + " turn " +
                                   std::to_string(r.turns.back().turn));
    return std::nullopt;
  }
  return r;
}

// Refusals carry duel 0 and turn 0, as there is no turn to point to; an empty message means that
// the run agrees. The rules version is tested first, since other rules would make a new run
// meaningless as a check.
ReplayDifference VerifyReplay(const Replay& recorded) {
  if (recorded.rulesVersion != kRulesVersion) {
    return {"recorded with rules version " + std::to_string(recorded.rulesVersion) +
                ", these are version " + std::to_string(kRulesVersion),
            0, 0};
  }
  if (recorded.inputsHash != ReplayInputsHash(recorded)) {
    return {"the programs, the field or the settings were changed after recording (their hash "
            "differs); the record is refused",
            0, 0};
  }
  // RecordReplay overwrites the results, so it works on a copy and recorded stays available for
  // the comparison.
  Replay now = recorded;
  RecordReplay(now);
  return CompareReplay(recorded, now);
}

namespace {

// Goes through the turns in order and stops at the first difference, as later ones may merely
// follow from it. The lengths and the duel ends are compared only when all common turns agree.
ReplayDifference CompareTurns(const Replay& recorded, const Replay& now) {
  auto at = [](int duel, int turn) {
    return "duel " + std::to_string(duel) + " turn " + std::to_string(turn) + ": ";
  };
  // What differs, from the first whole state both kept at or after the turn.
  auto explain = [&](int duel, int turn) {
    for (const ReplayState& a : recorded.states) {
      // For a difference at turn 37 and states kept by both at turns 30 and 40, the one of 30 is
      // passed over and 40 is described as "by turn 40".
      if (a.duel != duel || a.turn < turn) continue;
      for (const ReplayState& b : now.states) {
        if (b.duel != duel || b.turn != a.turn) continue;
        const std::string what = DescribeStateDifference(a.text, b.text);
        if (what.empty()) {
          return a.turn == turn ? std::string("the turn's hash differs from its own whole state "
                                              "(the record was edited)")
                                : "the state differs from the recording (the next whole state "
                                  "kept, of turn " +
                                      std::to_string(a.turn) + ", agrees)";
        }
        return a.turn == turn ? what
                              : "the state differs from the recording; by turn " +
                                    std::to_string(a.turn) + ", the next whole state kept: " +
                                    what;
      }
    }
    // The explicit std::string is needed: all returns of the lambda must have the same type.
    return std::string("the state differs from the recording");
  };
  const size_t common = std::min(now.turns.size(), recorded.turns.size());
  for (size_t i = 0; i < common; ++i) {
    const ReplayTurn &a = recorded.turns[i], &b = now.turns[i];
    // If the recording is at duel 1 turn 80 while the run is already in duel 2, the run ended duel
    // 1 earlier. The report names the turn of the lower duel, the one that only one side has.
    if (a.duel != b.duel) {
      // One of them ended a duel where the other went on.
      return b.duel > a.duel
                 ? ReplayDifference{at(a.duel, a.turn) +
                                        "the run ended the duel before this recorded turn",
                                    a.duel, a.turn}
                 : ReplayDifference{at(b.duel, b.turn) +
                                        "the run goes on past the recorded end of the duel",
                                    b.duel, b.turn};
    }
    // The state text holds no turn number, so equal hashes alone would not show that the turns
    // differ.
    if (a.turn != b.turn || a.hash != b.hash) {
      return {at(b.duel, b.turn) + explain(b.duel, b.turn), b.duel, b.turn};
    }
  }
  if (now.turns.size() != recorded.turns.size()) {
    // All common entries agree here, so index common is the first extra turn of the longer list.
    const ReplayTurn& t = common < now.turns.size() ? now.turns[common] : recorded.turns[common];
    return {at(t.duel, t.turn) + (common < now.turns.size() ? "the run goes on past the recording"
                                                            : "the recording goes on past the run"),
            t.duel, t.turn};
  }
  // Runs to the longer list so that a missing end counts as a difference; the size tests come
  // first and guard the indexing.
  for (size_t i = 0; i < std::max(now.ends.size(), recorded.ends.size()); ++i) {
    if (i >= now.ends.size() || i >= recorded.ends.size() || now.ends[i].end != recorded.ends[i].end ||
        now.ends[i].turns != recorded.ends[i].turns || now.ends[i].duel != recorded.ends[i].duel) {
      const int turns = i < now.ends.size() ? now.ends[i].turns : 0;
      return {"duel " + std::to_string(i + 1) + ": the recorded end differs", int(i) + 1, turns};
    }
  }
  return {};
}

}  // namespace

// The note about keys is added only to a difference already found; keys read do not by themselves
// make a comparison fail.
ReplayDifference CompareReplay(const Replay& recorded, const Replay& now) {
  ReplayDifference d = CompareTurns(recorded, now);
  if (!d.message.empty() && recorded.keysRead > 0) {
    d.message += " (the program found " + std::to_string(recorded.keysRead) +
                 (recorded.keysRead == 1 ? " key" : " keys") +
                 " pressed during the battle with ISKEY, which a run cannot press)";
  }
  return d;
}
