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
#include "app/user_files.h"

namespace fs = std::filesystem;

namespace {

// A replay holds two programs of 750 bytes, a field and some hashes a turn.
constexpr size_t kMaxReplayBytes = 64u << 20;

}  // namespace

bool WriteReplayFile(const std::string& path, const Replay& replay) {
  if (WriteHostFileSafely(path, FormatReplay(replay))) return true;
  std::cerr << "korvanta: cannot write " << path << '\n';
  return false;
}

int ReplayCommand(const std::vector<std::string>& args) {
  CLI::App app{
      "Runs a series recorded by `korvanta duel --record FILE` again and checks the state\n"
      "after every turn against the recording. Exit status 0 when all agree, 1 at the first\n"
      "difference (its duel and turn are named), 2 for a bad command line or file."};
  std::string path;
  std::string htmlPath;
  bool debug = false, json = false;
  DebugRunOptions run;
  app.add_option("file", path, "the replay file")->required();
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
  const std::optional<std::vector<uint8_t>> bytes = ReadHostPrefix(path, kMaxReplayBytes + 1);
  if (!bytes) {
    std::cerr << "korvanta replay: cannot read " << path << '\n';
    return kArenaExitUsage;
  }
  if (bytes->size() > kMaxReplayBytes) {
    std::cerr << "korvanta replay: " << path << " is too large for a replay\n";
    return kArenaExitUsage;
  }
  std::string error;
  const std::optional<Replay> replay = ParseReplay(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
  if (!replay) {
    std::cerr << "korvanta replay: " << path << ": " << error << '\n';
    return kArenaExitUsage;
  }
  const std::string difference = VerifyReplay(*replay);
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
    std::cerr << "korvanta replay: " << path << ": " << difference << '\n';
    if (!debug) return 1;
  } else if (!htmlPath.empty() &&
             !WriteBattlePage(htmlPath, "korvanta replay", replay->field, replay->fieldName,
                              replay->program1, replay->program2, replay->options)) {
    return kArenaExitUsage;
  }
  if (debug) {
    const int status = RunDebugger(
        MakeDebugDuel(replay->program1, replay->program2, replay->field, replay->options), run);
    if (status != kArenaExitOk) return status;
    if (!difference.empty()) return 1;
  }
  return kArenaExitOk;
}
