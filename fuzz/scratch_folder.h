// A folder of its own for a fuzz target's files, made once per process (in memory where the
// machine has /dev/shm, since the targets write a file for every input).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

inline std::string FuzzScratchFolder(const std::string& tag) {
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  pattern += "/korvanta-fuzz-" + tag + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return std::string(mkdtemp(buffer.data()));
}
