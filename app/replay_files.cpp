/*
 * Finds, reads, checks and writes replay files for the command-line tools. A load settles the
 * path, reads the bytes under a size limit and parses them; each failure prints its reason and
 * gives an empty result, so callers need only test for one. The check then goes by the record's
 * format: newer ones straight to VerifyReplay, older ones through a fresh run whose trace lines
 * are hashed and compared.
 */
#include "app/replay_files.h"

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/play_folder.h"
#include "app/trace_json.h"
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
  // Under other rules a rerun proves nothing about the record, so VerifyReplay gives the answer
  // without the trace run.
  if (recorded.rulesVersion != kRulesVersion) return VerifyReplay(recorded);
  // The copy keeps the inputs; its results are cleared because the sink appends to them, and old
  // entries would otherwise stand before the new ones.
  Replay now = recorded;
  now.turns.clear();
  now.ends.clear();
  const TraceSink sink = JsonTrace([&](std::string_view line) {
    // A line with an "end" key closes a duel, any other is a turn. The hash is taken over the
    // line's own text, not the parsed object, so a change in the trace's key order or spacing
    // would make older records differ.
    const auto j = nlohmann::json::parse(line);
    if (j.contains("end")) {
      now.ends.push_back({j["duel"].get<int>(), j["end"].get<std::string>(), j["turns"]});
    } else {
      now.turns.push_back({j["duel"].get<int>(), j["turn"].get<int>(), StateHash(line)});
    }
  });
  RunArenaSeries(now.field, now.program1, now.program2, now.options, &sink);
  return CompareReplay(recorded, now);
}

}  // namespace

std::string LastDuelPath() {
  // The current folder, as the game plays there, then the desktop menu's play folder.
  for (const std::string& folder : {std::string("."), PlayFolderPath().string()}) {
    std::string found;
    // The play folder is an empty string when no home is known, and is then passed over.
    if (folder.empty() || !pc::FindCaseless(folder, kLastDuelFile, found) || found.empty())
      continue;
    return folder == "." ? found : (fs::path(folder) / found).string();
  }
  return {};
}

// `path` is both input and output: with `last` whatever it held is replaced, even by an empty
// string when no duel is found.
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
  // One byte over the limit is asked for, so that a file of exactly 256 MiB passes while a longer
  // one is told apart from it and not parsed as a cut record.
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
  std::cerr << who << ": " << host::EscapeForTerminal(path)
            << ": an older record (format 1): it keeps no hash of its programs and field, so a "
               "change of them is found only where it changes the battle; record it again to "
               "have them checked\n";
  return VerifyOldReplay(replay);
}

bool WriteReplayFile(const std::string& path, const Replay& replay) {
  if (WriteHostFileSafely(path, FormatReplay(replay))) return true;
  std::cerr << "korvanta: cannot write " << host::EscapeForTerminal(path) << '\n';
  return false;
}
