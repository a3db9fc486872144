/*
 * Sets up one duel of two programs and lets it be stepped forward and back, in a window or from a
 * script without one. The duel comes either from DebugCommand's arguments or from the replay of
 * the last duel, and both ways meet in RunDebugger, which loads the art, builds the Debugger and
 * hands it to RunScript or to the window runner. The window's keys and the script's "key" lines
 * both go through DebugKey, and both draw with DebugFrameRgb, so a script sees what the window
 * shows. A source is attached to a program only when it compiles to that program's very code.
 */
#include "app/debug_command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/arena_inputs.h"
#include "app/replay_files.h"
#include "app/source_warnings.h"
#include "app/tool_folders.h"
#include "app/trace_json.h"
#include "app/user_files.h"
#include "base/data_file.h"
#include "debug/debug_view.h"
#include "host/common/png.h"
#include "host/common/safe_write.h"
#include "lang/compiler.h"
#include "lang/program_check.h"
#include "lang/source_file.h"
#include "pc/dos_files.h"

namespace fs = std::filesystem;

// While this is null, RunDebugger can only run scripts. A host with a window has to set it before
// the debugger starts.
DebugWindowRunner debugWindowRunner = nullptr;

namespace {

// The longest duel the debugger plays through; its time line keeps a bounded number of
// states at any length, but every turn is played once to build it and once a breakpoint.
constexpr int kDebugMaxTurns = 1000000;

// The parsed command line, still as text where a later step does the checking: the starts go to
// ParseStart, the sources to SourceLines. `run` is the part that is passed on to RunDebugger.
struct DebugRequest {
  std::vector<std::string> programs;
  SeriesOptions series;
  std::string start1, start2, source1, source2;
  bool last = false;
  DebugRunOptions run;
};

int ParseDebug(const std::vector<std::string>& args, DebugRequest& r) {
  CLI::App app{"Steps a duel of A.cod (tank 1) against B.cod (tank 2) forward and back."};
  // The pair is not marked as required, because --last runs without it; DebugCommand checks
  // afterwards that one of the two was given.
  auto* programs = app.add_option("programs", r.programs, "A B: the two programs")->expected(2);
  app.add_flag("--last", r.last,
               std::string("the last duel the game played (") + kLastDuelFile +
                   " in the play folder) instead of A and B")
      ->excludes(programs);
  // The shared options have to be added first, as the lines after this remove or narrow them by
  // name. The removed ones keep their defaults in `series`.
  AddSeriesOptions(app, r.series);
  // One duel, kept whole in memory: no series, no summary, a bound on its length.
  app.remove_option(app.get_option("--duels"));
  app.remove_option(app.get_option("--json"));
  // CLI11 adds this check to the one from AddSeriesOptions and applies both, so the narrower upper
  // bound of 1000000 decides.
  app.get_option("--max-turns")->check(CLI::Range(1, kDebugMaxTurns));
  app.get_option("--csv")->description("with --script: the log of the runs' stops as CSV");
  app.add_option("--start1", r.start1, "start of tank 1: X,Y[,D] (D: 0 N, 1 E, 2 S, 3 W)");
  app.add_option("--start2", r.start2, "start of tank 2: X,Y[,D]");
  app.add_option("--source", r.source1, "the source of tank 1 (default: A.prg beside A.cod)");
  app.add_option("--source2", r.source2, "the source of tank 2 (default: B.prg)");
  app.add_option("--script", r.run.script,
                 "headless: run the debugger commands of FILE (see below), no window");
  app.add_option("--snap-dir", r.run.snapDir, "where the script's snap and state write");
  app.add_option("--scale", r.run.scale, "window scale, 1..8")->check(CLI::Range(1, 8));
  app.add_flag("--fullscreen", r.run.fullscreen, "start in full screen");
  app.footer(std::string("Script commands, one a line ('#' starts a comment):\n") +
             DebugCommandHelp());
  return ParseArenaCommand(app, "korvanta debug", args);
}

// The source of a program, when the .prg compiles to exactly the program's code; else
// nothing (the debugger then shows the disassembly and numbers instructions).
DebugSource SourceLines(const std::string& path, const ArenaProgram& program) {
  ProgramText text;
  std::vector<std::string> warnings;
  // A returned value means that the source could not be loaded, which is no error here: the empty
  // DebugSource only costs the source view.
  if (LoadSourceForTools(path, text, warnings)) return {};
  const ProgramCheck check = CheckProgram(text, false);
  // A .prg edited since its .cod was written would show the wrong line for each instruction, so
  // any difference in the records drops the source.
  if (check.errors || check.records != program.code) return {};
  DebugSource source;
  // One pass for each record keeps `text` and `lines` in step with the code: entry i belongs to
  // instruction i + 1, which InstructionBreakpoint relies on.
  for (const int line : check.recordLine) {
    // One blank between the label and the words, as the panel is narrow.
    const std::string raw = ProgramLineText(text, line - 1);
    std::string shown;
    for (char c : raw) {
      // A blank is kept only after a character other than a blank, so leading blanks vanish and
      // runs shrink to one: "A1   FIRE  3" becomes "A1 FIRE 3".
      if (c != ' ' || (!shown.empty() && shown.back() != ' ')) shown += c;
    }
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    // A line that began with a blank has no label, and two blanks mark that again after the
    // squeeze: "     FIRE 3" becomes "  FIRE 3".
    source.text.push_back(raw[0] == ' ' ? "  " + shown : shown);
    source.lines.push_back(line);
  }
  for (const ProgramCheck::Label& l : check.labels) source.labels.emplace_back(l.name, l.line);
  return source;
}

std::string SourceFor(const std::string& given, const std::string& name) {
  // A source given by hand is returned unchecked; SourceLines finds out whether it loads and fits.
  // When neither way gives a name, the empty path ends there as no source.
  if (!given.empty()) return given;
  std::string found;
  if (pc::FindCaseless(".", name + ".PRG", found) && !found.empty()) return found;
  return {};
}

bool Snap(const Debugger& d, const DebugArt& art, const std::string& path) {
  std::vector<uint8_t> rgb;
  DebugFrameRgb(d, art, rgb);
  return host::WritePng(path, kDebugWidth, kDebugHeight, rgb.data());
}

// The state as the arena's trace writes a turn, with the turn's effects. Inside a turn's
// program runs it is numbered as the panel numbers it, the turn being played, with the
// point in it ("point": the instructions run so far).
std::string StateRecord(const Debugger& d) {
  std::string record;
  AppendTurnRecord(record, d.state(), 1, d.record().effects, d.record().explosions);
  // A negative point means that the moment lies between turns, not inside a program's run, and the
  // trace's record then stands as it is.
  if (d.moment().point < 0) return record;
  // ordered_json keeps the order of the keys: "turn" is replaced where it stands and "point" is
  // added at the end.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(record);
  j["turn"] = MomentTurn(d.moment());
  j["point"] = d.moment().point;
  return j.dump();
}

// A file name of the script, kept inside the snapshot folder.
bool ScriptFile(const std::string& dir, const std::string& name, std::string& out) {
  // Two dots in a row are refused anywhere in the name, so "a..b" fails as well as "../a".
  // Subfolders are allowed by this test.
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return false;
  out = (fs::path(dir) / name).string();
  return true;
}

// A line of the script's log for the stop a run came to, with the watched values; as CSV
// with a header line before the first.
void LogStop(const Debugger& d, bool csv, bool& header) {
  const Debugger::Stop stop = d.LastStop();
  const auto values = d.WatchValues();
  if (csv) {
    // `header` belongs to RunScript and lasts for the whole script. The columns are named after
    // the values watched at the first logged stop, while each later row lists the values watched
    // at its own.
    if (!header) {
      std::cout << "turn,step,tank,reason";
      for (const auto& [name, value] : values) std::cout << ',' << name;
      std::cout << '\n';
      header = true;
    }
    // Points count the instructions already run, steps are numbered from 1: point 0 is printed as
    // step 1. A negative point or tank 0 leaves its field empty so that the columns stay in line.
    std::cout << stop.turn << ',' << (stop.point < 0 ? "" : std::to_string(stop.point + 1)) << ','
              << (stop.tank ? std::to_string(stop.tank) : "") << ",\"" << stop.reason << '"';
    for (const auto& [name, value] : values) std::cout << ',' << value;
    std::cout << '\n';
    return;
  }
  std::cout << "stop turn " << stop.turn;
  if (stop.point >= 0) std::cout << " step " << stop.point + 1;
  if (stop.tank) std::cout << " tank " << stop.tank;
  std::cout << ": " << stop.reason;
  for (const auto& [name, value] : values) std::cout << "  " << name << "=" << value;
  std::cout << '\n';
}

// No debugger command comes near this.
constexpr size_t kMaxScriptLine = 4096;

// Feeds the script to the debugger line by line and stops at the first line that fails, with its
// number on stderr. What earlier lines logged or wrote stays.
int RunScript(Debugger& d, const DebugArt& art, const DebugRunOptions& o) {
  bool header = false;
  int status = kArenaExitOk;
  const std::string script = host::EscapeForTerminal(o.script);
  // Each line's work; false ends the script with `status`.
  const auto take = [&](std::string_view text, int number) {
    std::string line(text);
    // Cut before anything is parsed, so a comment may follow a command; it also means that no
    // argument can contain '#'.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string word, name;
    words >> word;
    if (word.empty()) return true;
    // Failure is assumed from here on, so each early return of false leaves the usage status
    // behind; only a line that reaches the end of the lambda sets it back.
    status = kArenaExitUsage;
    if (word == "snap" || word == "state") {
      words >> name;
      std::string path;
      if (!ScriptFile(o.snapDir, name, path)) {
        std::cerr << script << ":" << number << ": a file name inside the snapshot folder\n";
        return false;
      }
      bool ok = true;
      if (word == "snap") {
        ok = Snap(d, art, path);
      } else {
        ok = WriteHostFileSafely(path, StateRecord(d) + '\n');
      }
      if (!ok) {
        std::cerr << "korvanta debug: cannot write " << host::EscapeForTerminal(path) << '\n';
        return false;
      }
    } else if (word == "key") {
      // A key of the window, as its keyboard gives it (SDL's names; "shift" after it).
      std::string modifier;
      words >> name >> modifier;
      if (name.empty() || (!modifier.empty() && modifier != "shift")) {
        std::cerr << script << ":" << number << ": key NAME [shift]\n";
        return false;
      }
      // Taken before DebugKey because the key may change the state. F5 starts a run only while no
      // entry is being typed, and only a run has a stop to log.
      const bool running = name == "F5" && !d.entering();
      DebugKey(d, name, modifier == "shift");
      if (running) LogStop(d, o.csv, header);
    } else {
      // The debugger gets the whole line, not just its first word, and explains a refusal through
      // message().
      if (!d.Command(line)) {
        std::cerr << script << ":" << number << ": " << host::EscapeForTerminal(d.message())
                  << '\n';
        return false;
      }
      if (word == "run" || word == "runback") LogStop(d, o.csv, header);
    }
    status = kArenaExitOk;
    return true;
  };
  // These two results are failures of the reading itself; a line that `take` refused is reported
  // through `status` instead.
  const LineRead read = ReadHostLines(o.script, kMaxScriptLine, take);
  if (read == LineRead::kUnreadable) {
    std::cerr << "korvanta debug: cannot read " << script << '\n';
    return kArenaExitUsage;
  }
  if (read == LineRead::kLineTooLong) {
    std::cerr << "korvanta debug: " << script << ": a line too long for a debugger command\n";
    return kArenaExitUsage;
  }
  return status;
}

// The game's last duel, checked against its record first so that what the debugger shows is
// what was fought; a duel that parts from it opens where it does.
int DebugLastDuel(DebugRunOptions run) {
  std::string path;
  const std::optional<Replay> replay = LoadReplayFile("korvanta debug", path, true);
  if (!replay) return kArenaExitUsage;
  const ReplayDifference found = CheckReplay("korvanta debug", path, *replay);
  // An empty message means that the replay agrees with its record. Otherwise the difference is
  // printed, and the duel still opens if one can be named.
  if (!found.message.empty()) {
    std::cerr << "korvanta debug: " << host::EscapeForTerminal(path) << ": " << found.message
              << '\n';
    // Duel 0 means that the difference belongs to no single duel, so there is none to open.
    if (found.duel == 0) return 1;
    run.startTurn = found.turn;
  }
  // Without a difference the first duel of the replay is shown; with one, the duel in which it was
  // found, opened at that turn through startTurn.
  return RunDebugger(ReplayDuel(*replay, std::max(found.duel, 1)), run);
}

// The breakpoint B sets: the source line of the instruction about to run where the source
// is known, else the instruction.
std::string InstructionBreakpoint(const Debugger& d, int tank, int ip) {
  const DebugSource& source = d.timeline().duel().Source(tank);
  const std::string prefix = std::to_string(tank) + ":";
  if (ip >= 1 && ip <= static_cast<int>(source.lines.size())) {
    return prefix + "line " + std::to_string(source.lines[ip - 1]);
  }
  return prefix + std::to_string(ip);
}

}  // namespace

void DebugFrameRgb(const Debugger& d, const DebugArt& art, std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> pixels;
  RenderDebugView(d, art, pixels);
  rgb.resize(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      // The palette holds 6-bit colour levels. Shifting by two and filling the low bits with the
      // top ones spreads them over the full byte: 0 stays 0, 32 becomes 130 and 63 becomes 255.
      const int v = art.palette[3 * pixels[i] + c] & 63;
      rgb[3 * i + c] = static_cast<uint8_t>(v << 2 | v >> 4);
    }
  }
}

// The character a key types on a US keyboard (SDL names keys by their unshifted sign), or 0.
char TypedCharacter(const std::string& key, bool shift) {
  if (key == "Space") return ' ';
  std::string name = key.starts_with("Keypad ") ? key.substr(7) : key;
  // Whatever is left with a longer name, such as "Home" or "Left", types nothing, and DebugKey
  // then ignores it during an entry.
  if (name.size() != 1) return 0;
  const char c = name[0];
  // Letters stay capitals with or without shift, so what is typed into the entry is in capitals.
  if (c >= 'A' && c <= 'Z') return c;
  if (!shift) return c;
  static constexpr std::string_view kPlain = "1234567890-=;',./`[]\\";
  static constexpr std::string_view kShifted = "!@#$%^&*()_+:\"<>?~{}|";
  // The two tables run in parallel, and any change has to keep them the same length: ';' is at 12
  // in the first and ':' at 12 in the second. A sign not listed is typed as it is.
  const size_t at = kPlain.find(c);
  return at == std::string_view::npos ? c : kShifted[at];
}

// Returns false only for Escape outside an entry, which the window's key handler passes on to its
// runner; RunScript ignores the result. Unknown keys change nothing and return true.
bool DebugKey(Debugger& d, const std::string& key, bool shift) {
  // An open entry takes every key, so that "B" or "S" types a letter instead of setting a
  // breakpoint, and Escape closes the entry, not the debugger.
  if (d.entering()) {
    if (key == "Escape") {
      d.CancelEntry();
    } else if (key == "Return" || key == "Keypad Enter") {
      d.FinishEntry();
    } else if (key == "Backspace") {
      d.EntryErase();
    } else if (const char c = TypedCharacter(key, shift)) {
      d.EntryType(c);
    }
    return true;
  }
  // Shift turns the run and step keys backwards. For B it has another meaning: it picks tank 2
  // instead of tank 1.
  const int direction = shift ? -1 : 1;
  const int t1ip = d.state().tank1.ip, t2ip = d.state().tank2.ip;
  if (key == "Escape") return false;
  if (key == "F1")
    d.ToggleHelp();
  else if (key == "F5")
    d.Run(direction);
  else if (key == "F10")
    d.StepTurn(direction);
  else if (key == "F11")
    d.StepInstruction(direction);
  else if (key == "F7")
    d.StepFrame(direction);
  else if (key == "Home")
    d.SeekTurn(0);
  else if (key == "End")
    d.SeekTurn(d.timeline().turns());
  else if (key == "PageUp")
    d.SeekTurn(MomentTurn(d.moment()) - 10);
  else if (key == "PageDown")
    d.SeekTurn(MomentTurn(d.moment()) + 10);
  else if (key == "O")
    d.ToggleOverlay();
  else if (key == "B")
    d.AddBreakpoint(InstructionBreakpoint(d, shift ? 2 : 1, shift ? t2ip : t1ip));
  else if (key == "S")
    d.AddBreakpoint("shot");
  else if (key == "R")
    d.AddBreakpoint("radar");
  else if (key == "V")
    d.AddBreakpoint("seen");
  else if (key == "C")
    d.ClearBreakpoints();
  else if (key == "Return" || key == "Keypad Enter")
    d.BeginEntry();
  return true;
}

namespace {

// The debugger's art from the data file at `path`: false when a part of it cannot be read
// whole (only from a regular file: a FIFO in its place could block).
bool LoadDebugArt(const std::string& path, DebugArt& art) {
  auto sprites = ReadHostRange(path, SlotPosition(kSpriteSlot), 64000);
  auto cells = ReadHostRange(path, SlotPosition(kBattleCellSlot), kBattleCellSheetSize);
  auto palette = ReadHostRange(path, SlotPalettePosition(kBattleCellSlot), art.palette.size());
  // A short read counts as failure as well, since drawing relies on complete sheets. `art` is
  // filled only after all three parts have passed.
  if (!sprites || !cells || !palette || sprites->size() != 64000 ||
      cells->size() != kBattleCellSheetSize || palette->size() != art.palette.size()) {
    return false;
  }
  art.sprites = std::move(*sprites);
  art.cells = std::move(*cells);
  std::copy(palette->begin(), palette->end(), art.palette.begin());
  return true;
}

}  // namespace

int RunDebugger(const DebugDuel& duel, const DebugRunOptions& options) {
  const std::string dataFile = options.dataFile.empty() ? FindToolDataFile() : options.dataFile;
  DebugArt art;
  // The art is loaded before the mode is chosen, so a script needs the data file too, even one
  // that draws nothing.
  if (dataFile.empty() || !LoadDebugArt(dataFile, art)) {
    std::cerr << "korvanta debug: cannot read the data file korvanta.dat\n";
    return kArenaExitUsage;
  }
  Debugger d(duel);
  // The turn comes from DebugLastDuel when the replay parts from its record; at 0 the debugger
  // stays where it opens.
  if (options.startTurn > 0) d.SeekTurn(options.startTurn);
  if (!options.script.empty()) return RunScript(d, art, options);
  if (!debugWindowRunner) {
    std::cerr << "korvanta debug: no window here; use --script\n";
    return kArenaExitUsage;
  }
  const std::string title = "Korvanta debug: " + duel.a.name + " against " + duel.b.name;
  // Both lambdas hold references to `d` and `art`, locals of this function, so the runner must not
  // keep them after it returns.
  return debugWindowRunner(
      title.c_str(), kDebugWidth, kDebugHeight, options.scale, options.fullscreen,
      [&d](const DebugWindowEvent& e) {
        if (e.click) {
          // Only a click on the time line moves the duel; one higher up is swallowed without
          // effect.
          if (e.y >= kDebugTimelineTop) d.SeekTurn(DebugTimelineTurn(d, e.x));
          return true;
        }
        return DebugKey(d, e.key, e.shift);
      },
      [&d, &art](std::vector<uint8_t>& rgb) { DebugFrameRgb(d, art, rgb); });
}

DebugDuel MakeDebugDuel(const ArenaProgram& a, const ArenaProgram& b, const ArenaField& field,
                        const ArenaOptions& options) {
  DebugDuel duel;
  duel.a = a;
  duel.b = b;
  duel.field = field;
  duel.options = options;
  // Options that come from a replay never met ParseDebug's range check, so the bound is applied
  // here again, with a note that the rest of the duel is not shown.
  if (duel.options.maxTurns > kDebugMaxTurns) {
    std::cerr << "korvanta debug: the duel is followed for its first " << kDebugMaxTurns
              << " turns only\n";
    duel.options.maxTurns = kDebugMaxTurns;
  }
  // The sources are looked for by the programs' names in the current directory. One that was
  // changed since the duel no longer matches the code and is left out by SourceLines.
  duel.source1 = SourceLines(SourceFor("", a.name), a);
  duel.source2 = SourceLines(SourceFor("", b.name), b);
  return duel;
}

DebugDuel ReplayDuel(const Replay& replay, int duel) {
  ArenaOptions options = replay.options;
  if (duel > 1) {
    // The seeds are worked out while `options` still describes the whole series; setting `duels`
    // to 1 any earlier would change what is asked for. The first duel keeps the seed of the series
    // itself.
    const std::vector<uint32_t> seeds = ArenaDuelSeeds(replay.field, options);
    // Duels count from 1, so duel 3 takes seeds[2]. A number past the end is held to the last
    // seed: duel 9 of 5 takes seeds[4].
    options.seed = seeds[std::min<size_t>(duel, seeds.size()) - 1];
  }
  options.duels = 1;
  return MakeDebugDuel(replay.program1, replay.program2, replay.field, options);
}

int DebugCommand(const std::vector<std::string>& args) {
  DebugRequest r;
  // The -1 for printed help is a success to the shell, so it becomes 0 here; a usage error keeps
  // its status.
  if (const int status = ParseDebug(args, r)) return status < 0 ? kArenaExitOk : status;
  r.run.csv = r.series.csv;
  if (r.run.csv && r.run.script.empty()) {
    std::cerr << "korvanta debug: --csv logs a script's stops; it needs --script\n";
    return kArenaExitUsage;
  }
  // The replay brings its own programs, field and options, so the field, seed and starts of the
  // command line are not used in this branch.
  if (r.last) return DebugLastDuel(r.run);
  if (r.programs.size() != 2) {
    std::cerr << "korvanta debug: two programs A B, or --last\n";
    return kArenaExitUsage;
  }
  DebugDuel duel;
  duel.options.atoms = r.series.atoms;
  duel.options.seed = r.series.seed;
  duel.options.maxTurns = r.series.maxTurns;
  std::string error;
  // A start that was not given is not parsed, so the defaults of ArenaOptions remain. `error`
  // holds the message of the first start that fails.
  if ((!r.start1.empty() && !ParseStart(r.start1, duel.options.start1, error)) ||
      (!r.start2.empty() && !ParseStart(r.start2, duel.options.start2, error))) {
    std::cerr << "korvanta debug: " << host::EscapeForTerminal(error) << '\n';
    return kArenaExitUsage;
  }
  // The loaders throw LoadError from any depth, and this one handler reports it, so no later step
  // sees a half-loaded duel.
  try {
    duel.a = LoadArenaProgram(r.programs[0]);
    duel.b = LoadArenaProgram(r.programs[1]);
    duel.field = LoadArenaField(r.series.field);
  } catch (const LoadError& e) {
    std::cerr << "korvanta debug: " << host::EscapeForTerminal(e.message) << '\n';
    return kArenaExitUsage;
  }
  // This has to wait for the field, because whether a start is refused depends on its side and its
  // ground.
  WarnRefusedStarts(duel.field, duel.options);
  // The code must be loaded by now: it supplies the default name of the source and is what the
  // compiled source is compared with.
  duel.source1 = SourceLines(SourceFor(r.source1, duel.a.name), duel.a);
  duel.source2 = SourceLines(SourceFor(r.source2, duel.b.name), duel.b);
  return RunDebugger(duel, r.run);
}
