// What the two programs share when they start the emulated PC.
#include "app/launch.h"

#include <dlfcn.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/play_folder.h"
#include "host/common/safe_write.h"
#include "host/headless/headless_host.h"
#include "host/sdl/window_module.h"

namespace {

// Turns command-line options into a running emulated PC, in a window or headless. Both mains
// ignore the file-size signal first, then add, parse and check the options, and end in RunOnHost,
// which may move into the play folder before it hands the callback to one host. The headless host
// is called directly, while the window host comes from a module that LoadWindowModule finds,
// checks against this program's version and keeps loaded.
constexpr int kUsageStatus = 2;

}  // namespace

// The signal is ignored for the whole process, so a write that crosses the limit returns an error
// (EFBIG) to its caller. Both mains call this before anything else.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

bool EnterPlayFolder(std::string& error) {
  namespace fs = std::filesystem;
  const fs::path folder = PlayFolderPath();
  if (folder.empty()) {
    error = "neither XDG_DATA_HOME nor HOME is set";
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A folder that already exists is no error. Both steps share ec, so the test below reports
  // whichever failed, and the directory stays as it was when the folder could not be made.
  if (!ec) fs::current_path(folder, ec);
  if (ec) {
    error = folder.string() + ": " + ec.message();
    return false;
  }
  return true;
}

namespace {

// The program's own file; empty when /proc does not say (the command line's name is no safe
// guide to where the program lies).
std::filesystem::path ProgramFile() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

}  // namespace

const host::WindowModule* LoadWindowModule(const std::string& program,
                                           const std::string& withoutWindow) {
  // Only a success is remembered; after a failure the next call searches and reports again.
  static const host::WindowModule* loaded = nullptr;
  if (loaded) return loaded;
  namespace fs = std::filesystem;
  const fs::path exe = ProgramFile();
  std::vector<fs::path> candidates;
  // A program at /opt/k/bin/korvanta gives /opt/k/bin, then /opt/k joined with KORVANTA_MODULEDIR,
  // then the full folder fixed at build time. When the program's own place is unknown, only the
  // last is tried.
  if (!exe.empty()) {
    candidates.push_back(exe.parent_path() / host::kWindowModuleFile);
    candidates.push_back(exe.parent_path().parent_path() / KORVANTA_MODULEDIR /
                         host::kWindowModuleFile);
  }
  candidates.push_back(fs::path(KORVANTA_FULL_MODULEDIR) / host::kWindowModuleFile);
  // The first that is there; when none is, the installed one is what is missing.
  fs::path chosen = candidates.size() > 1 ? candidates[1] : candidates[0];
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (candidate.is_absolute() && fs::exists(candidate, ec)) {
      chosen = candidate;
      break;
    }
  }
  const std::string file = chosen.string();
  std::string problem;
  // Bound at once: a module that does not fit this program fails here, not half-way through.
  if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    using Entry = const host::WindowModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, host::kWindowModuleEntry));
    const host::WindowModule* table = entry ? entry() : nullptr;
    // The module is kept only if it has the entry point, returns a table and matches this version.
    // Otherwise the message is built and the module closed again.
    if (table && host::WindowModuleMatches(*table, KORVANTA_VERSION)) {
      loaded = table;
      return loaded;
    }
    problem = entry ? file + ": a window module of another build of korvanta"
                    : file + ": no entry point " + host::kWindowModuleEntry;
    dlclose(handle);
  } else {
    const char* reason = dlerror();
    problem = reason ? reason : "cannot be loaded";
    // The file is put in front only when the loader's text does not name it already, so the
    // message does not repeat the path.
    if (problem.find(file) == std::string::npos) problem = file + ": " + problem;
  }
  std::cerr << program << ": cannot load the window module (" << problem << "); " << withoutWindow
            << " runs without a window\n";
  return nullptr;
}

// Lists each base folder followed by its demo folder: for /usr/bin/korvanta that is /usr/bin,
// /usr/share/korvanta and KORVANTA_DATADIR, each with its demo. Folders are not checked for
// existence and may repeat. Call it before the play folder is entered, because without ProgramFile
// a relative argv0 is resolved against the current directory.
std::vector<std::string> ReadOnlyFolders(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = ProgramFile();
  if (exe.empty()) exe = std::filesystem::absolute(argv0, ec);
  std::vector<std::string> folders;
  // Beside the program (the build folder), then the installed data folder, found both
  // relative to the program (an install moved to another prefix) and where it was built for.
  const std::filesystem::path besideExe = exe.parent_path();
  for (const std::filesystem::path& base :
       {besideExe, besideExe.parent_path() / "share" / "korvanta",
        std::filesystem::path(KORVANTA_DATADIR)}) {
    if (base.empty()) continue;
    folders.push_back(base.string());
    folders.push_back((base / "demo").string());
  }
  return folders;
}

// The links between options make CLI11 refuse wrong mixes while parsing: --script without
// --headless, or --scale with it. --help and --version are plain flags that take effect only when
// ParseHostCommandLine reads them after a successful parse.
void AddHostOptions(CLI::App& app, HostOptions& o, bool withSound) {
  app.add_flag("-h,--help", o.help);
  app.add_flag("--version", o.version);
  auto* headless = app.add_flag("--headless", o.headless);
  app.add_option("--script", o.script)->needs(headless);
  app.add_option("--snap-dir", o.snapDir)->needs(headless);
  app.add_option("--max-seconds", o.maxSeconds)->needs(headless);
  if (withSound) app.add_option("--wav", o.wav);
  app.add_flag("--fullscreen", o.fullscreen)->excludes(headless);
  app.add_option("--scale", o.scale)->check(CLI::Range(1, 16))->excludes(headless);
  if (withSound) app.add_flag("--mute", o.mute);
  app.add_flag("--play-folder", o.playFolder);
  app.add_option("--screenshot-at", o.screenshot)->expected(2)->excludes(headless);
}

bool CheckHostOptions(const std::string& program, HostOptions& o) {
  // Written as !(x > 0) so that NaN, which is not greater than 0, is refused too; isfinite stops
  // infinity.
  if (!(o.maxSeconds > 0) || !std::isfinite(o.maxSeconds)) {
    std::cerr << program << ": --max-seconds needs a positive number of seconds\n";
    return false;
  }
  if (o.screenshot.empty()) return true;
  try {
    size_t used = 0;
    o.screenshotAt = std::stod(o.screenshot[0], &used);
    // For "2.5s" stod stops after 3 of 4 characters. The throw sends that and a negative time to
    // the same message as a text stod itself refuses.
    if (used != o.screenshot[0].size() || o.screenshotAt < 0) throw std::invalid_argument("");
  } catch (const std::exception&) {
    std::cerr << program << ": --screenshot-at needs seconds and a file\n";
    return false;
  }
  return true;
}

bool ParseHostCommandLine(const std::string& program, CLI::App& app, HostOptions& options, int argc,
                          char** argv, const std::function<void(std::ostream&)>& help,
                          int& status) {
  // Set before parsing so that a parse error and a failed CheckHostOptions both leave 2. When the
  // result is true, the value is not meant to be used.
  status = kUsageStatus;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::cerr << program << ": " << host::EscapeForTerminal(e.what()) << "\nSee " << program << " --help.\n";
    return false;
  }
  if (options.help || options.version) {
    if (options.help) {
      help(std::cout);
    } else {
      std::cout << program << " " KORVANTA_VERSION "\n";
    }
    status = 0;
    return false;
  }
  return CheckHostOptions(program, options);
}

int RunOnHost(const std::string& program, const std::string& withoutWindow,
              const HostOptions& given, pc::MachineSettings settings,
              const std::function<void()>& run) {
  HostOptions o = given;
  settings.programName = program;
  // Paths are made absolute before EnterPlayFolder changes the current directory; afterwards they
  // would point into the play folder. Started in /tmp/a, "in.txt" becomes /tmp/a/in.txt, and the
  // default snapDir "." still means /tmp/a.
  if (o.playFolder) {
    // The files named on the command line are where the command was given.
    for (std::string* path : {&o.script, &o.wav, &o.snapDir}) {
      std::error_code ec;
      if (!path->empty()) *path = std::filesystem::absolute(*path, ec).string();
    }
    if (o.screenshot.size() == 2) {
      std::error_code ec;
      o.screenshot[1] = std::filesystem::absolute(o.screenshot[1], ec).string();
    }
    std::string error;
    if (!EnterPlayFolder(error)) {
      std::cerr << program << ": cannot enter the play folder: " << host::EscapeForTerminal(error)
                << '\n';
      return kUsageStatus;
    }
  }
  // This branch returns before the display check and the module search, so headless runs need
  // neither.
  if (o.headless) {
    host::HeadlessRun headless;
    headless.scriptPath = o.script;
    headless.wavPath = o.wav;
    headless.options.snapDir = o.snapDir;
    headless.options.maxSeconds = o.maxSeconds;
    headless.settings = settings;
    headless.settings.startTime = kHeadlessStartTime;
    return host::RunHeadless(headless, run, std::cout, std::cerr);
  }
  if (!host::DisplayNamed(std::cerr, withoutWindow.c_str())) return kUsageStatus;
  const host::WindowModule* window = LoadWindowModule(program, withoutWindow);
  if (!window) return kUsageStatus;
  host::SdlRun sdl;
  sdl.options.fullscreen = o.fullscreen;
  sdl.options.scale = o.scale;
  sdl.options.mute = o.mute;
  sdl.options.wavPath = o.wav;
  sdl.settings = settings;
  // expected(2) lets the option through only with two values, so a list that is not empty has an
  // index 1.
  if (!o.screenshot.empty()) {
    sdl.options.screenshotAt = o.screenshotAt;
    sdl.options.screenshotPath = o.screenshot[1];
  }
  return window->runSdl(sdl, run, std::cout, std::cerr);
}
