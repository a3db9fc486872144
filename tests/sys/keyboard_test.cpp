// The keyboard unit on the emulated BIOS ring: no queueing, the ring's wrap, extended keys
// and the frame wait that a key cuts short.
#include "sys/keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "pc/machine.h"

namespace {

// Drives KeyWaiting, GetKey and WaitFramesOrKey against the key ring in the emulated BIOS data
// area, whose segment is 0x40. Keys get in through PushKeystroke, raw slot writes or host key
// events, and the tests then read back the head and tail offsets. While the code under test waits,
// the machine calls StepHost, which moves emulated time on and injects keys that are due, so no
// real time has to pass. The fixture installs a fresh machine as the global one for each test.
constexpr uint16_t kBios = 0x40;

// Jumps straight to the next event, as the headless host does, and runs test actions
// when their emulated time has come.
class StepHost : public pc::Host {
 public:
  void Idle(pc::Machine& m) override {
    ++idles;
    m.AdvanceTo(m.NextEventTime());
    // Only the front entry is looked at, so actions must be queued in time order. One that falls
    // between two events runs at the first event after its time.
    while (!actions.empty() && actions.front().first <= m.Now()) {
      auto action = std::move(actions.front().second);
      // The action is moved out and erased before it runs, so it may itself queue another without
      // disturbing the entry being executed.
      actions.erase(actions.begin());
      action(m);
    }
  }
  int idles = 0;
  std::vector<std::pair<uint64_t, std::function<void(pc::Machine&)>>> actions;
};

class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    machine_ = std::make_unique<pc::Machine>();
    machine_->SetHost(&host_);
    pc::SetTheMachine(machine_.get());
    // This global outlives the machine, so a value left by an earlier test has to be cleared by
    // hand.
    extendedScan = 0;
  }
  void TearDown() override {
    // The global pointer is withdrawn before the machine is destroyed, so it never dangles.
    pc::SetTheMachine(nullptr);
    machine_.reset();
  }
  uint16_t Head() { return machine_->Peek16(kBios, pc::kKbdHead); }
  uint16_t Tail() { return machine_->Peek16(kBios, pc::kKbdTail); }
  void SetRing(uint16_t head, uint16_t tail) {
    machine_->Poke16(kBios, pc::kKbdHead, head);
    machine_->Poke16(kBios, pc::kKbdTail, tail);
  }
  // A slot is two bytes, the character first and the scan code behind it.
  void PutSlot(uint16_t offset, uint8_t character, uint8_t scan) {
    machine_->Poke8(kBios, offset, character);
    machine_->Poke8(kBios, offset + 1, scan);
  }

  StepHost host_;
  std::unique_ptr<pc::Machine> machine_;
};

TEST_F(KeyboardTest, EmptyRingHasNothingWaiting) {
  SetRing(0x30, 0x30);
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(Head(), 0x30);
  EXPECT_EQ(Tail(), 0x30);
}

// KeyWaiting does more than look: it pulls the tail back to one slot past the head. With three
// keys from 0x1E the tail goes from 0x24 to 0x20, leaving only 'a' for GetKey.
TEST_F(KeyboardTest, KeysThatPiledUpAreDroppedButTheOldest) {
  struct Case {
    const char* what;
    uint16_t head;
    std::vector<uint8_t> keys;  // characters typed, oldest first
  };
  const Case cases[] = {
      {"three keys", 0x1E, {'a', 'b', 'c'}},
      {"two keys", 0x24, {'x', 'y'}},
      {"keys wrapping past the ring's end", 0x3A, {'p', 'q', 'r', 's'}},
      {"two keys from the last slot", 0x3C, {'m', 'n'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRing(c.head, c.head);
    for (uint8_t k : c.keys) machine_->PushKeystroke(k, 0x10);
    ASSERT_TRUE(KeyWaiting());
    // The slot after 0x3C is 0x1E, so a head in the last slot needs the wrap here.
    const uint16_t next = c.head + 2 == pc::kKbdRingEnd ? pc::kKbdRingStart : c.head + 2;
    EXPECT_EQ(Head(), c.head);
    EXPECT_EQ(Tail(), next);
    EXPECT_EQ(GetKey(), c.keys.front());
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(Head(), next);
  }
}

TEST_F(KeyboardTest, SingleKeyInTheLastSlotIsKeptAndTheHeadWraps) {
  // The tail is numerically below the head here, yet one key is waiting; only equal offsets mean
  // an empty ring.
  SetRing(0x3C, 0x1E);
  PutSlot(0x3C, 'k', 0x25);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(Tail(), 0x1E);
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_EQ(Head(), 0x1E);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, CharacterCodesAndExtendedKeys) {
  struct Case {
    const char* what;
    uint8_t character, scan;
    uint8_t result, extended;
  };
  const Case cases[] = {
      {"cursor up", 0x00, 72, 0, 72},
      {"grey cursor down", 0xE0, 80, 0, 80},
      {"F1", 0x00, 59, 0, 59},
      {"letter after an extended key", 'w', 0x11, 'w', 0},
      {"Enter", 13, 0x1C, 13, 0},
      {"Escape", 27, 0x01, 27, 0},
      {"Alt and the keypad", 0xA5, 0x00, 0xA5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A stale value shows that GetKey writes extendedScan for ordinary keys too, setting it to 0.
    extendedScan = 99;
    machine_->PushKeystroke(c.character, c.scan);
    EXPECT_EQ(GetKey(), c.result);
    EXPECT_EQ(extendedScan, c.extended);
  }
}

TEST_F(KeyboardTest, HostKeysArriveAsTheBiosStoresThem) {
  machine_->KeyDown(0x48, true);  // cursor up
  machine_->KeyUp(0x48, true);
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(extendedScan, 72);
  machine_->KeyDown(0x1E);  // A
  machine_->KeyUp(0x1E);
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(extendedScan, 0);
}

TEST_F(KeyboardTest, GetKeyWaitsThroughTheMachineUntilAKeyComes) {
  const uint64_t start = machine_->Now();
  const uint64_t later = start + pc::kPitHz / 2;
  host_.actions.push_back({later, [](pc::Machine& m) { m.PushKeystroke('z', 0x2C); }});
  EXPECT_EQ(GetKey(), 'z');
  EXPECT_GE(machine_->Now(), later);
  // At least one idle call proves that the wait handed control to the host, without which the
  // queued key could never arrive.
  EXPECT_GT(host_.idles, 0);
}

// Frames counted from the start of the wait to its end: retrace starts are 1/70 s apart.
int FramesBetween(uint64_t from, uint64_t to) {
  // Adding half of kPitHz before dividing rounds to the nearest frame: a tenth of a second gives
  // 7.0 + 0.5, cut to 7.
  return int(((to - from) * 70 + pc::kPitHz / 2) / pc::kPitHz);
}

// The blocks share one machine and run in order, so each must leave the ring empty for the next.
TEST_F(KeyboardTest, WaitFramesOrKey) {
  {
    SCOPED_TRACE("count 0 without a key returns at once");
    const uint64_t start = machine_->Now();
    WaitFramesOrKey(0);
    EXPECT_EQ(machine_->Now(), start);
  }
  {
    SCOPED_TRACE("count 0 takes a waiting key");
    machine_->PushKeystroke('q', 0x10);
    const uint64_t start = machine_->Now();
    WaitFramesOrKey(0);
    EXPECT_EQ(machine_->Now(), start);
    EXPECT_FALSE(KeyWaiting());
  }
  {
    SCOPED_TRACE("a waiting key ends a long wait at once and is gone");
    machine_->PushKeystroke('q', 0x10);
    const uint64_t start = machine_->Now();
    WaitFramesOrKey(1000);
    EXPECT_EQ(machine_->Now(), start);
    EXPECT_FALSE(KeyWaiting());
  }
  {
    SCOPED_TRACE("without a key the wait lasts its frames");
    // Without this the first of the seven frames could be a partial one and the count would come
    // out short.
    WaitFramesOrKey(1);  // line up with a retrace start
    const uint64_t start = machine_->Now();
    WaitFramesOrKey(7);
    EXPECT_EQ(FramesBetween(start, machine_->Now()), 7);
    EXPECT_TRUE(machine_->InRetrace());
  }
  {
    SCOPED_TRACE("a key typed during the wait cuts it short at the next frame");
    const uint64_t start = machine_->Now();
    // The key comes after a tenth of a second, about seven frames in; the bound of 9 leaves a
    // little slack yet stays far from the 700 asked for.
    host_.actions.push_back(
        {start + pc::kPitHz / 10, [](pc::Machine& m) { m.PushKeystroke('e', 0x12); }});
    WaitFramesOrKey(700);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_LE(FramesBetween(start, machine_->Now()), 9);
  }
}

}  // namespace
