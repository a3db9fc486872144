// `korvanta tournament`: every pair of programs on both sides, run side by side on all cores,
// with a table of wins, draws and broken-off duels; or cut into jobs that run anywhere.
#include "app/tournament_command.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/arena_inputs.h"
#include "app/html_page.h"
#include "app/stats.h"
#include "app/tournament_jobs.h"
#include "app/tournament_schedule.h"

namespace {

struct Standing {
  std::string name;
  int duels = 0, wins = 0, losses = 0, draws = 0, brokenOff = 0;
  Rating rating;
};

// A program may enter more than once (self-play); its later entries are told apart as
// NAME#2, NAME#3.
std::vector<std::string> EntrantNames(const std::vector<ArenaProgram>& programs) {
  std::vector<std::string> names;
  std::map<std::string, int> seen;
  for (const ArenaProgram& p : programs) {
    const int n = ++seen[p.name];
    names.push_back(n == 1 ? p.name : p.name + "#" + std::to_string(n));
  }
  return names;
}

// Every ordered pair of entrants, tank 1 first; job k has seed + k * golden ratio, so the
// results do not depend on how many jobs run at once, or where.
std::vector<TournamentJob> Plan(const std::vector<std::string>& given,
                                const std::vector<std::string>& names, const SeriesOptions& o) {
  std::vector<TournamentJob> jobs;
  for (size_t i = 0; i < given.size(); ++i) {
    for (size_t j = 0; j < given.size(); ++j) {
      if (i == j) continue;
      TournamentJob job;
      job.program1 = given[i];
      job.program2 = given[j];
      job.name1 = names[i];
      job.name2 = names[j];
      job.field = o.field;
      job.seed = o.seed + static_cast<uint32_t>(jobs.size()) * 0x9E3779B9u;
      job.duels = o.duels;
      job.atoms = o.atoms;
      job.maxTurns = o.maxTurns;
      jobs.push_back(job);
    }
  }
  const int count = static_cast<int>(jobs.size());
  for (int k = 0; k < count; ++k) {
    jobs[k].number = k + 1;
    jobs[k].of = count;
  }
  return jobs;
}

ArenaOptions JobOptions(const TournamentJob& job) {
  ArenaOptions options;
  options.duels = job.duels;
  options.atoms = job.atoms;
  options.maxTurns = job.maxTurns;
  options.seed = job.seed;
  return options;
}

PairOutcome OutcomeOf(const TournamentJob& job, const ArenaSeries& series) {
  PairOutcome o{job.number, job.of, job.name1, job.name2, series.wins1, series.wins2, 0, 0};
  for (const ArenaDuel& d : series.duels) {
    o.draws += d.end == DuelEnd::kDraw;
    o.aborted += d.end == DuelEnd::kBrokenOff;
  }
  return o;
}

PairOutcome RunJob(const TournamentJob& job, const ArenaProgram& a, const ArenaProgram& b,
                   const ArenaField& field) {
  return OutcomeOf(job, RunArenaSeries(field, a, b, JobOptions(job)));
}

// The entrants in the order given, as the plan's pairings first name them.
std::vector<std::string> EntrantOrder(const std::vector<PairOutcome>& outcomes) {
  std::vector<std::string> order;
  for (const PairOutcome& o : outcomes) {
    for (const std::string* n : {&o.name1, &o.name2}) {
      if (std::find(order.begin(), order.end(), *n) == order.end()) order.push_back(*n);
    }
  }
  return order;
}

// Every entrant's results, the most wins first (ties in the order given).
std::vector<Standing> Standings(const std::vector<PairOutcome>& outcomes, bool ratings) {
  const std::vector<std::string> order = EntrantOrder(outcomes);
  std::vector<Standing> table(order.size());
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < order.size(); ++i) {
    table[i].name = order[i];
    index[order[i]] = i;
  }
  const size_t n = order.size();
  std::vector<std::vector<double>> scores(n, std::vector<double>(n, 0)), games = scores;
  for (const PairOutcome& p : outcomes) {
    const size_t a = index[p.name1], b = index[p.name2];
    Standing& one = table[a];
    Standing& two = table[b];
    const int duels = p.wins1 + p.wins2 + p.draws + p.aborted;
    one.duels += duels;
    two.duels += duels;
    one.wins += p.wins1;
    two.losses += p.wins1;
    two.wins += p.wins2;
    one.losses += p.wins2;
    one.draws += p.draws;
    two.draws += p.draws;
    one.brokenOff += p.aborted;
    two.brokenOff += p.aborted;
    const double shared = 0.5 * (p.draws + p.aborted);
    scores[a][b] += p.wins1 + shared;
    scores[b][a] += p.wins2 + shared;
    games[a][b] += duels;
    games[b][a] += duels;
  }
  if (ratings) {
    const std::vector<Rating> r = BradleyTerryRatings(scores, games);
    for (size_t i = 0; i < n; ++i) table[i].rating = r[i];
  }
  std::stable_sort(table.begin(), table.end(),
                   [](const Standing& l, const Standing& r) { return l.wins > r.wins; });
  return table;
}

void PrintJsonResults(const std::vector<PairOutcome>& outcomes, const std::vector<Standing>& table,
                      bool ratings) {
  nlohmann::ordered_json out;
  out["programs"] = nlohmann::ordered_json::array();
  for (const Standing& s : table) {
    nlohmann::ordered_json entry = {{"name", s.name},   {"duels", s.duels},
                                    {"wins", s.wins},   {"losses", s.losses},
                                    {"draws", s.draws}, {"aborted", s.brokenOff}};
    if (ratings) {
      entry["rating"] = s.rating.elo;
      entry["ratingMargin"] = s.rating.margin;
    }
    out["programs"].push_back(entry);
  }
  out["pairs"] = nlohmann::ordered_json::array();
  for (const PairOutcome& p : outcomes) {
    out["pairs"].push_back({{"tank1", p.name1},
                            {"tank2", p.name2},
                            {"wins1", p.wins1},
                            {"wins2", p.wins2},
                            {"draws", p.draws},
                            {"aborted", p.aborted}});
  }
  std::cout << out.dump() << '\n';
}

void PrintCsv(const std::vector<Standing>& table, bool ratings) {
  std::printf("program,duels,wins,losses,draws,aborted%s\n", ratings ? ",rating,margin95" : "");
  for (const Standing& s : table) {
    std::printf("%s,%d,%d,%d,%d,%d", s.name.c_str(), s.duels, s.wins, s.losses, s.draws,
                s.brokenOff);
    if (ratings) std::printf(",%.1f,%.1f", s.rating.elo, s.rating.margin);
    std::printf("\n");
  }
  std::fflush(stdout);
}

void PrintTable(const std::vector<Standing>& table, bool ratings) {
  std::printf("%-8s %6s %6s %6s %6s %8s", "program", "duels", "wins", "losses", "draws", "aborted");
  if (ratings) std::printf(" %7s %7s", "rating", "95% +-");
  std::printf("\n");
  for (const Standing& s : table) {
    std::printf("%-8s %6d %6d %6d %6d %8d", s.name.c_str(), s.duels, s.wins, s.losses, s.draws,
                s.brokenOff);
    if (ratings) std::printf(" %7.0f %7.0f", s.rating.elo, s.rating.margin);
    std::printf("\n");
  }
  std::fflush(stdout);
}

// The report page of the results; the page always draws the ratings.
bool WriteReport(const std::string& path, const std::vector<PairOutcome>& outcomes) {
  std::vector<HtmlStanding> table;
  for (const Standing& s : Standings(outcomes, true)) {
    table.push_back(
        {s.name, s.duels, s.wins, s.losses, s.draws, s.brokenOff, s.rating.elo, s.rating.margin});
  }
  std::vector<HtmlPairing> pairings;
  for (const PairOutcome& p : outcomes) {
    pairings.push_back({p.name1, p.name2, p.wins1, p.wins2, p.draws, p.aborted});
  }
  return WriteTournamentPage(path, table, pairings, "Korvanta tournament");
}

void PrintResults(const std::vector<PairOutcome>& outcomes, const SeriesOptions& o, bool ratings) {
  const std::vector<Standing> table = Standings(outcomes, ratings);
  if (o.json) {
    PrintJsonResults(outcomes, table, ratings);
  } else if (o.csv) {
    PrintCsv(table, ratings);
  } else {
    PrintTable(table, ratings);
  }
}

int RunOneJob(const std::string& line) {
  std::string error;
  const std::optional<TournamentJob> job = ParseJob(line, error);
  if (!job) {
    std::cerr << "korvanta tournament: " << error << '\n';
    return kArenaExitUsage;
  }
  ArenaProgram a, b;
  ArenaField field;
  try {
    a = LoadArenaProgram(job->program1);
    b = LoadArenaProgram(job->program2);
    field = LoadArenaField(job->field);
  } catch (const LoadError& e) {
    std::cerr << "korvanta tournament: " << e.message << '\n';
    return kArenaExitUsage;
  }
  std::cout << FormatOutcome(RunJob(*job, a, b, field)) << std::endl;
  return kArenaExitOk;
}

int Merge(const std::vector<std::string>& files, const SeriesOptions& o, bool ratings,
          const std::string& html) {
  std::vector<PairOutcome> outcomes;
  for (const std::string& file : files) {
    std::ifstream in;
    if (file != "-") {
      in.open(file);
      if (!in) {
        std::cerr << "korvanta tournament: cannot read " << file << '\n';
        return kArenaExitUsage;
      }
    }
    std::istream& source = file == "-" ? std::cin : in;
    int lineNumber = 0;
    for (std::string line; std::getline(source, line);) {
      ++lineNumber;
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      std::string error;
      const std::optional<PairOutcome> outcome = ParseOutcome(line, error);
      if (!outcome) {
        std::cerr << "korvanta tournament: " << file << ':' << lineNumber << ": " << error << '\n';
        return kArenaExitUsage;
      }
      outcomes.push_back(*outcome);
    }
  }
  std::string error;
  const auto ordered = CollectOutcomes(outcomes, error);
  if (!ordered) {
    std::cerr << "korvanta tournament: " << error << '\n';
    return kArenaExitUsage;
  }
  PrintResults(*ordered, o, ratings);
  if (!html.empty() && !WriteReport(html, *ordered)) return kArenaExitUsage;
  return kArenaExitOk;
}

}  // namespace

int TournamentCommand(const std::vector<std::string>& args) {
  CLI::App app{
      "Every pair of programs on both sides: a table of wins, draws and broken-off duels.\n"
      "A program named twice plays itself. --ratings adds Bradley-Terry ratings on the Elo\n"
      "scale (mean 1500) with 95 % intervals; draws and broken-off duels count a half.\n"
      "Past one machine: --plan prints one job line a pairing, --run-job LINE runs one and\n"
      "prints its result line, --merge FILE... (- for stdin) prints the table of the\n"
      "results, the same as the run in one process. Exit status 0, 2 for a bad command line,\n"
      "a program or field that cannot be loaded, or results that do not make one plan."};
  std::vector<std::string> names, mergeFiles;
  std::string jobLine, html;
  SeriesOptions o;
  bool plan = false, ratings = false;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  app.add_option("programs", names, "two or more programs (names or paths)");
  AddSeriesOptions(app, o);
  app.add_option("--jobs", jobs, "series run side by side (default: every core)")
      ->check(CLI::Range(1u, 1024u));
  app.add_flag("--ratings", ratings, "add ratings with 95 % intervals");
  auto* htmlOpt =
      app.add_option("--html", html,
                     "also write the results as one web page: the table, the ratings drawn "
                     "with their 95 % intervals and the pairings' scores as a coloured matrix");
  auto* planOpt = app.add_flag("--plan", plan, "print the pairings as job lines");
  auto* runOpt = app.add_option("--run-job", jobLine, "run one job line of --plan");
  auto* mergeOpt = app.add_option("--merge", mergeFiles, "combine the result lines of FILEs");
  planOpt->excludes(runOpt)->excludes(mergeOpt)->excludes(htmlOpt);
  runOpt->excludes(htmlOpt);
  runOpt->excludes(mergeOpt);
  if (const int r = ParseArenaCommand(app, "korvanta tournament", args)) {
    return r < 0 ? kArenaExitOk : r;
  }
  if (!jobLine.empty() || !mergeFiles.empty()) {
    if (!names.empty()) {
      std::cerr << "korvanta tournament: --run-job and --merge take no programs\n";
      return kArenaExitUsage;
    }
    return jobLine.empty() ? Merge(mergeFiles, o, ratings, html) : RunOneJob(jobLine);
  }
  if (names.size() < 2) {
    std::cerr << "korvanta tournament: at least two programs are needed\n";
    return kArenaExitUsage;
  }
  std::vector<ArenaProgram> programs;
  ArenaField field;
  try {
    for (const std::string& n : names) programs.push_back(LoadArenaProgram(n));
    field = LoadArenaField(o.field);
  } catch (const LoadError& e) {
    std::cerr << "korvanta tournament: " << e.message << '\n';
    return kArenaExitUsage;
  }
  const std::vector<TournamentJob> plan_ = Plan(names, EntrantNames(programs), o);
  if (plan) {
    for (const std::string& n : names) {
      if (n.find_first_of(" \t\r\n") != std::string::npos ||
          o.field.find_first_of(" \t\r\n") != std::string::npos) {
        std::cerr << "korvanta tournament: a plan cannot hold names with blanks: " << n << '\n';
        return kArenaExitUsage;
      }
    }
    for (const TournamentJob& job : plan_) std::cout << FormatJob(job) << '\n';
    return kArenaExitOk;
  }
  std::vector<SeriesJob> series;
  for (const TournamentJob& job : plan_) {
    const size_t i = std::find(names.begin(), names.end(), job.program1) - names.begin();
    const size_t j = std::find(names.begin(), names.end(), job.program2) - names.begin();
    series.push_back({&programs[i], &programs[j], JobOptions(job)});
  }
  const std::vector<ArenaSeries> results = RunSeriesSideBySide(field, series, jobs);
  std::vector<PairOutcome> outcomes;
  for (size_t k = 0; k < plan_.size(); ++k) outcomes.push_back(OutcomeOf(plan_[k], results[k]));
  PrintResults(outcomes, o, ratings);
  if (!html.empty() && !WriteReport(html, outcomes)) return kArenaExitUsage;
  return kArenaExitOk;
}
