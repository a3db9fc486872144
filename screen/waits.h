// The waits every screen shares: a pause that input cuts short, a yes/no answer, and the sign
// of a number.
#pragma once

#include <cstdint>

// Waits up to `cycles` full turns of the tick (2.4 s each; 0 counts as 1), ending early on a
// key or a mouse button; then waits for the buttons to be let go and throws the keys away.
void PauseUntilInput(uint8_t cycles);
// Enter, Esc, "N", "T", "n" or "t" as typed; the left button "t", the right (or both) "n".
char WaitAnswerKey();
int8_t Sign(int16_t value);
