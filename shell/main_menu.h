// The interim main menu: until the real menu is in place the game waits here for any key or
// for the window-close request, and then leaves as if "leave the game" had been chosen.
#pragma once

// Returns once a key has been pressed (the key is taken) or the window is being closed.
void RunMainMenu();
