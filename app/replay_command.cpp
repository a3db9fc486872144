// `korvanta replay`.
#include "app/replay_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/arena_inputs.h"
#include "app/debug_command.h"
#include "app/html_page.h"
#include "app/play_folder.h"
#include "app/trace_json.h"
#include "app/user_files.h"
#include "host/common/safe_write.h"
#include "pc/dos_files.h"

namespace fs = std::filesystem;

// Loads the record, checks it, reports the verdict, then writes the page or opens the debugger if
// asked. The verdict goes to stdout, a difference also to stderr, so with --json the JSON stays
// alone on stdout.
int ReplayCommand(const std::vector<std::string>& args) {
  CLI::App app{
      "Runs a series recorded by `korvanta duel --record FILE` (or the game's last duel)\n"
      "again and checks the state after every turn against the recording; at a difference\n"
      "it names the duel, the turn and what differs (tank, register, cell). A record whose\n"
      "programs, field or settings were changed is refused. Exit status 0 when all agree,\n"
      "1 at the first difference or a changed record, 2 for a bad command line or a file\n"
      "that is not a replay or is truncated."};
  std::string path;
  std::string htmlPath;
  bool debug = false, json = false, last = false;
  DebugRunOptions run;
  // CLI11 refuses a file together with --last. Giving neither passes the parser and is refused by
  // LoadReplayFile.
  auto* file = app.add_option("file", path, "the replay file");
  app.add_flag("--last", last,
               std::string("the last duel the game played, kept in ") + kLastDuelFile +
                   " in the play folder")
      ->excludes(file);
  auto* debugFlag =
      app.add_flag("--debug", debug, "after the check, open the first duel in the debugger");
  app.add_option("--script", run.script, "with --debug: debugger commands, no window")
      ->needs(debugFlag);
  app.add_option("--snap-dir", run.snapDir, "with --debug: where the script's snapshots go")
      ->needs(debugFlag);
  app.add_flag("--json", json, "print the verdict as one JSON object");
  app.add_option("--html", htmlPath,
                 "when every turn agrees, write the series as one web page to watch in a browser");
  if (const int r = ParseArenaCommand(app, "korvanta replay", args)) {
    return r < 0 ? kArenaExitOk : r;
  }
  // With `last` set, `path` is filled in by this call, and the messages and the JSON below print
  // that name.
  const std::optional<Replay> replay = LoadReplayFile("korvanta replay", path, last);
  if (!replay) return kArenaExitUsage;
  const ReplayDifference found = CheckReplay("korvanta replay", path, *replay);
  // An empty message means that all agree. The reference points into `found`, which is therefore
  // kept to the end.
  const std::string& difference = found.message;
  if (json) {
    nlohmann::ordered_json out = {
        {"file", path}, {"turns", replay->turns.size()}, {"verified", difference.empty()}};
    if (!difference.empty()) out["difference"] = difference;
    std::cout << out.dump() << '\n';
  } else if (difference.empty()) {
    std::cout << path << ": " << replay->turns.size() << " turns of " << replay->ends.size()
              << " duels verified\n";
  }
  // A difference ends the command here unless --debug is given, and it also rules out the web
  // page, which is written only for a verified record.
  if (!difference.empty()) {
    std::cerr << "korvanta replay: " << host::EscapeForTerminal(path) << ": " << difference << '\n';
    if (!debug) return 1;
  } else if (!htmlPath.empty() &&
             !WriteBattlePage(htmlPath, "korvanta replay", replay->field, replay->fieldName,
                              replay->program1, replay->program2, replay->options)) {
    return kArenaExitUsage;
  }
  if (debug) {
    // The duel that differs, at the turn where it does; else the first from its start.
    run.startTurn = found.duel > 0 ? found.turn : 0;
    const int status = RunDebugger(ReplayDuel(*replay, std::max(found.duel, 1)), run);
    // A failure of the debugger takes precedence; after a good session a difference found earlier
    // still gives 1.
    if (status != kArenaExitOk) return status;
    if (!difference.empty()) return 1;
  }
  return kArenaExitOk;
}
