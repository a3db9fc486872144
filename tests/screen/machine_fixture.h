// The machine of the screen tests: the common test machine, with the game's default settings
// in place at every start.
#pragma once

#include "settings/config.h"
#include "tests/common/machine_test.h"

namespace testing_screen {

using testing_common::CursorPixel;
using testing_common::Cycles;
using testing_common::MakeDataFile;
using testing_common::Seconds;
using testing_common::SlotColour;
using testing_common::SlotPaletteValue;
using testing_common::TestHost;
using testing_common::WriteFile;

class MachineTest : public testing_common::MachineTest {
 protected:
  void BeforeStart() override { config = DefaultConfig(); }
};

}  // namespace testing_screen
