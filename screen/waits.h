// The waits every screen shares: a pause that input cuts short, a yes/no answer, and the sign
// of a number.
#pragma once

#include <cstdint>

// The pause that input cuts short lives with the input, below the screens, so that the
// sound unit's farewell waits the same way.
#include "sys/input.h"

// Enter, Esc, "N", "T", "n" or "t" as typed; the left button "t", the right (or both) "n".
char WaitAnswerKey();
