// A fresh folder under the build tree and an emulated PC whose current directory it is, for
// a test's lifetime; one folder per test and process, since ctest runs tests side by side.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace testing_common {

class ScratchMachine {
 public:
  explicit ScratchMachine(const std::string& tag) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(KORVANTA_BINARY_DIR) / "test-scratch" /
           (tag + "-" + (test ? test->name() : "none") + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    pc::MachineSettings s;
    s.directory = dir_.string();
    machine_ = std::make_unique<pc::Machine>(s);
    pc::SetTheMachine(machine_.get());
  }
  ~ScratchMachine() {
    pc::SetTheMachine(nullptr);
    machine_.reset();
    std::filesystem::remove_all(dir_);
  }
  const std::filesystem::path& Dir() const { return dir_; }
  pc::Machine& Machine() { return *machine_; }

  void Put(const std::string& name, std::string_view bytes) const {
    std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
    Put(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
  std::vector<uint8_t> Get(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace testing_common
