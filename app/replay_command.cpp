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
#include "app/user_files.h"
#include "host/common/safe_write.h"
#include "pc/dos_files.h"

namespace fs = std::filesystem;

namespace {

// A replay holds two programs of 750 bytes, a field, a hash a turn and a state every ten:
// about 100 bytes a turn, so a duel as long as the debugger follows (a million turns) fits.
constexpr size_t kMaxReplayBytes = 256u << 20;

// A format-1 record hashed each turn's trace record; run its inputs the same way.
ReplayDifference VerifyOldReplay(const Replay& recorded) {
  if (recorded.rulesVersion != kRulesVersion) return VerifyReplay(recorded);
  Replay now = recorded;
  now.turns.clear();
  now.ends.clear();
  const TraceSink sink = [&](std::string_view line) {
    const auto j = nlohmann::json::parse(line);
    if (j.contains("end")) {
      now.ends.push_back({j["duel"].get<int>(), j["end"].get<std::string>(), j["turns"]});
    } else {
      now.turns.push_back({j["duel"].get<int>(), j["turn"].get<int>(), StateHash(line)});
    }
  };
  RunArenaSeries(now.field, now.program1, now.program2, now.options, &sink);
  return CompareReplay(recorded, now);
}

}  // namespace

std::string LastDuelPath() {
  // The current folder, as the game plays there, then the desktop menu's play folder.
  for (const std::string& folder : {std::string("."), PlayFolderPath().string()}) {
    std::string found;
    if (folder.empty() || !pc::FindCaseless(folder, kLastDuelFile, found) || found.empty()) continue;
    return folder == "." ? found : (fs::path(folder) / found).string();
  }
  return {};
}

std::optional<Replay> LoadReplayFile(const std::string& who, std::string& path, bool last) {
  if (last) {
    path = LastDuelPath();
    if (path.empty()) {
      std::cerr << who << ": no last duel (" << kLastDuelFile
                << ") in this folder or the play folder: the game keeps one after a duel\n";
      return std::nullopt;
    }
  } else if (path.empty()) {
    std::cerr << who << ": a replay file or --last\n";
    return std::nullopt;
  }
  const std::optional<std::vector<uint8_t>> bytes = ReadHostPrefix(path, kMaxReplayBytes + 1);
  if (!bytes) {
    std::cerr << who << ": cannot read " << host::EscapeForTerminal(path) << '\n';
    return std::nullopt;
  }
  if (bytes->size() > kMaxReplayBytes) {
    std::cerr << who << ": " << host::EscapeForTerminal(path) << " is too large for a replay\n";
    return std::nullopt;
  }
  std::string error;
  std::optional<Replay> replay = ParseReplay(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
  if (!replay) {
    std::cerr << who << ": " << host::EscapeForTerminal(path) << ": "
              << host::EscapeForTerminal(error) << '\n';
  }
  return replay;
}

ReplayDifference CheckReplay(const std::string& who, const std::string& path,
                             const Replay& replay) {
  if (replay.format >= 2) return VerifyReplay(replay);
  std::cerr << who << ": " << path
            << ": an older record (format 1): it keeps no hash of its programs and field, so a "
               "change of them is found only where it changes the battle; record it again to "
               "have them checked\n";
  return VerifyOldReplay(replay);
}

DebugDuel ReplayDuel(const Replay& replay, int duel) {
  ArenaOptions options = replay.options;
  if (duel > 1) {
    const std::vector<uint32_t> seeds = ArenaDuelSeeds(replay.field, options);
    options.seed = seeds[std::min<size_t>(duel, seeds.size()) - 1];
  }
  options.duels = 1;
  return MakeDebugDuel(replay.program1, replay.program2, replay.field, options);
}

bool WriteReplayFile(const std::string& path, const Replay& replay) {
  if (WriteHostFileSafely(path, FormatReplay(replay))) return true;
  std::cerr << "korvanta: cannot write " << host::EscapeForTerminal(path) << '\n';
  return false;
}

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
  const std::optional<Replay> replay = LoadReplayFile("korvanta replay", path, last);
  if (!replay) return kArenaExitUsage;
  const ReplayDifference found = CheckReplay("korvanta replay", path, *replay);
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
    if (status != kArenaExitOk) return status;
    if (!difference.empty()) return 1;
  }
  return kArenaExitOk;
}
