/*
 * Keeps a position in a played duel and moves it by text commands: by turn, by instruction, by
 * animation frame or to a breakpoint hit. The moves change moment_ or frame_, and Load then
 * rebuilds the battle state and the turn's record from the time line, so those two are derived
 * data. Run searches the list of hits that AddBreakpoint works out in advance and notes its stop
 * in stoppedAt_. Seek resets both the frame and that stop, so a move that wants other values sets
 * them after it. A command that fails returns false and leaves the reason in message_.
 */
#include "debug/debugger.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "lang/operand_names.h"

namespace {

// Reads an optional count: nothing left on the line gives 1, and a word must be a whole number
// from 0 up. from_chars alone would accept the 3 of "3x", so the end pointer is checked too; "-2"
// and a number too big for an int also fail.
bool Count(std::istringstream& in, int& n) {
  std::string word;
  n = 1;
  if (!(in >> word)) return true;
  const auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
  return ec == std::errc() && p == word.data() + word.size() && n >= 0;
}

// The rest of a command line, without the blanks around it.
std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  const size_t first = rest.find_first_not_of(' ');
  // Blanks alone give an empty string; past this test find_last_not_of is sure to find a
  // character.
  if (first == std::string::npos) return {};
  return rest.substr(first, rest.find_last_not_of(' ') - first + 1);
}

}  // namespace

const char* DebugCommandHelp() {
  return "  turn N          go to the end of turn N (0: the tanks just placed)\n"
         "  step [N]        N turns forward (back [N]: backward)\n"
         "  stepi [N]       N instructions forward (backi [N]: backward)\n"
         "  frame [N]       N animation frames forward (backframe [N]: backward)\n"
         "  run             to the next breakpoint hit or the end (runback: backward);\n"
         "                  each stop is logged on stdout (turn, tank, reason, watches)\n"
         "  break SPEC      a breakpoint: [T:]line N a source line, [T:]LABEL its line,\n"
         "                  [T:]N an instruction, [T:]shot|radar|seen|handler,\n"
         "                  [T:]R OP V a condition (R: X Y A..E Z depth calls; OP < <= > >= = "
         "!=),\n"
         "                  [T:]sense the enemy on the tank's SEEK F line; \"hits N\" after any\n"
         "  clear           remove every breakpoint\n"
         "  watch EXPR      print a value at every stop: [T:]X..E, Z, depth, calls, atoms,\n"
         "                  ip, line, cell, hull, turret (both tanks without T)\n"
         "  overlay on|off  the sensing overlay (default on)\n"
         "  keys on|off     the key list\n"
         "  key NAME [shift] a key of the window (F5, Return, A, ...), as if pressed\n"
         "  snap FILE.png   save the debugger's picture\n"
         "  state FILE      save the state at the moment as a line of the duel's --trace\n";
}

// The time line plays the whole duel while it is constructed, so this takes as long as the duel
// does.
Debugger::Debugger(const DebugDuel& duel)
    : timeline_(duel), state_(std::make_unique<BattleState>()) {
  Load();
}

// Rebuilds state_ and record_ from moment_ and frame_; it has to follow a change to either.
void Debugger::Load() {
  // RecordTurn appends to the record it gets, and at turn 0 the record is not touched at all, so
  // the old entries must go first.
  record_ = DebugTurnRecord{};
  timeline_.StateAt(moment_, *state_, &record_);
  // The last frame needs no second play, since its end is the turn's end that StateAt has just
  // delivered.
  if (moment_.point < 0 && moment_.turn > 0 && frame_ < kFramesPerTurn - 1) {
    // Inside the turn's animation: the field and its explosions as that frame leaves them.
    auto before = std::make_unique<BattleState>();
    timeline_.StateAfter(moment_.turn - 1, *before);
    // A scratch record: with record_ here the turn's entries would be in it twice.
    DebugTurnRecord again;
    timeline_.RecordTurn(*before, again, nullptr, nullptr, -2, nullptr, frame_, state_.get());
  }
}

// Clamps the turn but takes the point as given, so the caller has to pass one that exists in that
// turn.
void Debugger::Seek(const DebugMoment& m) {
  moment_ = m;
  moment_.turn = std::clamp(moment_.turn, 0, timeline_.turns());
  // No turn is played after the last one, so it has no points to stand at.
  if (moment_.turn == timeline_.turns()) moment_.point = -1;
  frame_ = kFramesPerTurn - 1;
  stoppedAt_ = -1;
  Load();
}

void Debugger::StepTurn(int direction) { Seek(timeline_.StepTurn(moment_, direction)); }

void Debugger::StepInstruction(int direction) { Seek(timeline_.StepPoint(moment_, direction)); }

// A point of moment turn t lies in the play of turn t + 1. From {4, 7} a step forward therefore
// shows frame 0 of turn 5, and a step back the last frame of turn 4.
void Debugger::StepFrame(int direction) {
  if (moment_.point >= 0) {
    // Inside the programs' runs the animation has not started: to the turn's frames.
    Seek(direction > 0 ? DebugMoment{moment_.turn + 1, -1} : DebugMoment{moment_.turn, -1});
    // Seek has already loaded the last frame, so another one needs a second Load.
    frame_ = direction > 0 ? 0 : kFramesPerTurn - 1;
    Load();
    return;
  }
  const int f = frame_ + direction;
  if (f >= 0 && f < kFramesPerTurn) {
    frame_ = f;
    Load();
    return;
  }
  const int turn = moment_.turn + (direction > 0 ? 1 : -1);
  // Turn 0 has no animation to step back into; at either end of the duel the position stays as it
  // is.
  if (turn < 1 || turn > timeline_.turns()) return;
  Seek({turn, -1});
  frame_ = direction > 0 ? 0 : kFramesPerTurn - 1;
  Load();
}

// Takes the first hit that fits in list order, so it relies on hits_ being in order of time.
void Debugger::Run(int direction) {
  int found = -1;
  // Hits at the moment the last run stopped at (both tanks entering a handler in one turn)
  // are stops of their own, taken in turn.
  const bool here = stoppedAt_ >= 0 && hits_[stoppedAt_].at == moment_;
  if (direction > 0) {
    // Example: hits 3 and 4 are both at the present moment. After a stop at 3 the search starts at
    // 4 and accepts an equal moment, so 4 is next. Had the user come here by a step, both would be
    // passed over as not later.
    for (size_t i = here ? stoppedAt_ + 1 : 0; i < hits_.size(); ++i) {
      if (here ? hits_[i].at >= moment_ : hits_[i].at > moment_) {
        found = static_cast<int>(i);
        break;
      }
    }
  } else {
    // i is lowered before the body uses it, so the search starts just below the last stop, or at
    // the last hit, and still covers index 0 although i is unsigned.
    for (size_t i = here ? stoppedAt_ : hits_.size(); i-- > 0;) {
      if (here ? hits_[i].at <= moment_ : hits_[i].at < moment_) {
        found = static_cast<int>(i);
        break;
      }
    }
  }
  if (found < 0) {
    Seek(direction > 0 ? DebugMoment{timeline_.turns(), -1} : DebugMoment{0, -1});
    message_ = direction > 0 ? "RAN TO THE END" : "RAN TO THE START";
    return;
  }
  Seek(hits_[found].at);
  // Has to follow Seek, which sets it to -1.
  stoppedAt_ = found;
  const BreakHit& h = hits_[found];
  message_ = "BREAK " + std::to_string(h.breakpoint + 1) + " TANK " + std::to_string(h.tank) +
             ": " + breakpoints_[h.breakpoint].text;
}

// A bad text leaves the breakpoints and hits as they were. A good one has the hits worked out
// again for the full list, and an old index into them would then name a different hit.
bool Debugger::AddBreakpoint(const std::string& text) {
  Breakpoint b;
  std::string error;
  if (!ParseBreakpoint(text, b, error, &timeline_.duel())) {
    message_ = error;
    return false;
  }
  breakpoints_.push_back(b);
  hits_ = FindBreakHits(timeline_, breakpoints_);
  stoppedAt_ = -1;  // the list of hits is new
  message_ = "BREAKPOINT " + std::to_string(breakpoints_.size()) + ": " + text;
  return true;
}

void Debugger::ClearBreakpoints() {
  breakpoints_.clear();
  hits_.clear();
  stoppedAt_ = -1;
}

namespace {

constexpr std::string_view kWatchNames[] = {"X", "Y", "A", "B", "C", "D", "E", "Z", "DEPTH",
                                            "CALLS", "ATOMS", "IP", "LINE", "CELL", "HULL",
                                            "TURRET"};

}  // namespace

// Matches in capitals without blanks: "2: hull" is stored as "2:HULL", while "hull" is stored
// twice, as "1:HULL" and "2:HULL". A watch added again is listed again.
bool Debugger::AddWatch(const std::string& text) {
  std::string body;
  for (char c : text) {
    // toupper is undefined for a negative char, hence the unsigned cast.
    if (c != ' ') body += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::vector<int> tanks = {1, 2};
  if (body.size() >= 2 && (body[0] == '1' || body[0] == '2') && body[1] == ':') {
    tanks = {body[0] - '0'};
    body.erase(0, 2);
  }
  if (std::find(std::begin(kWatchNames), std::end(kWatchNames), body) == std::end(kWatchNames)) {
    message_ = "cannot watch " + text + " (a register, depth, calls, atoms, ip, line, cell, hull "
               "or turret)";
    return false;
  }
  for (int t : tanks) watches_.push_back(std::to_string(t) + ":" + body);
  return true;
}

// Relies on the form AddWatch stores, a tank digit, a colon and a name that is not empty, so the
// indexing below needs no checks.
std::vector<std::pair<std::string, std::string>> Debugger::WatchValues() const {
  std::vector<std::pair<std::string, std::string>> values;
  static const char kDirs[] = "NESW";
  for (const std::string& w : watches_) {
    const int n = w[0] - '0';
    const std::string name = w.substr(2);
    const TankState& t = n == 1 ? state_->tank1 : state_->tank2;
    std::string v;
    const size_t reg = kRegisterLetters.find(name[0]);
    // CALLS, CELL and DEPTH begin with register letters too, so the length has to be tested as
    // well.
    if (name.size() == 1 && reg != std::string_view::npos) {
      v = std::to_string(t.*kRegisterFields[reg]);
    } else if (name == "DEPTH") {
      v = std::to_string(t.dataTop);
    } else if (name == "CALLS") {
      v = std::to_string(t.callTop);
    } else if (name == "ATOMS") {
      v = std::to_string(t.atoms);
    } else if (name == "IP") {
      v = std::to_string(t.ip);
    } else if (name == "LINE") {
      const DebugSource& source = timeline_.duel().Source(n);
      // ip counts from 1, so ip 1 reads lines[0]; an ip of 0 or past the program shows "-".
      v = t.ip >= 1 && t.ip <= source.lines.size() ? std::to_string(source.lines[t.ip - 1]) : "-";
    } else if (name == "CELL") {
      v = std::to_string(t.x) + ":" + std::to_string(t.y);
    } else if (name == "HULL") {
      // The mask keeps the index within the four letters: 0 is N, 3 is W.
      v = std::string(1, kDirs[t.hullDir & 3]);
    } else {
      // Takes whatever name is left, so a new entry in kWatchNames needs its own branch above.
      v = std::string(1, kDirs[t.turretDir & 3]);
    }
    values.emplace_back(w, v);
  }
  return values;
}

// Meant for the moment right after Run. Without a hit Run leaves the session at turn 0 or at the
// last turn, so the turn is enough to tell the start from the end.
Debugger::Stop Debugger::LastStop() const {
  Stop stop;
  stop.turn = MomentTurn(moment_);
  stop.point = moment_.point;
  if (stoppedAt_ >= 0) {
    const BreakHit& h = hits_[stoppedAt_];
    stop.tank = h.tank;
    stop.reason = "break " + std::to_string(h.breakpoint + 1) + " " + breakpoints_[h.breakpoint].text;
  } else {
    stop.reason = moment_.turn == 0 && moment_.point < 0 ? "the start of the duel" : "the end of the duel";
  }
  return stop;
}

void Debugger::BeginEntry() {
  entering_ = true;
  entry_.clear();
  message_ = "TYPE A BREAKPOINT: ENTER ADDS IT";
}

void Debugger::EntryType(char c) {
  // Characters outside printable ASCII, and those past the 30th, are dropped without a message.
  if (entering_ && entry_.size() < 30 && c >= ' ' && c < 127) entry_ += c;
}

void Debugger::EntryErase() {
  if (!entry_.empty()) entry_.pop_back();
}

// On failure the text stays for correction; on success it stays in entry_ until BeginEntry clears
// it.
bool Debugger::FinishEntry() {
  if (!AddBreakpoint(entry_)) return false;
  entering_ = false;
  return true;
}

void Debugger::CancelEntry() {
  entering_ = false;
  entry_.clear();
  message_.clear();
}

bool Debugger::Command(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word)) return true;
  int n = 1;
  if (word == "turn") {
    if (!(in >> n)) {
      message_ = "turn wants a number";
      return false;
    }
    // Seek clamps the number, so one past the end goes to the duel's end and a negative one to its
    // start.
    SeekTurn(n);
  } else if (word == "step" || word == "back" || word == "stepi" || word == "backi" ||
             word == "frame" || word == "backframe") {
    if (!Count(in, n)) {
      message_ = word + " wants a count";
      return false;
    }
    const int direction = word.starts_with("back") ? -1 : 1;
    // "back 3" from turn 2 goes to 1 and 0; the third step changes neither moment nor frame and
    // ends the loop. Without that test a huge count would keep replaying turns for nothing.
    for (int i = 0; i < n; ++i) {
      const DebugMoment was = moment_;
      const int wasFrame = frame_;
      if (word == "step" || word == "back") {
        StepTurn(direction);
      } else if (word.ends_with("i")) {
        StepInstruction(direction);
      } else {
        StepFrame(direction);
      }
      if (moment_ == was && frame_ == wasFrame) break;  // at the start or the end
    }
  } else if (word == "run" || word == "runback") {
    Run(word == "run" ? 1 : -1);
  } else if (word == "break") {
    return AddBreakpoint(Rest(in));
  } else if (word == "watch") {
    return AddWatch(Rest(in));
  } else if (word == "clear") {
    ClearBreakpoints();
  } else if (word == "overlay" || word == "keys") {
    std::string value;
    in >> value;
    // A missing word leaves value empty and is refused as well, with the setting unchanged.
    if (value != "on" && value != "off") {
      message_ = word + " on or off";
      return false;
    }
    (word == "overlay" ? overlay_ : help_) = value == "on";
  } else {
    message_ = "unknown command " + word;
    return false;
  }
  return true;
}
