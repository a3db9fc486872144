// Any bytes as a replay, a tournament job or result line, a test file of korvanta test, and a
// program source for the checker and its lints: each must be read or refused, never crash or
// read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rules/replay_file.h"
#include "app/source_warnings.h"
#include "app/test_command.h"
#include "app/tournament_jobs.h"
#include "lang/program_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (const auto replay = ParseReplay(text, error)) FormatReplay(*replay);
  if (const auto job = ParseJob(text, error)) FormatJob(*job);
  if (const auto outcome = ParseOutcome(text, error)) FormatOutcome(*outcome);
  ParseTestFile(text, error);
  SourceFileWarnings(std::span(data, size));
  ProgramText program;
  DecodeSourceFile(std::span(data, size), program);
  CheckProgram(program, true);
  return 0;
}
