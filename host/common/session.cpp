// One run of the game on a machine and a host: from power-on to the exit status and the
// text screen left behind.
#include "host/common/session.h"

#include <cmath>

#include "host/common/screen.h"

namespace host {

uint64_t SecondsToCycles(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<uint64_t>(std::llround(seconds * pc::kPitHz));
}

int RunSession(pc::Machine& machine, pc::Host& host, const std::function<void()>& game,
               std::ostream& out) {
  pc::SetTheMachine(&machine);
  machine.SetHost(&host);
  int status = 0;
  try {
    game();
  } catch (const pc::ProgramHalt& halt) {
    status = halt.code;
  } catch (const RunAborted& aborted) {
    status = aborted.status;
  }
  PrintTextScreen(machine, out);
  machine.SetHost(nullptr);
  pc::SetTheMachine(nullptr);
  return status;
}

}  // namespace host
