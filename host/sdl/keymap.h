// Host keys as the PC keyboard sends them: SDL scancodes to set-1 scan codes.
#pragma once

#include <SDL.h>

#include "host/common/keys.h"

namespace host {

// The set-1 scan code (and E0h prefix) of the key at this position of a US keyboard; false
// for keys a PC keyboard of the time did not have.
bool SdlScancodeToSet1(SDL_Scancode code, KeyCode& key);

}  // namespace host
