// A headless machine with the timer unit started: a host that runs on the virtual clock and
// performs scheduled input, and a small data file with known bytes at the fixed places.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "sys/sound.h"
#include "sys/timer.h"
#include "tests/common/known_data_file.h"
#include "tests/common/scripted_host.h"

namespace testing_common {

// Counts how often the DAC looked different after a step: the palette writes a player
// could see.
class TestHost : public testing_common::ScriptedHost {
 public:
  void ResetDacCount(pc::Machine& m) {
    std::copy(m.Dac(), m.Dac() + 768, lastDac_.begin());
    dacChanges = 0;
  }
  int dacChanges = 0;

 protected:
  void AfterStep(pc::Machine& m) override {
    const uint8_t* dac = m.Dac();
    if (!std::equal(dac, dac + 768, lastDac_.begin())) {
      std::copy(dac, dac + 768, lastDac_.begin());
      ++dacChanges;
    }
  }

 private:
  std::array<uint8_t, 768> lastDac_{};
};

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh machine in a folder of its own holding the data file, the timer unit started.
class MachineTest : public ::testing::Test {
 protected:
  // What a fixture puts in place before the timer unit starts, on every (re)start.
  virtual void BeforeStart() {}

  static const std::vector<uint8_t>& DataFile() {
    static const std::vector<uint8_t> data = MakeDataFile();
    return data;
  }

  void SetUp() override { Start({}); }

  // Starts (or restarts) the machine; `writeData` false leaves the folder empty.
  void Start(pc::MachineSettings settings, bool writeData = true) {
    if (machine_) pc::SetTheMachine(nullptr);
    machine_.reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& ch : name) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    // Tests may run side by side (ctest -j), each in a folder of its own.
    dir_ = std::filesystem::temp_directory_path() /
           ("korvanta-machine-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (writeData) WriteFile(dir_ / "korvanta.dat", DataFile());
    settings.directory = dir_.string();
    machine_ = std::make_unique<pc::Machine>(settings);
    pc::SetTheMachine(machine_.get());
    host_ = TestHost{};
    machine_->SetHost(&host_);
    BeforeStart();
    if (writeData) {
      InitTimerUnit();
      ResetSoundUnit();
    }
  }

  void TearDown() override {
    if (machine_) pc::SetTheMachine(nullptr);
    machine_.reset();
    std::filesystem::remove_all(dir_);
  }

  pc::Machine& M() { return *machine_; }
  uint8_t* Vram() { return machine_->Vram(); }
  double Now() { return Seconds(machine_->Now()); }
  // Runs the machine for `seconds` of emulated time.
  void Run(double seconds) {
    const uint64_t until = machine_->Now() + Cycles(seconds);
    host_.At(Seconds(until), [](pc::Machine&) {});
    while (machine_->Now() < until) machine_->Idle();
  }
  int KeysWaiting() {
    return machine_->Peek16(0x40, pc::kKbdHead) != machine_->Peek16(0x40, pc::kKbdTail);
  }

  std::filesystem::path dir_;
  std::unique_ptr<pc::Machine> machine_;
  TestHost host_;
};

}  // namespace testing_common
