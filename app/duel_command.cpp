// `korvanta duel`: one series between two programs by the rules alone, with an optional
// turn-by-turn trace of JSON lines.
#include "app/duel_command.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/arena_inputs.h"
#include "app/duel_story.h"
#include "app/html_page.h"
#include "app/profile.h"
#include "app/replay_command.h"
#include "app/scenario_duel.h"
#include "app/trace_json.h"
#include "host/common/safe_write.h"
#include "pc/dos_files.h"

namespace {

// Turns a command line into one series of duels and reports it. DuelCommand parses the options
// into a DuelRequest, loads the programs and the field, and then has the series fought in one of
// three ways: with stories, with a profile, or plainly with an optional trace. All three fill the
// same ArenaSeries, which the summary printers read at the end. The replay and the web page come
// in between and are made from the same programs, field and options, not from the series. A
// scenario rewrites the request's field name, so the steps that name the field must come after
// loading.
struct DuelRequest {
  std::vector<std::string> programs;
  SeriesOptions series;
  std::string start1, start2, tracePath, recordPath, htmlPath, scenario;
  bool profile = false, explain = false;
};

// Returns 0 to go on, -1 when help was printed, or the usage exit status.
int ParseDuel(const std::vector<std::string>& args, DuelRequest& r) {
  CLI::App app{"A battle of A.cod (tank 1) against B.cod (tank 2) by the rules alone."};
  // One or two names pass here because the right number depends on --scenario, which is checked
  // once the whole line is parsed.
  app.add_option("programs", r.programs, "A B: the two programs (A alone with --scenario)")
      ->required()
      ->expected(1, 2);
  AddSeriesOptions(app, r.series);
  app.add_option("--scenario", r.scenario,
                 "fight A against the opponent of scenario NAME.scn on its field, from its start "
                 "keys and with its atoms, as the game's scenario menu does (the current "
                 "directory first, then the installed campaign)");
  app.add_option("--start1", r.start1, "start of tank 1: X,Y[,D] (D: 0 N, 1 E, 2 S, 3 W)");
  app.add_option("--start2", r.start2, "start of tank 2: X,Y[,D]");
  auto* trace = app.add_option(
      "--trace", r.tracePath,
      "write a JSON line per turn to FILE, or - for stdout (the summary then goes to stderr)");
  app.add_option("--record", r.recordPath,
                 "write a replay to FILE: the programs, field, seed, starts and a hash of every "
                 "turn (check it with korvanta replay FILE)");
  app.add_option("--html", r.htmlPath,
                 "write the series as one web page to watch in a browser: the field, the "
                 "tanks, shells and explosions turn by turn, both programs' registers");
  app.add_flag("--profile", r.profile,
               "print per source line how often it ran, the turns each action took and how "
               "often each handler fired (the source NAME.prg is looked for beside NAME.cod; "
               "with --json as the summary's \"profile\": per line and per record, for heat "
               "maps; on stderr with --csv)")
      ->excludes(trace);
  // Kept apart from --trace and --profile because DuelCommand takes one way of running the series:
  // with --explain it would never reach the code that writes a trace or a profile.
  app.add_flag("--explain", r.explain,
               "tell in a few lines a duel what happened: each tank's shots and where they "
               "landed, mines laid, hits, handlers entered, and the turn and cause of the end "
               "(with --json as each duel's \"story\"; on stderr with --csv)")
      ->excludes(trace)
      ->excludes("--profile");
  const int status = ParseArenaCommand(app, "korvanta duel", args);
  // Tested only after a clean parse, so that printed help is not followed by an error. `A B`
  // passes without --scenario, `A` passes with it, and the other two pairings end here.
  if (status == 0 && r.programs.size() != (r.scenario.empty() ? 2u : 1u)) {
    std::cerr << "korvanta duel: "
              << (r.scenario.empty() ? "two programs are needed"
                                     : "--scenario takes one program, yours")
              << "\nRun with --help for more information.\n";
    return kArenaExitUsage;
  }
  return status;
}

std::string Turns(int n) { return std::to_string(n) + (n == 1 ? " turn" : " turns"); }

// Writes the summary as a single line holding one object. Stories and profile are optional: an
// empty list or a null value leaves their keys out altogether.
void PrintJsonSummary(std::ostream& out, const DuelRequest& r, const ArenaProgram& a,
                      const ArenaProgram& b, const ArenaSeries& series,
                      const nlohmann::ordered_json& profile,
                      const std::vector<nlohmann::ordered_json>& stories) {
  // Written as the JSON library writes it, without building 255 small objects first: the
  // names, stories and profile go through the library.
  std::string json = "{\"tank1\":" + JsonString(a.name) + ",\"tank2\":" + JsonString(b.name) +
                     ",\"field\":" +
                     (r.series.field.empty() ? "null" : JsonString(pc::UpperName(r.series.field))) +
                     ",\"seed\":" + std::to_string(r.series.seed) + ",\"duels\":[";
  // The series carries the wins of both tanks but these two counts are taken from the duels, each
  // comparison adding 1 or 0.
  int draws = 0, aborted = 0;
  for (size_t i = 0; i < series.duels.size(); ++i) {
    const ArenaDuel& d = series.duels[i];
    draws += d.end == DuelEnd::kDraw;
    aborted += d.end == DuelEnd::kBrokenOff;
    if (i > 0) json += ',';
    // The end's name goes between the quotes as it is, unlike the program names, so it must hold
    // no character that JSON escapes.
    json += "{\"duel\":" + std::to_string(i + 1) + ",\"end\":\"";
    json += DuelEndName(d.end);
    json += "\",\"turns\":" + std::to_string(d.turns);
    // Story i belongs to duel i. Without --explain the list is empty and no duel gets the key.
    if (i < stories.size()) json += ",\"story\":" + stories[i].dump();
    json += '}';
  }
  json += "],\"wins1\":" + std::to_string(series.wins1) +
          ",\"wins2\":" + std::to_string(series.wins2) + ",\"draws\":" + std::to_string(draws) +
          ",\"aborted\":" + std::to_string(aborted);
  // The profile is null unless the series was profiled for JSON; an empty array is not null and
  // would still be written.
  if (!profile.is_null()) json += ",\"profile\":" + profile.dump();
  json += "}\n";
  out << json;
}

void PrintCsvSummary(std::ostream& out, const ArenaProgram& a, const ArenaProgram& b,
                     const ArenaSeries& series) {
  out << "duel,tank1,tank2,end,turns\n";
  for (size_t i = 0; i < series.duels.size(); ++i) {
    out << i + 1 << ',' << a.name << ',' << b.name << ',' << DuelEndName(series.duels[i].end) << ','
        << series.duels[i].turns << '\n';
  }
}

void PrintTextSummary(std::ostream& out, const ArenaProgram& a, const ArenaProgram& b,
                      const ArenaSeries& series) {
  // Two programs of one name could not be told apart in the lines below, so the tank number is
  // added then.
  const bool sameName = a.name == b.name;
  for (size_t i = 0; i < series.duels.size(); ++i) {
    const ArenaDuel& d = series.duels[i];
    out << "duel " << i + 1 << ": ";
    switch (d.end) {
      case DuelEnd::kTank1Won:
        out << a.name << (sameName ? " (tank 1)" : "") << " won in " << Turns(d.turns);
        break;
      case DuelEnd::kTank2Won:
        out << b.name << (sameName ? " (tank 2)" : "") << " won in " << Turns(d.turns);
        break;
      case DuelEnd::kDraw:
        out << "draw in " << Turns(d.turns);
        break;
      case DuelEnd::kBrokenOff:
        out << "broken off after " << Turns(d.turns);
        break;
    }
    out << '\n';
  }
  // A single duel has no total, since its own line says it all. Five duels could end in "total: A
  // 2, B 1, draws 1, broken off 1".
  if (series.duels.size() > 1) {
    int draws = 0, aborted = 0;
    for (const ArenaDuel& d : series.duels) {
      draws += d.end == DuelEnd::kDraw;
      aborted += d.end == DuelEnd::kBrokenOff;
    }
    out << "total: " << a.name << (sameName ? " (tank 1)" : "") << ' ' << series.wins1 << ", "
        << b.name << (sameName ? " (tank 2)" : "") << ' ' << series.wins2 << ", draws " << draws
        << ", broken off " << aborted << '\n';
  }
}

// Runs the series, writing its trace to `path` ("-" for stdout) when one is asked for. A
// trace file replaces the old one only when it was written whole.
int RunTracedSeries(const DuelRequest& r, const ArenaField& field, const ArenaProgram& a,
                    const ArenaProgram& b, const ArenaOptions& options, ArenaSeries& series) {
  if (r.tracePath.empty()) {
    series = RunArenaSeries(field, a, b, options, nullptr);
    return kArenaExitOk;
  }
  // The lines go to stdout as the battle runs, which is why DuelCommand moves the summary to
  // stderr for this path.
  if (r.tracePath == "-") {
    const TraceSink sink = JsonTrace([](std::string_view line) {
      std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
      std::cout.put('\n');
    });
    series = RunArenaSeries(field, a, b, options, &sink);
    std::cout.flush();
    return kArenaExitOk;
  }
  // Opened before the first duel, so a path that cannot be written is reported without fighting
  // the series for nothing.
  host::SafeFile trace;
  if (!trace.Open(r.tracePath)) {
    std::cerr << "korvanta duel: cannot write " << host::EscapeForTerminal(r.tracePath) << '\n';
    return kArenaExitUsage;
  }
  FILE* f = trace.File();
  // The sink writes through the FILE that `trace` owns, so the series must be over before Commit.
  // The newline is added here because the trace hands over bare lines.
  const TraceSink sink = JsonTrace([f](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
  });
  series = RunArenaSeries(field, a, b, options, &sink);
  // A failed commit ends the command with an error although the duels were fought, and DuelCommand
  // then prints no summary.
  if (!trace.Commit()) {
    std::cerr << "korvanta duel: writing " << host::EscapeForTerminal(r.tracePath) << " failed\n";
    return kArenaExitUsage;
  }
  return kArenaExitOk;
}

}  // namespace

int DuelCommand(const std::vector<std::string>& args) {
  DuelRequest r;
  // Help comes back as -1 and counts as success; a positive status is passed on as the exit
  // status.
  if (const int status = ParseDuel(args, r)) return status < 0 ? kArenaExitOk : status;

  ArenaOptions options;
  options.duels = r.series.duels;
  options.atoms = r.series.atoms;
  options.seed = r.series.seed;
  options.maxTurns = r.series.maxTurns;
  std::string error;
  // A start that was not given is not parsed, which leaves the default in the options. The second
  // is not looked at when the first is bad, so one error is told.
  if ((!r.start1.empty() && !ParseStart(r.start1, options.start1, error)) ||
      (!r.start2.empty() && !ParseStart(r.start2, options.start2, error))) {
    std::cerr << "korvanta duel: " << host::EscapeForTerminal(error) << '\n';
    return kArenaExitUsage;
  }

  ArenaField field;
  ArenaProgram a, b;
  // The loaders report failure by throwing LoadError, and one handler below turns it into a
  // message and the usage status.
  try {
    a = LoadArenaProgram(r.programs[0]);
    if (r.scenario.empty()) {
      b = LoadArenaProgram(r.programs[1]);
      field = LoadArenaField(r.series.field);
    } else {
      const ScenarioDuel duel = LoadScenarioDuel(r.scenario);
      // A damaged scenario is thrown as a LoadError to end like a program that cannot be loaded. A
      // missing opponent or field is only warned about, and the duel goes on.
      if (!duel.damage.empty()) throw LoadError{duel.damage};
      if (!duel.opponentFound) {
        std::cerr << "warning: the opponent " << duel.opponent.name
                  << " is missing; its tank never acts\n";
      }
      if (!duel.fieldFound && !duel.scenario.field.empty()) {
        std::cerr << "warning: the field " << duel.scenario.field
                  << " is missing; the duel is fought on grass\n";
      }
      b = duel.opponent;
      field = duel.field;
      // The replay, the web page and the JSON summary take the field's name from the request. It
      // is emptied when the field was not found, which the JSON summary writes as null.
      r.series.field = duel.fieldFound ? SafeFileName(duel.scenario.field) : "";
      if (!r.start1.empty() || !r.start2.empty()) {
        std::cerr << "korvanta duel: --scenario gives the starts; --start1 and --start2 do not "
                     "go with it\n";
        return kArenaExitUsage;
      }
      // Fills the same options that --start1 and --start2 would, which is why those two are
      // refused just above.
      ApplyScenarioStarts(duel.scenario, options);
    }
  } catch (const LoadError& e) {
    std::cerr << "korvanta duel: " << host::EscapeForTerminal(e.message) << '\n';
    return kArenaExitUsage;
  }
  // Needs both the final starts and the field, so it waits until the scenario or the command line
  // has settled them.
  WarnRefusedStarts(field, options);

  ArenaSeries series;
  nlohmann::ordered_json profile;
  std::vector<nlohmann::ordered_json> storiesJson;
  if (r.explain) {
    // A JSON summary carries the stories; a CSV one stays alone on stdout.
    std::ostream& out = r.series.csv ? std::cerr : std::cout;
    // This call fights the duels itself and hands back stories, not a series. The loop rebuilds
    // the series from them, since the summaries below would otherwise show no duels and no wins.
    const std::vector<DuelStory> stories = RunDuelStories(field, a, b, options);
    for (size_t i = 0; i < stories.size(); ++i) {
      const DuelStory& story = stories[i];
      const int duel = static_cast<int>(i) + 1;
      series.duels.push_back({story.end, story.turns});
      series.wins1 += story.end == DuelEnd::kTank1Won;
      series.wins2 += story.end == DuelEnd::kTank2Won;
      // With --json the story is kept for the summary and nothing is printed here, so stdout stays
      // one JSON object.
      if (r.series.json) {
        storiesJson.push_back(DuelStoryJson(story, duel, a.name, b.name));
      } else {
        out << TellDuelStory(story, duel, a.name, b.name);
      }
    }
  } else if (r.profile) {
    // A JSON summary carries the profile; a CSV one stays alone on stdout.
    std::ostream& out = r.series.csv ? std::cerr : std::cout;
    if (r.series.json) profile = nlohmann::ordered_json::array();
    series = RunProfiledSeries(field, a, b, options, r.programs[0], r.programs[1], out,
                               r.series.json ? &profile : nullptr);
  } else if (const int status = RunTracedSeries(r, field, a, b, options, series)) {
    return status;
  }
  if (!r.recordPath.empty()) {
    Replay replay;
    replay.program1 = a;
    replay.program2 = b;
    replay.fieldName = r.series.field.empty() ? "" : pc::UpperName(r.series.field);
    replay.field = field;
    replay.options = options;
    // Takes nothing but the replay, so the programs, field and options must be in it before this
    // call.
    RecordReplay(replay);
    if (!WriteReplayFile(r.recordPath, replay)) return kArenaExitUsage;
  }
  // A page that cannot be written ends the command before the summary, as a failed replay does,
  // even though the series has run.
  if (!r.htmlPath.empty() &&
      !WriteBattlePage(r.htmlPath, "korvanta duel", field,
                       r.series.field.empty() ? "" : pc::UpperName(r.series.field), a, b,
                       options)) {
    return kArenaExitUsage;
  }
  // A trace on stdout stays pure JSON lines.
  std::ostream& summary = r.tracePath == "-" ? std::cerr : std::cout;
  if (r.series.json) {
    PrintJsonSummary(summary, r, a, b, series, profile, storiesJson);
  } else if (r.series.csv) {
    PrintCsvSummary(summary, a, b, series);
  } else {
    PrintTextSummary(summary, a, b, series);
  }
  return kArenaExitOk;
}
