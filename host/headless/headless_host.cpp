// The headless host: emulated time jumps from event to event, input comes from a script.
#include "host/headless/headless_host.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/common/png.h"
#include "host/common/safe_write.h"
#include "host/common/screen.h"
#include "host/common/session.h"
#include "pc/dos_files.h"

namespace host {
namespace {

constexpr int kScriptErrorStatus = 2;

bool KeyboardRingEmpty(pc::Machine& m) {
  return m.Peek16(0x40, pc::kKbdHead) == m.Peek16(0x40, pc::kKbdTail);
}

// The file's place in the snap folder, which is made when missing. The script's names are
// plain file names (the parser lets no folder through).
std::string InSnapDir(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  std::error_code ec;
  // An error is not reported here: when the folder cannot be made, writing the file fails and
  // Execute reports that.
  std::filesystem::create_directories(dir, ec);
  return (std::filesystem::path(dir) / name).string();
}

// A script is a regular file of at most a few megabytes (a FIFO or a device could block or
// never end).
bool ReadScriptFile(const std::string& path, std::string& text) {
  constexpr size_t kMaxScriptBytes = 4 << 20;
  const int fd = pc::OpenRegularFile(path);
  if (fd < 0) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // The limit is tested before the append, so text never grows past it: exactly 4194304 bytes
    // pass, one more fails. At the end of the file got is 0 and ok stays as it was.
    if (got < 0 || text.size() + size_t(std::max<ssize_t>(got, 0)) > kMaxScriptBytes) ok = false;
    if (got <= 0 || !ok) break;
    text.append(buffer, size_t(got));
  }
  ::close(fd);
  return ok;
}

}  // namespace

// The limit is read from options_, as the parameter has been moved from by then; options_ must
// stay declared before maxCycles_. A maxSeconds of 0 gives a limit of 0 cycles, not a run without
// one.
HeadlessHost::HeadlessHost(std::vector<ScriptCommand> script, HeadlessOptions options,
                           std::ostream& err)
    : script_(std::move(script)),
      options_(std::move(options)),
      err_(err),
      maxCycles_(SecondsToCycles(options_.maxSeconds)) {}

// Keeps pending_ sorted by time, so its front is always the next action due. upper_bound places a
// new action after those of the same time, so these run in the order they were scheduled.
void HeadlessHost::Schedule(uint64_t at, std::function<void(pc::Machine&)> action) {
  auto pos = std::upper_bound(pending_.begin(), pending_.end(), at,
                              [](uint64_t t, const Pending& p) { return t < p.at; });
  pending_.insert(pos, Pending{at, std::move(action)});
}

// Modifiers go down before the key and come up after it, so the key is never seen without them.
// Returns when the next input may start: for text "ab" typed at 0, a is down from 0 to 1/20 s, b
// from 1/10 to 3/20 s, and the next command comes at 1/5 s.
uint64_t HeadlessHost::ScheduleChord(uint64_t at, KeyCode key, unsigned modifiers) {
  Schedule(at, [key, modifiers](pc::Machine& m) {
    if (modifiers & kModShift) m.KeyDown(kLeftShiftKey.scan);
    if (modifiers & kModCtrl) m.KeyDown(kLeftCtrlKey.scan);
    if (modifiers & kModAlt) m.KeyDown(kLeftAltKey.scan);
    m.KeyDown(key.scan, key.extended);
  });
  uint64_t up = at + kKeyHoldCycles;
  Schedule(up, [key, modifiers](pc::Machine& m) {
    m.KeyUp(key.scan, key.extended);
    if (modifiers & kModAlt) m.KeyUp(kLeftAltKey.scan);
    if (modifiers & kModCtrl) m.KeyUp(kLeftCtrlKey.scan);
    if (modifiers & kModShift) m.KeyUp(kLeftShiftKey.scan);
  });
  return up + kKeyGapCycles;
}

// The exception leaves through Idle and the game's own frames up to RunSession, which still prints
// the text screen and returns the status.
void HeadlessHost::Fail(const ScriptCommand& c, const std::string& message) {
  err_ << options_.program << ": script line " << c.line << ": " << EscapeForTerminal(message)
       << '\n';
  throw RunAborted{kScriptErrorStatus};
}

void HeadlessHost::Execute(pc::Machine& m, const ScriptCommand& c) {
  uint64_t now = m.Now();
  // Commands that do not set a later time leave the next one due at once, so RunDue carries it out
  // in the same pass.
  nextAt_ = now;
  switch (c.op) {
    case ScriptOp::kWait:
      nextAt_ = now + SecondsToCycles(c.seconds);
      break;
    case ScriptOp::kKey:
      nextAt_ = ScheduleChord(now, c.chord.key, c.chord.modifiers);
      break;
    case ScriptOp::kType: {
      uint64_t at = now;
      for (char ch : c.text) {
        KeyCode key;
        bool shift = false;
        UsKeyForChar(ch, key, shift);  // the parser let only typeable characters through
        at = ScheduleChord(at, key, shift ? unsigned{kModShift} : 0u);
      }
      nextAt_ = at;
      break;
    }
    case ScriptOp::kMouse:
      m.SetPointer(c.x, c.y);
      nextAt_ = now + kInputGapCycles;
      break;
    case ScriptOp::kClick:
      buttons_ |= c.buttons;
      m.SetButtons(buttons_);
      // Only this click's buttons are cleared, so another button held by an earlier press stays
      // down. The release comes one gap from now, the next command two.
      Schedule(now + kInputGapCycles, [this, b = c.buttons](pc::Machine& mm) {
        buttons_ &= ~b;
        mm.SetButtons(buttons_);
      });
      nextAt_ = now + 2 * kInputGapCycles;
      break;
    case ScriptOp::kPress:
    case ScriptOp::kRelease:
      if (c.op == ScriptOp::kPress) {
        buttons_ |= c.buttons;
      } else {
        buttons_ &= ~c.buttons;
      }
      m.SetButtons(buttons_);
      nextAt_ = now + kInputGapCycles;
      break;
    case ScriptOp::kSnap: {
      std::string path = InSnapDir(options_.snapDir, c.text);
      if (!WriteScreenPng(m, path)) Fail(c, "cannot write snapshot " + path);
      break;
    }
    case ScriptOp::kDump: {
      std::string path = InSnapDir(options_.snapDir, c.text);
      if (!WriteScreenDump(m, path)) Fail(c, "cannot write dump " + path);
      break;
    }
    case ScriptOp::kKeycode:
      m.PushKeystroke(c.character, c.scan);
      nextAt_ = now + kInputGapCycles;
      break;
    case ScriptOp::kFlags:
      m.Poke8(0x40, pc::kKbdFlags, c.value);
      break;
    case ScriptOp::kSettle:
      // From here RunDue holds the script back until the keyboard ring is empty or settleUntil_ is
      // reached; nextAt_ is set afresh then.
      settling_ = true;
      settleUntil_ = now + kSettleLimitCycles;
      break;
    case ScriptOp::kQuit:
      nextAt_ = now + kInputGapCycles;
      m.RequestClose();
      break;
  }
}

// Queued actions go before script commands, so a release due at the same moment as the next
// command comes first. The loop starts over after each step, since a command may take no time or
// queue something already due.
bool HeadlessHost::RunDue(pc::Machine& m) {
  bool acted = false;
  for (;;) {
    uint64_t now = m.Now();
    if (!pending_.empty() && pending_.front().at <= now) {
      // Taken out of the queue before it runs, so the action does not depend on an entry that a
      // change to pending_ could move or destroy.
      auto action = std::move(pending_.front().action);
      pending_.pop_front();
      action(m);
      acted = true;
      continue;
    }
    if (settling_) {
      // Only script commands wait here; the key releases queued before the settle have been
      // handled above.
      if (!KeyboardRingEmpty(m) && now < settleUntil_) return acted;
      settling_ = false;
      nextAt_ = now;
    }
    if (next_ < script_.size() && nextAt_ <= now) {
      Execute(m, script_[next_++]);
      acted = true;
      continue;
    }
    return acted;
  }
}

// UINT64_MAX means the script needs no wake, which leaves the choice to the machine's next event.
// While settling, nextAt_ still holds the time the settle began; using it would make Idle creep
// forward one cycle at a time.
uint64_t HeadlessHost::NextWake() const {
  uint64_t wake = UINT64_MAX;
  if (!pending_.empty()) wake = pending_.front().at;
  if (settling_) {
    wake = std::min(wake, settleUntil_);
  } else if (next_ < script_.size()) {
    wake = std::min(wake, nextAt_);
  }
  return wake;
}

void HeadlessHost::Idle(pc::Machine& m) {
  // Input due now is seen by the game's next pass; only when nothing is due does time move.
  if (RunDue(m)) return;
  uint64_t now = m.Now();
  uint64_t next = std::min(m.NextEventTime(), NextWake());
  // Each idle pass must move time by at least one cycle, or a game waiting for the clock would
  // never get on.
  if (next <= now) next = now + 1;
  if (next > maxCycles_) {
    // The clock stops exactly at the limit, even when the next event lies far beyond it. An event
    // at the limit itself is still reached.
    if (maxCycles_ > now) m.AdvanceTo(maxCycles_);
    timedOut_ = true;
    err_ << options_.program << ": stopped after " << options_.maxSeconds
         << " s of emulated time (--max-seconds)\n";
    throw RunAborted{kTimeLimitStatus};
  }
  m.AdvanceTo(next);
  // Input due at the new time is in place before the game looks again.
  RunDue(m);
}

// The script is checked and the recording opened before there is a machine, so either failure
// returns without running the game or printing a screen.
int RunHeadless(const HeadlessRun& run, const std::function<void()>& game, std::ostream& out,
                std::ostream& err) {
  std::vector<ScriptCommand> script;
  if (!run.scriptPath.empty()) {
    std::string text;
    if (!ReadScriptFile(run.scriptPath, text)) {
      err << run.settings.programName << ": cannot read script "
          << EscapeForTerminal(run.scriptPath) << '\n';
      return kScriptErrorStatus;
    }
    ScriptError error;
    if (!ParseScript(text, script, error)) {
      err << EscapeForTerminal(run.scriptPath) << ':' << error.line << ": "
          << EscapeForTerminal(error.message) << '\n';
      return kScriptErrorStatus;
    }
  }
  WavWriter wav;
  if (!run.wavPath.empty() && !wav.Open(run.wavPath)) {
    err << run.settings.programName << ": cannot write " << EscapeForTerminal(run.wavPath) << '\n';
    return kScriptErrorStatus;
  }
  pc::Machine machine(run.settings);
  HeadlessOptions options = run.options;
  options.program = run.settings.programName;
  HeadlessHost host(std::move(script), options, err);
  if (wav.IsOpen()) {
    machine.SetAudioSink([&wav](const int16_t* frames, size_t count) { wav.Write(frames, count); });
  }
  int status = RunSession(machine, host, game, out);
  // The sink holds a reference to wav, so it is taken off before the file is closed.
  machine.SetAudioSink(nullptr);
  if (wav.IsOpen() && !wav.Close()) {
    err << run.settings.programName << ": writing " << EscapeForTerminal(run.wavPath)
        << " failed\n";
    // A failed recording changes only a status of 0; the game's own exit code or the time limit's
    // 9 is kept.
    if (status == 0) status = kScriptErrorStatus;
  }
  return status;
}

}  // namespace host
