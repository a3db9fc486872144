// A host for tests on the virtual clock: it jumps to the next machine event or scheduled
// test action, whichever comes first, runs the actions that are due, and gives up when the
// run passes its cap on emulated time, so no test can hang.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

#include "pc/machine.h"

namespace testing_common {

inline uint64_t Cycles(double seconds) { return uint64_t(seconds * pc::kPitHz + 0.5); }
inline double Seconds(uint64_t cycles) { return double(cycles) / pc::kPitHz; }

// Thrown when a run passes the host's cap on emulated time.
struct EmulatedTimeCap {};

class ScriptedHost : public pc::Host {
 public:
  void At(double seconds, std::function<void(pc::Machine&)> action) {
    actions_.emplace(Cycles(seconds), std::move(action));
  }
  void Idle(pc::Machine& m) override {
    uint64_t next = m.NextEventTime();
    if (!actions_.empty() && actions_.begin()->first < next) {
      next = std::max(actions_.begin()->first, m.Now());
    }
    if (next > Cycles(capSeconds)) throw EmulatedTimeCap{};
    m.AdvanceTo(next);
    while (!actions_.empty() && actions_.begin()->first <= m.Now()) {
      auto action = std::move(actions_.begin()->second);
      actions_.erase(actions_.begin());
      action(m);
    }
    AfterStep(m);
  }

  double capSeconds = 3600;

 protected:
  // What a test host watches after each step (palette changes, white screens).
  virtual void AfterStep(pc::Machine&) {}

 private:
  std::multimap<uint64_t, std::function<void(pc::Machine&)>> actions_;
};

}  // namespace testing_common
