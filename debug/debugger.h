// A debugging session: the duel's time line, where the user stands in it (a moment and a
// frame of its animation), the breakpoints and their hits, and the commands that move. The
// window and the headless script both drive it through Command.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "debug/breakpoints.h"
#include "debug/timeline.h"

class Debugger {
 public:
  explicit Debugger(const DebugDuel& duel);

  const DebugTimeline& timeline() const { return timeline_; }
  const DebugMoment& moment() const { return moment_; }
  int frame() const { return frame_; }
  const BattleState& state() const { return *state_; }
  const DebugTurnRecord& record() const { return record_; }
  const std::vector<Breakpoint>& breakpoints() const { return breakpoints_; }
  const std::vector<BreakHit>& hits() const { return hits_; }
  // The hit the last run stopped at, or -1.
  int stoppedAt() const { return stoppedAt_; }
  bool overlay() const { return overlay_; }
  bool help() const { return help_; }
  const std::string& message() const { return message_; }

  // Moves (and redraws nothing: the view reads the state).
  void Seek(const DebugMoment& m);
  void SeekTurn(int turn) { Seek({turn, -1}); }
  void StepTurn(int direction);
  void StepInstruction(int direction);
  // One frame of the turn's animation; past the last frame the next turn's first.
  void StepFrame(int direction);
  // To the next breakpoint hit in that direction, else to the duel's end or start.
  void Run(int direction);

  // Adds a breakpoint; false with the reason in message().
  bool AddBreakpoint(const std::string& text);
  void ClearBreakpoints();
  void ToggleOverlay() { overlay_ = !overlay_; }
  void ToggleHelp() { help_ = !help_; }

  // A value to show at every stop: [T:]NAME, NAME a register (X Y A B C D E Z), DEPTH,
  // CALLS, ATOMS, IP, LINE (the source line), CELL (column:row), HULL, TURRET; without T
  // for both tanks. False with the reason in message().
  bool AddWatch(const std::string& text);
  const std::vector<std::string>& watches() const { return watches_; }
  // Each watched value at the moment: "1:A" and its value, in the order they were added.
  std::vector<std::pair<std::string, std::string>> WatchValues() const;

  // Where the last run stopped, for a log: the moment's turn, the tank (0: none) and why
  // ("break 2 1:line 59", "the end of the duel", "the start of the duel").
  struct Stop {
    int turn = 0, point = -1, tank = 0;
    std::string reason;
  };
  Stop LastStop() const;

  // The window's entry line, where any breakpoint the script takes is typed (a condition,
  // sense, a line, a label, "hits N"): opened, typed into, and added on Enter.
  bool entering() const { return entering_; }
  const std::string& entry() const { return entry_; }
  void BeginEntry();
  void EntryType(char c);
  void EntryErase();
  // Adds the typed breakpoint (false, the line kept open, with the reason in message()).
  bool FinishEntry();
  void CancelEntry();

  // A command line of the script (see DebugCommandHelp); false with message() on a bad one.
  bool Command(const std::string& line);

 private:
  void Load();

  DebugTimeline timeline_;
  DebugMoment moment_;
  int frame_ = kFramesPerTurn - 1;
  std::unique_ptr<BattleState> state_;
  DebugTurnRecord record_;
  std::vector<Breakpoint> breakpoints_;
  std::vector<BreakHit> hits_;
  int stoppedAt_ = -1;
  bool overlay_ = true;
  bool help_ = false;
  std::string message_;
  std::vector<std::string> watches_;  // as parsed: "T:NAME", T 1 or 2
  bool entering_ = false;
  std::string entry_;
};

// The commands Debugger::Command understands, one a line.
const char* DebugCommandHelp();
