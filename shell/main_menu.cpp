// The interim main menu.
#include "shell/main_menu.h"

#include "pc/machine.h"
#include "sys/keyboard.h"

void RunMainMenu() {
  pc::Machine& m = pc::TheMachine();
  // The close request is left standing, so that a second close during the way out ends
  // at once.
  while (!KeyWaiting() && !m.CloseRequested()) m.Idle();
  if (KeyWaiting()) GetKey();
}
