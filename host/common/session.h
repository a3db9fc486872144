// One run of the game on a machine and a host: from power-on to the exit status and the
// text screen left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "pc/machine.h"

namespace host {

// Thrown by a host to end a run from inside a wait (time limit, a script that failed). The
// message has been written already.
struct RunAborted {
  int status;
};

// Emulated time: seconds as input cycles of the interval timer (0 for anything not positive).
uint64_t SecondsToCycles(double seconds);

// Exit status of a run that reached its emulated time limit.
inline constexpr int kTimeLimitStatus = 9;

// Makes `machine` the game's machine with `host` driving it, runs `game` and returns the
// exit status: the code of a ProgramHalt, the status of a RunAborted, or 0 on a normal return.
// When the machine is left in text mode its screen is printed to `out`.
int RunSession(pc::Machine& machine, pc::Host& host, const std::function<void()>& game,
               std::ostream& out);

}  // namespace host
