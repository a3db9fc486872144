// The korvanta program: the game in its window or headless, and the command-line tools.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/compile_command.h"
#include "app/debug_command.h"
#include "app/disasm_command.h"
#include "app/duel_command.h"
#include "app/field_command.h"
#include "app/language_help.h"
#include "app/launch.h"
#include "app/lint_command.h"
#include "app/music_log.h"
#include "app/replay_command.h"
#include "app/test_command.h"
#include "app/tool_folders.h"
#include "app/tournament_command.h"
#include "app/versus_command.h"
#include "host/common/safe_write.h"
#include "host/sdl/window_module.h"
#include "shell/game.h"

namespace {

// Decides from the first argument whether korvanta acts as a command-line tool or as the game.
// main looks that argument up in the table of subcommands, which the help also reads, and passes
// the rest to the matching function, whose output is then checked for write errors. Without a
// match the command line goes to RunGameMode, which splits options from the start-up numbers and
// runs the game on the chosen host. The shared data folders and the debugger's window function are
// set before either path.
constexpr int kUsageStatus = 2;

using CommandFn = int (*)(const std::vector<std::string>&);

// Declared ahead because the two need each other: the table holds HelpCommand's address, and
// HelpCommand walks the table.
int HelpCommand(const std::vector<std::string>& args);

// One row of the table. usage is the text beside the name in the help; run gets the arguments
// after the command name and returns the exit status.
struct Subcommand {
  const char* name;
  const char* usage;
  CommandFn run;
};

// Built on the first call and shared afterwards. The rows' order is their order in the help. A
// name added here is also taken away from the game, since main tries the table first.
const std::vector<Subcommand>& Subcommands() {
  static const std::vector<Subcommand> list = {
      {"compile", "compile a program (.prg) into a code file (.cod)", &CompileCommand},
      {"disasm", "list a code file (.cod) as program text", &DisasmCommand},
      {"lint", "every error of a program, and its lints", &LintCommand},
      {"duel", "fight two code files headless, show the result or a web page", &DuelCommand},
      {"replay", "check a recorded duel turn by turn, or make it a web page", &ReplayCommand},
      {"versus", "A/B test two versions of a program on a gauntlet", &VersusCommand},
      {"debug", "step a duel of two code files forward and back", &DebugCommand},
      {"tournament", "fight code files against each other, a table or a web page",
       &TournamentCommand},
      {"test", "check a program's expectations over duels (FILE.ktest)", &TestCommand},
      {"music-log", "the FM register writes of a music module, tick by tick", &MusicLogCommand},
      {"field", "make a field, or show one as text or a picture", &FieldCommand},
      {"help", "this text, a command's help, or the language (help FILO)", &HelpCommand},
  };
  return list;
}

void PrintHelp(std::ostream& out) {
  out << "Korvanta " KORVANTA_VERSION
         ", a game of programmed tank duels.\n"
         "\n"
         "Usage:\n"
         "  korvanta [OPTIONS] [IDLE [FMINDEX [FMDATA [DIVISOR]]]]   the game\n";
  for (const Subcommand& s : Subcommands()) {
    // Pads the command column to 26 characters: "  korvanta duel ..." is 19 long and gets 7
    // blanks, while tournament makes 25 and gets one. A longer name would keep one blank but push
    // its text out of line.
    std::string head = std::string("  korvanta ") + s.name + " ...";
    head.resize(std::max<size_t>(head.size() + 1, 26), ' ');
    out << head << s.usage << '\n';
  }
  out << "\n"
         "The four numbers tune the game at start-up: the main menu's idle time before a\n"
         "demo (3..250, in 2.4 s steps, default 100), the FM chip's index and data delays\n"
         "(1..6, default 6; 1..36, default 36) and the sample timer divisor (50..250,\ndefault "
         "115).\n"
         "A number that is not accepted is ignored.\n"
         "\n"
         "Options:\n"
         "  -h, --help          show this text and leave\n"
         "      --version       show the version and leave\n"
         "      --wav FILE      also record all sound into FILE (16-bit stereo, 49716 Hz)\n"
         "      --play-folder   play in $XDG_DATA_HOME/korvanta (~/.local/share/korvanta),\n"
         "                      made when missing, instead of the current directory\n"
         "Window:\n"
         "      --fullscreen    start in full screen (Alt+Enter switches at any time)\n"
         "      --scale N       start with a 320N x 240N window (1..16, default 3)\n"
         "      --mute          no sound output\n"
         "Without a window:\n"
         "      --headless      run on a virtual clock that jumps from event to event\n"
         "      --script FILE   input to feed the game (commands below)\n"
         "      --snap-dir DIR  where snap and dump write (default: the current directory)\n"
         "      --max-seconds S stop after S seconds of emulated time with exit status 9\n"
         "                      (default 3600)\n"
         "\n"
         "Script commands, one a line; '#' after a blank starts a comment (\\# types one):\n"
         "  wait S          let S seconds of emulated time pass (decimal)\n"
         "  key NAME        press and release a key: F1..F12, Enter, Esc, Up, Down, Left,\n"
         "                  Right, Home, End, PgUp, PgDn, Ins, Del, Tab, Backspace, Space,\n"
         "                  a letter or a digit, with Shift+, Ctrl+ or Alt+ before it\n"
         "  type TEXT       type the characters as on a US keyboard\n"
         "  mouse X Y       move the pointer to screen pixel X, Y (0..319, 0..199)\n"
         "  click left|right, press left|right, release left|right   the mouse buttons\n"
         "  keycode C S     a raw keystroke: character and scan code (decimal or 0x hex)\n"
         "  flags F         write the BIOS keyboard flags byte\n"
         "  settle          run until the game has taken every waiting keystroke (<= 5 s)\n"
         "  snap FILE.png   save the screen as a PNG (320x200, text mode 640x400)\n"
         "  dump FILE.vga   save the raw screen: 64000 bytes of VRAM, 768 bytes of DAC\n"
         "  quit            ask the game to close, as the window's close button does\n"
         "Timing: a key goes down when its line comes up, is released 0.05 s later, and\n"
         "the next line comes 0.05 s after that (type: 0.1 s a character). mouse, press,\n"
         "release, keycode and quit take 0.1 s; click holds the button 0.1 s and takes\n"
         "0.2 s; flags, snap and dump take no time. When the script ends the game runs on\nuntil "
         "it leaves.\n"
         "\n"
         "Each command has its own help: korvanta COMMAND --help, or korvanta help COMMAND.\n"
         "The tank language: korvanta help language (man korvanta-language), or one\n"
         "instruction's entry: korvanta help FILO. A first program: docs/tutorial.md.\n"
         "\n"
         "Exit status: 0, or the game's own exit code; 2 for a bad command line or script,\n"
         "9 when --max-seconds ran out. In text mode at the end the screen is printed.\n";
}

// Tries the word as a command, then as "language", then as a topic of the reference, so a
// command's name hides a topic of the same name. Arguments after the first are ignored.
int HelpCommand(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintHelp(std::cout);
    return 0;
  }
  for (const Subcommand& s : Subcommands()) {
    // Each tool answers --help itself. The help command is passed over, so `help help` goes on to
    // the language lookup instead of calling this function again with "--help" as the word.
    if (args[0] == s.name && s.run != &HelpCommand) return s.run({"--help"});
  }
  if (args[0] == "language") {
    std::cout << LanguageReference();
    return 0;
  }
  if (const std::string entry = LanguageEntry(args[0]); !entry.empty()) {
    std::cout << entry;
    return 0;
  }
  std::cerr << "korvanta help: no command " << host::EscapeForTerminal(args[0])
            << ", nor an instruction or topic of the language\nSee korvanta --help, or korvanta "
               "help language.\n";
  return kUsageStatus;
}

// Tells a negative number from an option by the first two characters only: "-5" passes, "-x" and a
// lone "-" do not. "-5x" passes too and reaches RunGame as text.
bool LooksLikeNumber(const std::string& s) {
  return s.size() >= 2 && s[0] == '-' && std::isdigit(static_cast<unsigned char>(s[1]));
}

int RunGameMode(int argc, char** argv) {
  CLI::App app{"korvanta"};
  app.set_help_flag();
  // Arguments CLI11 does not know land in remaining() instead of failing the parse; the loop below
  // sorts them into numbers and unknown options.
  app.allow_extras();
  HostOptions options;
  AddHostOptions(app, options, true);
  if (int status; !ParseHostCommandLine("korvanta", app, options, argc, argv, PrintHelp, status))
    return status;

  std::vector<std::string> numbers;
  bool positionalOnly = false;
  for (const std::string& arg : app.remaining()) {
    // The first "--" is dropped and ends the option check, so after it even "-x" is kept among the
    // numbers.
    if (!positionalOnly && arg == "--") {
      positionalOnly = true;
    } else if (!positionalOnly && arg.size() > 1 && arg[0] == '-' && !LooksLikeNumber(arg)) {
      std::cerr << "korvanta: unknown option " << host::EscapeForTerminal(arg)
                << "\nSee korvanta --help.\n";
      return kUsageStatus;
    } else {
      numbers.push_back(arg);
    }
  }
  pc::MachineSettings settings;
  settings.readOnlyDirs = ReadOnlyFolders(argv[0]);
  return RunOnHost("korvanta", "korvanta --headless", options, settings,
                   [&numbers] { RunGame(numbers); });
}

// A tool's output that could not be written (a full disk, a closed pipe) is a failure.
int CheckedOutput(int status) {
  // cout is flushed first because it may pass its bytes into stdout's buffer, which the fflush
  // then empties.
  std::cout.flush();
  const bool lost = !std::cout.good() || std::fflush(stdout) != 0 || std::ferror(stdout);
  if (!lost) return status;
  std::fprintf(stderr, "korvanta: the output could not be written (%s)\n",
               errno ? std::strerror(errno) : "write error");
  // The tool's own failure status wins: 0 becomes 2 here, but 1 stays 1.
  return status != 0 ? status : kUsageStatus;
}

}  // namespace

// The debugger's window, lent from the window module.
int DebugWindow(const char* title, int width, int height, int scale, bool fullscreen,
                const std::function<bool(const DebugWindowEvent&)>& handle,
                const std::function<void(std::vector<uint8_t>& rgb)>& draw) {
  // A failed display check and a module that cannot be loaded both end with status 2, before
  // handle or draw is called.
  if (!host::DisplayNamed(std::cerr, "korvanta debug --script")) return kUsageStatus;
  const host::WindowModule* window = LoadWindowModule("korvanta debug", "korvanta debug --script");
  if (!window) return kUsageStatus;
  return window->runFrameWindow(
      title, width, height, scale, fullscreen,
      [&handle](const host::FrameWindowInput& in) {
        // Filled by position, so this order must match the fields of DebugWindowEvent. The answer
        // of handle goes back to the window module unchanged.
        return handle({in.click, in.key, in.shift, in.x, in.y});
      },
      draw);
}

// Only the first argument can name a command: `korvanta --mute duel` starts the game mode, with
// duel kept among its numbers.
int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  ToolDataFolders() = ReadOnlyFolders(argv[0]);
  debugWindowRunner = &DebugWindow;
  if (argc >= 2) {
    std::string first = argv[1];
    for (const Subcommand& s : Subcommands()) {
      if (first == s.name) {
        // The tool sees only what follows its name; with argc 2 both pointers are equal and the
        // list is empty.
        return CheckedOutput(s.run(std::vector<std::string>(argv + 2, argv + argc)));
      }
    }
  }
  return RunGameMode(argc, argv);
}
