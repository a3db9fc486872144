// Compiling a full 250-line program: labels, jumps, counted instructions, every operand kind.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "lang/compiler.h"
#include "lang/source_file.h"

namespace {

ProgramText FullProgram() {
  // Ten lines of a typical tank, repeated 25 times with fresh labels; one record per line.
  const char* body[] = {
      "S%d   SEEK  F,CZOLG", "      JZ    F%d", "      TOUCH FRONT,ROCK", "      JNZ   T%d",
      "      FORWD 1",       "T%d   RIGHT -1",  "      MOV   A,$1F",      "F%d   FIRE  A ; shoot",
      "      LOOP  S%d,B",   "      CALL  S%d",
  };
  ProgramText text;
  ClearProgramText(text);
  int line = 0;
  for (int block = 0; block < 25; ++block) {
    for (const char* pattern : body) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, pattern, block);
      SetProgramLine(text, line++, buffer);
    }
  }
  return text;
}

void BM_Compile250Lines(benchmark::State& state) {
  const ProgramText text = FullProgram();
  CompiledProgram out;
  if (CompileRecords(text, out) != 0 || out.count != kMaxCodeRecords) {
    state.SkipWithError("the benchmark program does not compile to 250 records");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(CompileRecords(text, out));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = compiles of 250 lines");
}
BENCHMARK(BM_Compile250Lines);

}  // namespace

BENCHMARK_MAIN();
