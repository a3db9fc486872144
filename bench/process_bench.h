// What the whole-process benchmarks share: running a korvanta of this build (and of an older
// build named by KORVANTA_OLD_BUILD, for a side-by-side figure), a scratch play folder with
// the programs they fight with, and printing a figure against its goal.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

// A build to measure: its folder and the name it is reported by.
struct Build {
  std::string label;
  fs::path dir;
  fs::path Korvanta() const { return dir / "korvanta"; }
};

// This build (beside the benchmark) first, then the old one when KORVANTA_OLD_BUILD is set.
inline std::vector<Build> Builds(const char* argv0) {
  std::vector<Build> builds{{"new", fs::absolute(fs::path(argv0)).parent_path()}};
  if (const char* old = std::getenv("KORVANTA_OLD_BUILD"); old && *old) {
    builds.push_back({"old", fs::absolute(old)});
  }
  return builds;
}

struct RunResult {
  int status = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user + system of the process and its threads
  std::string out;
};

inline pid_t Spawn(const std::vector<std::string>& args, const fs::path& cwd,
                   const std::vector<std::string>& env, const fs::path& outFile) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  for (const std::string& e : env) envStrings.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int fd =
        open(outFile.empty() ? "/dev/null" : outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      close(fd);
    }
    const int nul = open("/dev/null", O_WRONLY);
    if (nul >= 0) dup2(nul, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

inline double Seconds(const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; }

// Runs the command to its end; its standard output is kept.
inline RunResult Run(const std::vector<std::string>& args, const fs::path& cwd,
                     const std::vector<std::string>& env = {}) {
  const fs::path outFile = cwd / ".bench-out";
  RunResult r;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = Spawn(args, cwd, env, outFile);
  int status = 0;
  rusage use{};
  if (pid > 0 && wait4(pid, &status, 0, &use) == pid) {
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.cpuSeconds = Seconds(use.ru_utime) + Seconds(use.ru_stime);
  }
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream in(outFile);
  r.out.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(outFile);
  return r;
}

// CPU seconds a running process (all its threads) has used so far; -1 when it is gone.
inline double ProcessCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < text.size()) {
    const size_t end = text.find(' ', at);
    fields.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (fields.size() < 13) return -1;
  // Fields 14 and 15 of the line (utime, stime) follow the state, 11 and 12 after it.
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// `rounds` rounds in which each build runs once, so that every build sees the same load; the
// order alternates, so neither always follows the other. `run(build, round)` returns false to
// stop; then so does this.
template <typename Run>
bool TakeTurns(size_t builds, int rounds, Run run) {
  for (int i = 0; i < rounds; ++i) {
    for (size_t k = 0; k < builds; ++k) {
      if (!run(i % 2 ? builds - 1 - k : k, i)) return false;
    }
  }
  return true;
}

// A scratch play folder, removed at the end.
struct PlayFolder {
  fs::path dir;
  PlayFolder() {
    char name[] = "/tmp/korvanta-bench-XXXXXX";
    dir = mkdtemp(name);
  }
  ~PlayFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Write(const std::string& file, const std::string& text) const {
    std::ofstream(dir / file) << text;
  }
};

// Compiles NAME.prg sources in the folder with the given build's compiler.
inline bool Compile(const Build& b, const PlayFolder& play, const std::vector<std::string>& names) {
  std::vector<std::string> args{b.Korvanta().string(), "compile"};
  for (const std::string& n : names) args.push_back(n + ".prg");
  return Run(args, play.dir).status == 0;
}

// The sum of every "turns": N in a duel's JSON summary.
inline long TurnsIn(const std::string& json) {
  long total = 0;
  for (size_t at = 0; (at = json.find("\"turns\":", at)) != std::string::npos;) {
    at += 8;
    total += std::strtol(json.c_str() + at, nullptr, 10);
  }
  return total;
}

// 49 instant instructions, a FILO over 9 cells and the JMP back: every turn runs the full
// budget of 50 and fires, so each tank always has 3 shells in the air. The tanks stand in
// different columns facing north and never hit each other.
inline std::string LimitProgram() {
  const char* block[7] = {"SEEK F,ROCK", "LOOK R,A",    "TOUCH B,USED", "ADD A,3",
                          "CMP A,B",     "SEEK L,TANK", "MOV B,X"};
  std::string text;
  for (int i = 0; i < 49; ++i) {
    text += (i == 0 ? "TOP      " : "         ");
    text += block[i % 7];
    text += '\n';
  }
  text += "         FILO 9\n         JMP TOP\n";
  return text;
}

// A hunter and a wanderer: move, turn, sense, fire and lay mines, turn after turn.
inline const char* kHunter =
    "         IFSHT H\n"
    "S        SEEK F,TANK\n"
    "         JZ SHOOT\n"
    "         RADAR\n"
    "         JNZ AIM\n"
    "         TOUCH F,USED\n"
    "         JZ TURN\n"
    "         FORWD 2\n"
    "         LOOK R,2\n"
    "         CMP X,4\n"
    "         JNZ S\n"
    "         TRGT 1\n"
    "         JMP S\n"
    "TURN     RIGHT 1\n"
    "         JMP S\n"
    "AIM      ABS A,X\n"
    "         SGN B,Y\n"
    "         FIRE 3\n"
    "         JMP S\n"
    "SHOOT    FILO X\n"
    "         JMP S\n"
    "H        LEFT 1\n"
    "         IRET\n";
inline const char* kWanderer =
    "         IFRAD H\n"
    "S        MOV C,3\n"
    "L        FORWD 1\n"
    "         TOUCH R,EMPTY\n"
    "         JNZ N\n"
    "         RIGHT 1\n"
    "N        SEEK L,BARREL\n"
    "         JNZ M\n"
    "         TLFT 1\n"
    "         FILO 4\n"
    "         TRGT 1\n"
    "M        LOOP L,C\n"
    "         MINE\n"
    "         BACK 2\n"
    "         JMP S\n"
    "H        PUSH A\n"
    "         RADAR\n"
    "         POP A\n"
    "         IRET\n";

// The limit program's quiet twin: the full budget of instructions every turn, then a WAIT.
inline std::string QuietProgram() {
  const char* block[7] = {"LOOK R,A",    "TOUCH B,USED", "ADD A,3", "CMP A,B",
                          "SEEK L,TANK", "MOV B,X",      "SUB C,1"};
  std::string text;
  for (int i = 0; i < 49; ++i) {
    text += (i == 0 ? "TOP      " : "         ");
    text += block[i % 7];
    text += '\n';
  }
  text += "         WAIT\n         JMP TOP\n";
  return text;
}

// One line of the figure table: the goal and every build's figure.
inline void PrintFigure(const std::string& figure, const std::string& goal,
                        const std::vector<std::pair<std::string, std::string>>& values, bool met) {
  std::printf("%-58s goal %-16s", figure.c_str(), goal.c_str());
  for (const auto& [label, value] : values) std::printf("  %s %-14s", label.c_str(), value.c_str());
  std::printf("  %s\n", met ? "met" : "NOT MET");
  std::fflush(stdout);
}

}  // namespace bench
