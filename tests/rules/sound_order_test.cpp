// The order in which a turn clears, mixes and starts its sound, and an explosion restarts it,
// in normal and in fast mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/battle_state.h"
#include "tests/rules/duel_fixture.h"

namespace {

const std::vector<std::string> kIdle = {"L WAIT", "JMP L"};

std::vector<std::string> calls;

const BattleHooks& LoggingHooks() {
  static const BattleHooks hooks = [] {
    BattleHooks h;
    h.clearEffectMix = [](BattleState&) { calls.push_back("clear"); };
    h.mixEffect = [](BattleState&, uint8_t e, int16_t p) {
      calls.push_back("mix " + std::to_string(e) + "@" + std::to_string(p));
    };
    h.startSample = [](BattleState&) { calls.push_back("start"); };
    h.explosionStarted = [](BattleState&, int, int) { calls.push_back("explosion"); };
    h.beginFrame = [](BattleState&, int f) {
      if (f == 0) calls.push_back("frames");
    };
    return h;
  }();
  return hooks;
}

using Calls = std::vector<std::string>;

TEST(BattleSoundOrder, TurnsClearMixAndStartAndAnExplosionRestartsAtOnce) {
  struct Case {
    const char* what;
    uint8_t mode;
    std::vector<Calls> turns;
  };
  const Case cases[] = {
      {"normal mode",
       kNormalMode,
       {{"clear", "mix 15@0", "start", "frames"},
        // The explosion at frame 6 of the shell's second turn is heard at once...
        {"clear", "start", "frames", "clear", "mix 12@0", "start", "explosion"},
        // ...and plays on through the next turn, which neither clears nor restarts.
        {"frames"},
        {"clear", "start", "frames"}}},
      // Nothing is mixed in fast mode; an explosion still restarts the (silent) output.
      {"fast mode",
       kFastMode,
       {{"frames"}, {"frames", "clear", "start", "explosion"}, {"frames"}, {"frames"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Duel d({"FIRE 4", "L WAIT", "JMP L"}, {2, 5, 1}, kIdle, {8, 1, 0});
    d.state().hooks = &LoggingHooks();
    d.state().displayMode = c.mode;
    for (size_t t = 0; t < c.turns.size(); ++t) {
      SCOPED_TRACE(t + 1);
      calls.clear();
      d.Turn();
      EXPECT_EQ(calls, c.turns[t]);
    }
  }
}

}  // namespace
