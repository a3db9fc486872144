// The headless host: emulated time jumps from event to event, input comes from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/common/script.h"
#include "host/common/session.h"
#include "host/common/wav.h"
#include "pc/machine.h"

namespace host {

// How long each input command of a script takes, in emulated time. A key goes down when its
// command comes up and is released 1/20 s later, and the next command comes 1/20 s after the
// release, so every keystroke is a distinct event of its own. The mouse pointer, a button
// press or release, a raw keystroke and the close request are followed by 1/10 s; a click
// holds the button for 1/10 s and leaves 1/10 s after it. `type` is a `key` per character
// (with Shift around it where a US keyboard needs it). `wait` takes its seconds, `settle` as
// long as the game needs to take every waiting keystroke (at most 5 s); `flags`, `snap` and
// `dump` take no time.
inline constexpr uint64_t kKeyHoldCycles = pc::kPitHz / 20;
inline constexpr uint64_t kKeyGapCycles = pc::kPitHz / 20;
inline constexpr uint64_t kInputGapCycles = pc::kPitHz / 10;
inline constexpr uint64_t kSettleLimitCycles = uint64_t(pc::kPitHz) * 5;

struct HeadlessOptions {
  std::string snapDir = ".";         // where `snap` and `dump` write
  double maxSeconds = 3600;          // emulated time after which the run ends with status 9
  std::string program = "korvanta";  // names the run's lines on standard error
};

class HeadlessHost : public pc::Host {
 public:
  HeadlessHost(std::vector<ScriptCommand> script, HeadlessOptions options, std::ostream& err);

  void Idle(pc::Machine& m) override;

  bool TimedOut() const { return timedOut_; }
  bool ScriptDone() const { return next_ >= script_.size() && pending_.empty() && !settling_; }

 private:
  struct Pending {
    uint64_t at;
    std::function<void(pc::Machine&)> action;
  };

  // Performs every script action due by now; true when there was any.
  bool RunDue(pc::Machine& m);
  void Execute(pc::Machine& m, const ScriptCommand& c);
  void Schedule(uint64_t at, std::function<void(pc::Machine&)> action);
  // Presses a chord at `at`: modifiers and key down, then all up kKeyHoldCycles later.
  uint64_t ScheduleChord(uint64_t at, KeyCode key, unsigned modifiers);
  uint64_t NextWake() const;
  [[noreturn]] void Fail(const ScriptCommand& c, const std::string& message);

  std::vector<ScriptCommand> script_;
  HeadlessOptions options_;
  std::ostream& err_;
  uint64_t maxCycles_;
  size_t next_ = 0;              // the next script command
  uint64_t nextAt_ = 0;          // when it comes up
  std::deque<Pending> pending_;  // key releases and the like, by time
  bool settling_ = false;
  uint64_t settleUntil_ = 0;
  uint16_t buttons_ = 0;
  bool timedOut_ = false;
};

struct HeadlessRun {
  std::string scriptPath;  // empty: no script
  std::string wavPath;     // empty: no recording
  HeadlessOptions options;
  pc::MachineSettings settings;
};

// Reads and checks the script, runs `game` on a fresh machine in the virtual clock and
// returns the exit status (2 for a bad script or an output file that cannot be written, 9 at
// the time limit). Messages go to `err`; the text screen left at the end to `out`.
int RunHeadless(const HeadlessRun& run, const std::function<void()>& game, std::ostream& out,
                std::ostream& err);

}  // namespace host
