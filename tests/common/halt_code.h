// For tests of code that must end the program: the status it ended with.
#pragma once

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace testing_common {

// Runs `f`, which must leave through Machine::Terminate; -1 (and a failure) if it returns.
template <typename F>
int HaltCode(F&& f) {
  try {
    f();
  } catch (const pc::ProgramHalt& halt) {
    return halt.code;
  }
  ADD_FAILURE() << "the program went on";
  return -1;
}

}  // namespace testing_common
