// The timer unit on a headless machine: tick and sample modes, interrupt counting, the mouse
// poll rate and the restoring of the timer and the DOS clock.
#include "sys/timer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/fatal_exit.h"
#include "pc/machine.h"
#include "sys/mouse.h"
#include "sys/music.h"
#include "sys/sound.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTickPeriod = 0x5D34;  // 23 860 cycles, 50.008 Hz

// A current directory holding a blank data file, big enough for the cursor image.
fs::path MakeGameDirectory(const std::string& name) {
  fs::path dir =
      fs::temp_directory_path() / ("korvanta-timer-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "KORVANTA.DAT").close();
  fs::resize_file(dir / "KORVANTA.DAT", 0x11CA00 + 252);
  return dir;
}

int handlerCalls = 0;
void CountingHandler() { ++handlerCalls; }

class TimerTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeGameDirectory(testing::UnitTest::GetInstance()->current_test_info()->name());
    pc::MachineSettings settings;
    settings.directory = dir_.string();
    machine_ = std::make_unique<pc::Machine>(settings);
    pc::SetTheMachine(machine_.get());
    InitTimerUnit();
    ResetSoundUnit();
  }
  void TearDown() override {
    pc::SetTheMachine(nullptr);
    machine_.reset();
    fs::remove_all(dir_);
  }

  // Lets time run until `count` more timer interrupts have been delivered; returns the
  // emulated time of each.
  std::vector<uint64_t> RunInterrupts(int count) {
    std::vector<uint64_t> times;
    while (int(times.size()) < count) {
      const uint16_t before = timerState.irqCount;
      const bool wasSample = timerState.sampleMode;
      machine_->AdvanceTo(machine_->NextEventTime());
      if (timerState.irqCount != before || timerState.sampleMode != wasSample)
        times.push_back(machine_->Now());
    }
    return times;
  }

  // Runs `count` interrupts one at a time and records which of them advanced the tick and
  // which polled the mouse (a poll overwrites the published position we spoil before each).
  struct Trace {
    std::vector<int> ticks, polls;
  };
  Trace TraceInterrupts(int count) {
    Trace trace;
    machine_->SetPointer(120, 50);
    for (int i = 0; i < count; ++i) {
      const int8_t tickBefore = timerState.tickCount;
      mouseState.mouseX = 0xFFFF;
      RunInterrupts(1);
      if (timerState.tickCount != tickBefore) trace.ticks.push_back(i);
      if (mouseState.mouseX != 0xFFFF) trace.polls.push_back(i);
    }
    return trace;
  }

  fs::path dir_;
  std::unique_ptr<pc::Machine> machine_;
};

TEST_F(TimerTest, StartUpLeavesTickModeAndTheHookInstalled) {
  EXPECT_EQ(machine_->VideoMode(), 0x13);
  EXPECT_EQ(timerState.tickCount, 0);
  EXPECT_EQ(timerState.irqCount, 0);
  EXPECT_FALSE(timerState.sampleMode);
  EXPECT_EQ(timerState.tickDivisor, 100);
  EXPECT_EQ(timerState.mouseDivisor, 200);
  EXPECT_EQ(timerState.sampleStep, 2);
  EXPECT_EQ(timerState.sampleDivisorBase, 115);
  EXPECT_EQ(musicState.fmIndexDelay, 6);
  EXPECT_EQ(musicState.fmDataDelay, 36);
  EXPECT_EQ(machine_->GetVector(0x1C), &TimerTick);
}

TEST_F(TimerTest, TickModeRunsAtFiftyHertzAndWrapsEveryCycleOfOneHundredTwenty) {
  const uint64_t start = machine_->Now();
  std::vector<uint64_t> times = RunInterrupts(240);
  // Every interrupt is one tick, 23 860 cycles apart.
  EXPECT_EQ(times.front() - start, kTickPeriod);
  for (size_t i = 1; i < times.size(); ++i) ASSERT_EQ(times[i] - times[i - 1], kTickPeriod);
  EXPECT_EQ(timerState.irqCount, 240);
  EXPECT_EQ(timerState.tickCount, 0);  // 240 ticks: two full cycles

  // The wrap from 119 to 0 comes every 120 ticks, 2.4 s apart.
  std::vector<uint64_t> wraps;
  for (int i = 0; i < 250; ++i) {
    const int8_t before = timerState.tickCount;
    RunInterrupts(1);
    ASSERT_EQ(timerState.tickCount, (before + 1) % 120);
    if (before == 119) wraps.push_back(machine_->Now());
  }
  ASSERT_EQ(wraps.size(), 2u);
  EXPECT_EQ(wraps[1] - wraps[0], 120u * kTickPeriod);
  EXPECT_NEAR(double(wraps[1] - wraps[0]) / pc::kPitHz, 2.4, 0.001);
}

TEST_F(TimerTest, TickModePollsTheMouseOnEveryOtherInterrupt) {
  Trace trace = TraceInterrupts(50);  // one second
  EXPECT_EQ(trace.ticks.size(), 50u);
  ASSERT_EQ(trace.polls.size(), 25u);
  for (size_t k = 0; k < trace.polls.size(); ++k) EXPECT_EQ(trace.polls[k], int(2 * k));
}

TEST_F(TimerTest, SampleModeRatesAndTheFiftyHertzWorkWithin) {
  struct Case {
    bool highQuality;
    uint16_t pitDivisor, tickDivisor, mouseDivisor;
    uint8_t step;
  };
  for (const Case& c : {Case{true, 115, 200, 400, 1}, Case{false, 230, 100, 200, 2}}) {
    SCOPED_TRACE(c.highQuality ? "full rate" : "half rate");
    RunInterrupts(3);  // somewhere in tick mode
    EnterSampleMode(c.highQuality);
    EXPECT_TRUE(timerState.sampleMode);
    EXPECT_EQ(timerState.irqCount, 0);
    EXPECT_EQ(timerState.pitDivisor, c.pitDivisor);
    EXPECT_EQ(timerState.tickDivisor, c.tickDivisor);
    EXPECT_EQ(timerState.mouseDivisor, c.mouseDivisor);
    EXPECT_EQ(timerState.sampleStep, c.step);

    const uint64_t switched = machine_->Now();
    Trace trace = TraceInterrupts(1200);
    // The first interrupt after the switch already does the 50 Hz work and the poll.
    for (size_t k = 0; k < trace.ticks.size(); ++k)
      EXPECT_EQ(trace.ticks[k], int(k) * c.tickDivisor);
    for (size_t k = 0; k < trace.polls.size(); ++k)
      EXPECT_EQ(trace.polls[k], int(k) * c.mouseDivisor);
    EXPECT_EQ(trace.ticks.size(), 1200u / c.tickDivisor);
    EXPECT_EQ(trace.polls.size(), 1200u / c.mouseDivisor);
    // 1 193 182 / 115 = 10 375.5 interrupts a second; 51.88 Hz of ticks either way.
    const double seconds = double(machine_->Now() - switched) / pc::kPitHz;
    EXPECT_NEAR(1200 / seconds, pc::kPitHz / double(c.pitDivisor), 0.5);
    EXPECT_NEAR(trace.ticks.size() / seconds, 51.88, 0.05);

    LeaveSampleMode();
    EXPECT_FALSE(timerState.sampleMode);
    EXPECT_EQ(timerState.irqCount, 0);
    const uint64_t left = machine_->Now();
    std::vector<uint64_t> times = RunInterrupts(2);
    EXPECT_EQ(times[0] - left, kTickPeriod);
    EXPECT_EQ(times[1] - times[0], kTickPeriod);
  }
}

TEST_F(TimerTest, InterruptCounterWrapsAtTenThousand) {
  EnterSampleMode(true);
  RunInterrupts(9999);
  EXPECT_EQ(timerState.irqCount, 9999);
  const int8_t before = timerState.tickCount;
  RunInterrupts(1);
  EXPECT_EQ(timerState.irqCount, 0);
  EXPECT_EQ(timerState.tickCount, before);  // 9999 is no multiple of 200
  RunInterrupts(1);
  EXPECT_EQ(timerState.irqCount, 1);
  EXPECT_EQ(timerState.tickCount, (before + 1) % 120);  // the wrapped 0 is
}

// A clock whose registers the test sets: passes of six reads, one table row a pass.
struct ScriptedClock {
  std::vector<std::vector<uint8_t>> passes;  // year, month, day, hours, minutes, seconds
  std::vector<uint8_t> readOrder;
  size_t reads = 0;
};
ScriptedClock scriptedClock;
uint8_t ReadScriptedClock(uint8_t index) {
  ScriptedClock& c = scriptedClock;
  c.readOrder.push_back(index);
  const auto& pass = c.passes.at(std::min(c.reads / 6, c.passes.size() - 1));
  ++c.reads;
  static constexpr uint8_t kSlot[10] = {5, 0, 4, 0, 3, 0, 0, 2, 1, 0};
  return pass.at(kSlot[index]);
}

using RestoreTimerTest = TimerTest;

TEST_F(RestoreTimerTest, ClockValuesArePackedBcdAndAnUpdateIsReadAgain) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> passes;
    ClockReading expected;
    size_t reads;
  };
  const Case cases[] = {
      {"plain", {{0x94, 0x12, 0x31, 0x23, 0x59, 0x58}}, {94, 12, 31, 23, 59, 58}, 6},
      {"small digits", {{0x07, 0x02, 0x09, 0x08, 0x05, 0x00}}, {7, 2, 9, 8, 5, 0}, 6},
      // A low nibble above 9 is no update: 5Ah reads as 60.
      {"odd nibble", {{0x00, 0x01, 0x01, 0x00, 0x00, 0x5A}}, {0, 1, 1, 0, 0, 60}, 6},
      {"seconds caught in the update",
       {{0x26, 0x03, 0x14, 0x15, 0x09, 0xFF}, {0x26, 0x03, 0x14, 0x15, 0x09, 0x26}},
       {26, 3, 14, 15, 9, 26},
       12},
      {"year caught twice",
       {{0xA0, 0x03, 0x14, 0x15, 0x09, 0x10},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x99, 0x03, 0x14, 0x15, 0x09, 0x11}},
       {99, 3, 14, 15, 9, 11},
       18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scriptedClock = ScriptedClock{c.passes};
    const ClockReading r = ReadClock(ReadScriptedClock);
    EXPECT_EQ(r.year, c.expected.year);
    EXPECT_EQ(r.month, c.expected.month);
    EXPECT_EQ(r.day, c.expected.day);
    EXPECT_EQ(r.hour, c.expected.hour);
    EXPECT_EQ(r.minute, c.expected.minute);
    EXPECT_EQ(r.second, c.expected.second);
    EXPECT_EQ(scriptedClock.reads, c.reads);
    const std::vector<uint8_t> order = {9, 8, 7, 4, 2, 0};
    EXPECT_TRUE(std::equal(order.begin(), order.end(), scriptedClock.readOrder.begin()));
  }
}

TEST_F(RestoreTimerTest, SetsTheDosClockFromTheRealTimeClock) {
  // The emulated clock has been running fast at 50 Hz for a minute of emulated time.
  machine_->AdvanceTo(machine_->Now() + 60ull * pc::kPitHz);
  const std::time_t before = std::time(nullptr);
  RestoreTimer();
  const std::time_t after = std::time(nullptr);
  const pc::DosDate date = machine_->DosGetDate();
  const pc::DosTime time = machine_->DosGetTime();
  EXPECT_LT(time.hundredths, 6);  // DOS keeps the time in BIOS ticks of 5.5 hundredths
  bool matched = false;
  for (std::time_t t = before; t <= after; ++t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    matched = matched || (date.year == tm.tm_year + 1900 && date.month == tm.tm_mon + 1 &&
                          date.day == tm.tm_mday && time.hour == tm.tm_hour &&
                          time.minute == tm.tm_min && time.second == tm.tm_sec);
  }
  EXPECT_TRUE(matched) << date.year << "-" << date.month << "-" << date.day << " " << time.hour
                       << ":" << time.minute << ":" << time.second;
}

TEST_F(RestoreTimerTest, EveryWayOutPutsBackTheBiosRateAndTheVectorFoundAtStartUp) {
  struct Case {
    const char* what;
    void (*end)();
  };
  const Case cases[] = {
      {"normal end", [] { RestoreTimer(); }},
      {"fatal exit", [] { FatalExit(6); }},
      {"sound file exit", [] { SoundFileExit(true, "korvanta.dat: cannot be read"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A machine whose INT 1Ch was already taken when the game started.
    pc::SetTheMachine(nullptr);
    machine_.reset();
    pc::MachineSettings settings;
    settings.directory = dir_.string();
    machine_ = std::make_unique<pc::Machine>(settings);
    pc::SetTheMachine(machine_.get());
    machine_->SetVector(0x1C, &CountingHandler);
    InitTimerUnit();
    ResetSoundUnit();
    RunInterrupts(5);

    testing::internal::CaptureStdout();
    try {
      c.end();
    } catch (const pc::ProgramHalt&) {
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(machine_->GetVector(0x1C), &CountingHandler);
    handlerCalls = 0;
    const uint64_t restored = machine_->Now();
    uint64_t last = restored;
    while (handlerCalls < 2) {
      const int before = handlerCalls;
      machine_->AdvanceTo(machine_->NextEventTime());
      if (handlerCalls != before) last = machine_->Now();
    }
    EXPECT_EQ(last - restored, 2u * 65536);  // 18.2 Hz
  }
}

}  // namespace
