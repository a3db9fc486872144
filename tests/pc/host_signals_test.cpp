// What the machine tells a host so that it can sleep and skip work: whether anything it
// shows may have been written, and when a waiting game can next notice a change.
#include <gtest/gtest.h>

#include <functional>

#include "pc/machine.h"

namespace {

TEST(VideoWritten, MarkedByEveryWayIntoTheScreenOnly) {
  struct Access {
    const char* what;
    std::function<void(pc::Machine&)> run;
    bool marks;
  };
  const Access accesses[] = {
      {"a VRAM pointer", [](pc::Machine& m) { m.Vram()[5] = 1; }, true},
      {"a text-buffer pointer", [](pc::Machine& m) { m.Mem(pc::kTextBuffer)[0] = 'A'; }, true},
      {"a poke into the text buffer", [](pc::Machine& m) { m.Poke8(0xB800, 2, 'x'); }, true},
      {"a DAC write", [](pc::Machine& m) { m.Out(0x3C8, 4), m.Out(0x3C9, 63); }, true},
      {"a video BIOS call",
       [](pc::Machine& m) {
         pc::Regs r;
         r.ax = 0x0013;
         m.Interrupt(0x10, r);
       },
       true},
      {"a poke into the BIOS data area", [](pc::Machine& m) { m.Poke16(0x40, 0x1A, 0x1E); }, false},
      {"a pointer elsewhere", [](pc::Machine& m) { m.Mem(0x1000)[0] = 1; }, false},
      {"the host's own reads",
       [](pc::Machine& m) {
         (void)m.VideoMemory()[0];
         (void)m.TextCells()[0];
         (void)m.Dac()[0];
         (void)m.In(0x3DA);
       },
       false},
  };
  for (const Access& a : accesses) {
    pc::Machine m;
    EXPECT_TRUE(m.TakeVideoWritten()) << "a new machine has something to show";
    EXPECT_FALSE(m.TakeVideoWritten());
    a.run(m);
    EXPECT_EQ(m.TakeVideoWritten(), a.marks) << a.what;
    EXPECT_FALSE(m.TakeVideoWritten()) << a.what << ": taking the mark clears it";
  }
}

TEST(NextWakeTime, RetraceEdgesOnlyWhileTheGameWatchesThem) {
  pc::Machine m;
  // At power-on the next retrace edge comes long before the next timer interrupt.
  const uint64_t edge = m.NextEventTime();
  const uint64_t tick = m.NextWakeTime();
  EXPECT_GT(tick, edge);
  (void)m.In(0x3DA);
  EXPECT_EQ(m.NextWakeTime(), edge);
  EXPECT_EQ(m.NextWakeTime(), tick) << "a read counts for one wait";
  (void)m.InRetrace();
  EXPECT_EQ(m.NextWakeTime(), edge);
}

}  // namespace
