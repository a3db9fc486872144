// The game in a real window under Xvfb with SDL's software renderer, muted, at the default
// scale: the CPU time of the whole process (game and renderer) as a share of one core, on the
// untouched main menu (30 s, the credits left by Esc), during the credits' scroll and during the
// first demo battle. Goals: under 0.5 %, 3 % and 5 %. The builds run side by side, each on its
// own X server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "process_bench.h"

using namespace bench;

namespace {

// An X server of its own; its display number comes back through a pipe.
struct XServer {
  pid_t pid = -1;
  std::string display;
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int nul = open("/dev/null", O_WRONLY);
      dup2(nul, 1);
      dup2(nul, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buffer[32] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    if (n <= 0) return false;
    display = ":" + std::string(buffer, buffer + n);
    while (!display.empty() && (display.back() == '\n' || display.back() == ' ')) {
      display.pop_back();
    }
    return true;
  }
  ~XServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

struct Window {
  XServer x;
  PlayFolder play;
  pid_t game = -1;
  double cpuAtStart = -1, cpuAtEnd = -1;
};

std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f %%", share * 100);
  return text;
}

// Presses Esc in the game's window (through xdotool) until the main menu is up: the title may
// take the first press, the credits end at the next, and the menu does nothing with Escape.
bool EndCredits(const Window& w) {
  const std::vector<std::string> env{"DISPLAY=" + w.x.display};
  if (Run({"/usr/bin/xdotool", "search", "--sync", "--name", "^Korvanta"}, w.play.dir, env).status)
    return false;
  for (int press = 0; press < 3; ++press) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (Run({"/usr/bin/xdotool", "search", "--name", "^Korvanta", "windowfocus", "--sync", "key",
             "Escape"},
            w.play.dir, env)
            .status != 0)
      return false;
  }
  return true;
}

// Starts every build's game, measures from `from` to `to` seconds after the start.
std::vector<double> Measure(const std::vector<Build>& builds, const std::vector<std::string>& args,
                            bool leaveCredits, double from, double to) {
  std::vector<Window> windows(builds.size());
  for (size_t i = 0; i < builds.size(); ++i) {
    if (!windows[i].x.Start()) return {};
    std::vector<std::string> full{builds[i].Korvanta().string()};
    full.insert(full.end(), args.begin(), args.end());
    windows[i].game = Spawn(full, windows[i].play.dir,
                            {"DISPLAY=" + windows[i].x.display, "SDL_RENDER_DRIVER=software"}, {});
  }
  bool credits = true;
  for (Window& w : windows) credits = (!leaveCredits || EndCredits(w)) && credits;
  std::this_thread::sleep_for(std::chrono::duration<double>(from));
  for (Window& w : windows) w.cpuAtStart = ProcessCpu(w.game);
  std::this_thread::sleep_for(std::chrono::duration<double>(to - from));
  for (Window& w : windows) w.cpuAtEnd = ProcessCpu(w.game);
  std::vector<double> shares;
  for (Window& w : windows) {
    kill(w.game, SIGTERM);
    waitpid(w.game, nullptr, 0);
    const bool ok = credits && w.cpuAtStart >= 0 && w.cpuAtEnd >= 0;
    shares.push_back(ok ? (w.cpuAtEnd - w.cpuAtStart) / (to - from) : -1);
  }
  return shares;
}

}  // namespace

int main(int, char** argv) {
  const std::vector<Build> builds = Builds(argv[0]);
  struct Case {
    const char* figure;
    double goal;
    std::vector<std::string> args;
    bool leaveCredits;
    double from, to;
  };
  // The menu and the battle leave the credits by Esc. Idle limit 250 keeps the demos away;
  // with 3 the first demo battle runs from about 22 s. The credits scroll for 84 s after the
  // title.
  const Case cases[] = {
      {"main menu idling in a window, muted, CPU of one core",
       0.005,
       {"250", "--mute"},
       true,
       12,
       42},
      {"the credits scrolling in a window, CPU of one core",
       0.03,
       {"250", "--mute"},
       false,
       10,
       40},
      {"demo battle in a window (Xvfb, software), CPU of one core",
       0.05,
       {"3", "--mute"},
       true,
       25,
       43},
  };
  for (const Case& c : cases) {
    if (access("/usr/bin/xdotool", X_OK) != 0) {
      std::printf("%-58s skipped: no xdotool\n", c.figure);
      continue;
    }
    const std::vector<double> shares = Measure(builds, c.args, c.leaveCredits, c.from, c.to);
    if (shares.size() != builds.size()) {
      std::printf("%-58s skipped: no Xvfb\n", c.figure);
      continue;
    }
    std::vector<std::pair<std::string, std::string>> values;
    for (size_t i = 0; i < builds.size(); ++i)
      values.emplace_back(builds[i].label, Percent(shares[i]));
    char goal[32];
    std::snprintf(goal, sizeof goal, "< %g %%", c.goal * 100);
    PrintFigure(c.figure, goal, values, shares[0] >= 0 && shares[0] < c.goal);
  }
  return 0;
}
