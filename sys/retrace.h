// The vertical retrace, read from the VGA's input status port (3DAh): the one way the game
// waits for a frame.
#pragma once

#include <cstdint>

// Waits, letting emulated time pass, until the retrace bit reads `set`. False when the
// machine's time reached `deadline` first.
bool WaitRetraceBit(bool set, uint64_t deadline = UINT64_MAX);
// Waits for the start of the next vertical retrace; one already running is let pass first.
void WaitRetrace();
