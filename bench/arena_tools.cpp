// The arena tools' throughput in duels per second per core: an A/B test and a tournament run
// in one process, and the same tournament cut into jobs and run through GNU Parallel, whose
// time should stay within a tenth of the one-process run's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "lang/code_file.h"
#include "lang/compiler.h"
#include "app/tournament_command.h"
#include "app/versus_command.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder with busy programs compiled in it, the current directory while it lives.
struct Folder {
  // The process id keeps two benchmark processes running at once out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("korvanta-bench-" + std::to_string(::getpid()));
  fs::path old = fs::current_path();
  Folder() {
    fs::create_directories(dir);
    fs::current_path(dir);
    const char* programs[][2] = {
        {"HUNTER", "IFSHT H\r\nS SEEK F,TANK\r\nJZ SHOOT\r\nRADAR\r\nJNZ AIM\r\nTOUCH F,USED\r\n"
                   "JZ TURN\r\nFORWD 2\r\nJMP S\r\nTURN RIGHT 1\r\nJMP S\r\nAIM ABS A,X\r\n"
                   "FIRE 3\r\nJMP S\r\nSHOOT FILO X\r\nJMP S\r\nH LEFT 1\r\nIRET\r\n"},
        {"HUNTER2", "IFSHT H\r\nS SEEK F,TANK\r\nJZ SHOOT\r\nRADAR\r\nJNZ AIM\r\nFORWD 1\r\n"
                    "RIGHT 1\r\nJMP S\r\nAIM FIRE 2\r\nJMP S\r\nSHOOT FILO X\r\nJMP S\r\n"
                    "H BACK 1\r\nIRET\r\n"},
        {"WANDER", "IFRAD H\r\nS MOV C,3\r\nL FORWD 1\r\nTOUCH R,EMPTY\r\nJNZ N\r\nRIGHT 1\r\n"
                   "N TLFT 1\r\nFILO 4\r\nM LOOP L,C\r\nMINE\r\nBACK 2\r\nJMP S\r\nH RADAR\r\n"
                   "IRET\r\n"},
        {"SNIPER", "S SEEK F,TANK\r\nJZ F\r\nSEEK R,TANK\r\nJZ R\r\nRADAR\r\nJMP S\r\n"
                   "R TRGT 1\r\nF FILO X\r\nJMP S\r\n"},
        {"SITTER", "S RADAR\r\nJMP S\r\n"},
    };
    for (const auto& p : programs) {
      const std::string source = p[1];
      ProgramText text;
      DecodeSourceFile(std::span(reinterpret_cast<const uint8_t*>(source.data()), source.size()),
                       text);
      // One static buffer serves every program and every Folder. Each result is encoded and
      // written before the next pass compiles over it, so nothing may keep a reference to it
      // across passes.
      static CompiledProgram out;
      CompileRecords(text, out);
      const std::vector<uint8_t> bytes =
          EncodeCodeFile(std::span<const CodeRecord>(out.records, size_t(out.count)));
      std::ofstream(std::string(p[0]) + ".cod", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
  }
  ~Folder() {
    // The process leaves the folder before deleting it, so that later relative paths don't start
    // from a removed directory. The error code overload keeps a failed removal from throwing out
    // of the destructor.
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Runs a command with its JSON output thrown away.
int Quiet(int (*command)(const std::vector<std::string>&), const std::vector<std::string>& args) {
  std::ostringstream sink;
  // Swapping the stream buffer catches what the command writes through std::cout. The old buffer
  // must go back before sink is destroyed, or std::cout would be left pointing at a dead object.
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  const int status = command(args);
  std::cout.rdbuf(saved);
  return status;
}

// hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the job count
// valid.
unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

void BM_VersusDuelsPerCore(benchmark::State& state) {
  Folder folder;
  const int pairs = 600;
  const unsigned jobs = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    Quiet(VersusCommand, {"HUNTER", "HUNTER2", "--gauntlet", "WANDER", "SNIPER", "SITTER",
                          "--duels", std::to_string(pairs), "--fixed", "--max-turns", "2000",
                          "--json", "--jobs", std::to_string(jobs)});
  }
  // Each of the 600 pairs counts as two duels, so an iteration adds 1200; with 4 jobs that is 300
  // per job. kIsRate then divides by the elapsed time, which UseRealTime makes wall time, because
  // the calling thread's CPU time would miss work done on other threads.
  state.counters["duels/s/core"] = benchmark::Counter(
      2.0 * pairs * state.iterations() / jobs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VersusDuelsPerCore)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TournamentDuelsPerCore(benchmark::State& state) {
  Folder folder;
  const unsigned jobs = static_cast<unsigned>(state.range(0));
  const int duels = 20;  // 20 pairings of 20 duels
  for (auto _ : state) {
    Quiet(TournamentCommand, {"HUNTER", "HUNTER2", "WANDER", "SNIPER", "SITTER", "--duels",
                              std::to_string(duels), "--max-turns", "2000", "--json", "--jobs",
                              std::to_string(jobs)});
  }
  // Five entrants give 5 x 4 = 20 pairings, so an iteration counts 400 duels, or 100 per job with
  // 4 jobs. The 20.0 must change with the list of entrants.
  state.counters["duels/s/core"] = benchmark::Counter(
      20.0 * duels * state.iterations() / jobs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TournamentDuelsPerCore)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same tournament through the korvanta program beside this benchmark: in one process,
// and planned, run job by job through GNU Parallel and merged. "ratio" is their times'.
void BM_TournamentGnuParallel(benchmark::State& state) {
  std::error_code ec;
  // An absolute path is needed, because Folder changes the current directory before the commands
  // run. read_symlink reports failure through ec, which is tested first below.
  const fs::path korvanta = fs::read_symlink("/proc/self/exe", ec).parent_path() / "korvanta";
  if (ec || !fs::exists(korvanta) || std::system("command -v parallel >/dev/null 2>&1") != 0) {
    state.SkipWithError("needs the korvanta program beside the benchmark and GNU Parallel");
    return;
  }
  Folder folder;
  const std::string k = korvanta.string();
  // Both runs get the same job count, at most 8, so the ratio compares the way of spreading the
  // work and not the number of workers.
  const std::string jobs = std::to_string(std::min(8u, Cores()));
  const std::string entrants =
      " HUNTER HUNTER2 WANDER SNIPER SITTER HUNTER WANDER --duels 255 --max-turns 20000";
  const std::string one = k + " tournament" + entrants + " --jobs " + jobs + " > one.txt";
  // GNU Parallel puts each line of the plan in place of {} and passes on outputs as jobs finish,
  // so the merge can't rely on the plan's order.
  const std::string spread = k + " tournament" + entrants + " --plan | parallel --will-cite -j " +
                             jobs + " " + k + " tournament --run-job {} | " + k +
                             " tournament --merge - > spread.txt";
  double oneSeconds = 0, spreadSeconds = 0;
  bool same = true;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(one.c_str()) != 0) state.SkipWithError("the one-process run failed");
    auto t1 = std::chrono::steady_clock::now();
    if (std::system(spread.c_str()) != 0) state.SkipWithError("the GNU Parallel run failed");
    auto t2 = std::chrono::steady_clock::now();
    oneSeconds += std::chrono::duration<double>(t1 - t0).count();
    spreadSeconds += std::chrono::duration<double>(t2 - t1).count();
    // Compared after t2, so outside both timed spans. One difference in any iteration leaves same
    // false to the end.
    same &= std::system("cmp -s one.txt spread.txt") == 0;
  }
  if (!same) state.SkipWithError("the merged table differs from the one-process table");
  state.counters["one_s"] = oneSeconds / state.iterations();
  state.counters["parallel_s"] = spreadSeconds / state.iterations();
  // A ratio of the summed times: 30 s in one process against 33 s spread gives 1.1, the tenth
  // named at the top.
  state.counters["ratio"] = spreadSeconds / oneSeconds;
}
BENCHMARK(BM_TournamentGnuParallel)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
