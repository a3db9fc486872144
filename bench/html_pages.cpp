// A battle page of a long duel: how long `duel --html` takes to play a 10 000-turn duel frame
// by frame and write its page, and how large the page is (the counter "bytes"). Goals: under
// a second and under 2 MB, so that a page of a long duel is quick to make, send and open.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/html_page.h"
#include "app/tool_folders.h"
#include "compiled_program.h"

namespace fs = std::filesystem;

namespace {

void BM_LongDuelPage(benchmark::State& state) {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  if (!fs::exists(exe.parent_path() / "korvanta.dat")) {
    state.SkipWithError("korvanta.dat has not been built");
    return;
  }
  ToolDataFolders() = {exe.parent_path().string()};
  // Two tanks that keep moving, turning and firing, and never meet.
  const ArenaProgram a = BenchProgram(
      "ROVER", {"L FORWD 1", "FILO 2", "RIGHT 1", "RADAR", "FORWD 2", "LEFT 1", "JMP L"});
  const ArenaProgram b = BenchProgram("SPINNER", {"L LEFT 1", "TLFT 1", "RADAR", "JMP L"});
  ArenaOptions options;
  options.maxTurns = 10000;
  const fs::path page =
      fs::temp_directory_path() / ("korvanta-bench-" + std::to_string(getpid()) + ".html");
  for (auto _ : state) {
    if (!WriteBattlePage(page.string(), "bench", ArenaField{}, "", a, b, options)) {
      state.SkipWithError("the page could not be written");
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(page));
  fs::remove(page);
}
BENCHMARK(BM_LongDuelPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
