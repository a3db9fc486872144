// A headless machine for the screen and mouse tests: a host that runs on the virtual clock
// and performs scheduled input, and a small data file with known bytes at the fixed places.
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

#include "base/data_file.h"
#include "pc/machine.h"
#include "settings/config.h"
#include "sys/timer.h"
#include "tests/common/scripted_host.h"

namespace testing_screen {

using testing_common::Cycles;
using testing_common::Seconds;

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

// Known contents: every slot's picture is one colour (16 + slot) with a 2-pixel border
// of colour 200 + slot; palette entry i of slot k is (i + k) mod 64 in every component.
inline uint8_t SlotColour(int slot) { return uint8_t(16 + slot); }
inline uint8_t SlotPaletteValue(int slot, int byte) { return uint8_t((5 * byte + slot) % 64); }
// Cursor row r: pixels 0..r/2 are colour 255, the rest 0; the 9 unused bytes are 77h.
inline uint8_t CursorPixel(int r, int c) { return c <= r / 2 ? 255 : 0; }

inline std::vector<uint8_t> MakeDataFile() {
  std::vector<uint8_t> data(kCreditsPicturePosition + kSlotSize, 0);
  for (int slot = 0; slot <= 17; ++slot) {
    uint8_t* picture = data.data() + SlotPosition(slot);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool border = x < 2 || y < 2 || x >= 318 || y >= 198;
        picture[y * 320 + x] = border ? uint8_t(200 + slot) : SlotColour(slot);
      }
    }
    for (int i = 0; i < 768; ++i) data[SlotPalettePosition(slot) + i] = SlotPaletteValue(slot, i);
  }
  // Big font: glyph c is colour c with a zero hole in its middle (rows and columns 8..11).
  // Page font: glyph c is colour c with a zero hole at rows 6..9, columns 3..6.
  uint8_t* big = data.data() + SlotPosition(kBigFontSlot);
  uint8_t* page = data.data() + SlotPosition(kPageFontSlot);
  std::fill_n(big, kBigFontSheetSize, 0);
  std::fill_n(page, kPageFontSheetSize, 0);
  for (int c = 48; c <= 110; ++c) {
    const int gx = 20 * ((c - 48) % 16), gy = 20 * ((c - 48) / 16);
    for (int r = 0; r < 20; ++r)
      for (int k = 0; k < 20; ++k) {
        const bool hole = r >= 8 && r < 12 && k >= 8 && k < 12;
        big[(gy + r) * 320 + gx + k] = hole ? 0 : uint8_t(c);
      }
  }
  for (int c = 32; c <= 191; ++c) {
    const int gx = 10 * ((c - 32) % 32), gy = 16 * ((c - 32) / 32);
    for (int r = 0; r < 16; ++r)
      for (int k = 0; k < 10; ++k) {
        const bool hole = r >= 6 && r < 10 && k >= 3 && k < 7;
        page[(gy + r) * 320 + gx + k] = hole ? 0 : uint8_t(c);
      }
  }
  for (int r = 0; r < 14; ++r)
    for (int c = 0; c < 18; ++c)
      data[kCursorImagePosition + r * 18 + c] = c < 9 ? CursorPixel(r, c) : 0x77;
  return data;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh machine in a folder of its own holding the data file, the timer unit started.
class MachineTest : public ::testing::Test {
 protected:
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
           ("korvanta-screen-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (writeData) WriteFile(dir_ / "korvanta.dat", DataFile());
    settings.directory = dir_.string();
    machine_ = std::make_unique<pc::Machine>(settings);
    pc::SetTheMachine(machine_.get());
    host_ = TestHost{};
    machine_->SetHost(&host_);
    config = DefaultConfig();
    if (writeData) InitTimerUnit();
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

}  // namespace testing_screen
