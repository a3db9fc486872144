// `korvanta versus`: A/B testing of two versions of a program against the same opponents,
// with paired seeds and starts and a sequential test that stops once the answer is clear.
#pragma once

#include <string>
#include <vector>

// Exit status 0 when the old version is not found better, kVersusExitWorse when it is (or,
// with --require-better, when the new one is not found better), 2 for a bad command line or
// a program or field that cannot be loaded.
inline constexpr int kVersusExitWorse = 1;
int VersusCommand(const std::vector<std::string>& args);
