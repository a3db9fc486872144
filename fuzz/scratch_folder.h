// A folder of its own for a fuzz target's files, made once per process (in memory where the
// machine has /dev/shm, since the targets write a file for every input).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

inline std::string FuzzScratchFolder(const std::string& tag) {
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  pattern += "/korvanta-fuzz-" + tag + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return std::string(mkdtemp(buffer.data()));
}

// The machine the target's files are read through, playing in `folder`; made on the first
// call of the process, the same machine after.
inline void StartFuzzMachine(const std::string& folder) {
  static std::unique_ptr<pc::Machine> machine = [&folder] {
    pc::MachineSettings s;
    s.directory = folder;
    auto m = std::make_unique<pc::Machine>(s);
    pc::SetTheMachine(m.get());
    return m;
  }();
}
