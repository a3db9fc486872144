// `korvanta tournament`: every pair of programs on both sides, run side by side on all cores,
// with a table of wins, draws and broken-off duels; or cut into jobs that run anywhere.
#include "app/tournament_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>

#include "app/arena_inputs.h"
#include "app/html_page.h"
#include "app/stats.h"
#include "app/tournament_jobs.h"
#include "app/tournament_schedule.h"
#include "app/user_files.h"
#include "host/common/safe_write.h"

namespace {

// One entrant's totals over both sides. Every duel is booked to both of its entrants, so the duels
// column sums to twice the duels fought.
struct Standing {
  std::string name;
  int duels = 0, wins = 0, losses = 0, draws = 0, brokenOff = 0;
  Rating rating;
  // With ratings: the opponent it scores furthest below the ratings' expectation against
  // (both sides together), and by how much; its problem bot.
  std::string problem;
  // A share of the score, not Elo points: -0.12 means 12 points in 100 duels fewer than expected.
  double problemDifference = 0;
};

// What the ratings expect a player of elo1 to score against one of elo2.
double ExpectedScore(double elo1, double elo2) {
  // Equal ratings give 0.5. 1900 against 1500 gives 1 / (1 + 10^-1), about 0.909, and the other
  // side gets the remaining 0.091.
  return 1 / (1 + std::pow(10.0, (elo2 - elo1) / 400));
}

// A program may enter more than once (self-play); its later entries are told apart as
// NAME#2, NAME#3.
std::vector<std::string> EntrantNames(const std::vector<ArenaProgram>& programs) {
  std::vector<std::string> names;
  std::map<std::string, int> seen;
  for (const ArenaProgram& p : programs) {
    // Counts the entries of this name so far: A, B, A becomes A, B, A#2. The names have to differ
    // because Standings adds up results by name; two entries under one name would melt into one
    // row.
    const int n = ++seen[p.name];
    names.push_back(n == 1 ? p.name : p.name + "#" + std::to_string(n));
  }
  return names;
}

// Every ordered pair of entrants, tank 1 first; job k has seed + k * golden ratio, so the
// results do not depend on how many jobs run at once, or where.
std::vector<TournamentJob> Plan(const std::vector<std::string>& given,
                                const std::vector<std::string>& names,
                                const std::vector<std::string>& hashes, const SeriesOptions& o) {
  // The order of the two loops fixes the job numbers: entrants A, B, C give A-B, A-C, B-A, B-C,
  // C-A, C-B, which is n * (n - 1) jobs. Seeds and the order of the entrants in the tables follow
  // from it.
  std::vector<TournamentJob> jobs;
  for (size_t i = 0; i < given.size(); ++i) {
    for (size_t j = 0; j < given.size(); ++j) {
      if (i == j) continue;
      TournamentJob job;
      job.program1 = given[i];
      job.program2 = given[j];
      job.name1 = names[i];
      job.name2 = names[j];
      job.hash1 = hashes[i];
      job.hash2 = hashes[j];
      job.field = o.field;
      // The size before the push is the job's index from 0, so the first job gets the given seed
      // itself. The unsigned product wraps modulo 2^32, which is well defined and the same on
      // every host.
      job.seed = o.seed + static_cast<uint32_t>(jobs.size()) * 0x9E3779B9u;
      job.duels = o.duels;
      job.atoms = o.atoms;
      job.maxTurns = o.maxTurns;
      jobs.push_back(job);
    }
  }
  // The total is known only when all pairings are made, hence a second pass. Numbers on job lines
  // count from 1, indexes from 0.
  const int count = static_cast<int>(jobs.size());
  for (int k = 0; k < count; ++k) {
    jobs[k].number = k + 1;
    jobs[k].of = count;
  }
  return jobs;
}

// Takes over only what a job line carries, so a job gets the same options whether it runs in this
// process or through --run-job.
ArenaOptions JobOptions(const TournamentJob& job) {
  ArenaOptions options;
  options.duels = job.duels;
  options.atoms = job.atoms;
  options.maxTurns = job.maxTurns;
  options.seed = job.seed;
  return options;
}

// The braces fill the fields by position, so the order here must follow PairOutcome's declaration;
// the tally's broken-off count ends up in `aborted`.
PairOutcome OutcomeOf(const TournamentJob& job, const SeriesTally& t) {
  PairOutcome o{job.number, job.of, job.name1, job.name2, t.wins1, t.wins2, t.draws, t.brokenOff};
  o.duels = t.duels;
  o.hash1 = job.hash1;
  o.hash2 = job.hash2;
  return o;
}

// The path of --run-job: one series, turned into an outcome by the same OutcomeOf as in the
// side-by-side run, so both ways give the same kind of result.
PairOutcome RunJob(const TournamentJob& job, const ArenaProgram& a, const ArenaProgram& b,
                   const ArenaField& field) {
  SeriesTally tally;
  tally.Add(RunArenaSeries(field, a, b, JobOptions(job)));
  return OutcomeOf(job, tally);
}

// The entrants in the order given, as the plan's pairings first name them.
std::vector<std::string> EntrantOrder(const std::vector<PairOutcome>& outcomes) {
  // Collects names at their first mention. For a plan of A, B, C the pairings A-B and A-C already
  // yield all three in the order typed, which is why the outcomes must come in plan order.
  std::vector<std::string> order;
  for (const PairOutcome& o : outcomes) {
    for (const std::string* n : {&o.name1, &o.name2}) {
      if (std::find(order.begin(), order.end(), *n) == order.end()) order.push_back(*n);
    }
  }
  return order;
}

// Every entrant's results, the most wins first, or with ratings the highest rating first
// (ties in the order given).
std::vector<Standing> Standings(const std::vector<PairOutcome>& outcomes, bool ratings) {
  // Works in three steps: add up every pairing by entrant index, fit the ratings and look for the
  // problem opponents, then sort. Row i of the table, of the matrices and of the ratings mean the
  // same entrant until the sort.
  const std::vector<std::string> order = EntrantOrder(outcomes);
  std::vector<Standing> table(order.size());
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < order.size(); ++i) {
    table[i].name = order[i];
    index[order[i]] = i;
  }
  const size_t n = order.size();
  // scores[a][b] holds the points a took from b with both sides together, games[a][b] the duels
  // between them. Here games is just a copy of the zero matrix.
  std::vector<std::vector<double>> scores(n, std::vector<double>(n, 0)), games = scores;
  for (const PairOutcome& p : outcomes) {
    const size_t a = index[p.name1], b = index[p.name2];
    Standing& one = table[a];
    Standing& two = table[b];
    // Summed from the counts, because p.duels stays negative when a result line did not state it.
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
    // Half a point to each side keeps the points equal to the duels: 5 wins, 3 losses, 1 draw and
    // 1 broken-off duel give 6 to 4 out of 10.
    const double shared = 0.5 * (p.draws + p.aborted);
    scores[a][b] += p.wins1 + shared;
    scores[b][a] += p.wins2 + shared;
    games[a][b] += duels;
    games[b][a] += duels;
  }
  if (ratings) {
    // Has to run before the sort below, since r, scores and order are all addressed by the
    // entrants' first order.
    const std::vector<Rating> r = BradleyTerryRatings(scores, games);
    for (size_t i = 0; i < n; ++i) table[i].rating = r[i];
    for (size_t i = 0; i < n; ++i) {
      bool first = true;
      for (size_t j = 0; j < n; ++j) {
        // Skips entrants that never met, which would otherwise divide by zero.
        if (i == j || games[i][j] == 0) continue;
        const double d = scores[i][j] / games[i][j] - ExpectedScore(r[i].elo, r[j].elo);
        // The flag lets the first opponent in whatever its difference. Comparing with the initial
        // 0 alone would leave an entrant without a problem opponent when it does better than
        // expected everywhere: of +0.05 and +0.02 the second is chosen.
        if (first || d < table[i].problemDifference) {
          table[i].problem = order[j];
          table[i].problemDifference = d;
          first = false;
        }
      }
    }
  }
  // Only a stable sort keeps equal entrants in the order given, so the same results print the same
  // table each time.
  std::stable_sort(table.begin(), table.end(), [ratings](const Standing& l, const Standing& r) {
    return ratings ? l.rating.elo > r.rating.elo : l.wins > r.wins;
  });
  return table;
}

// A pairing's score (tank 1's share: a win 1, a draw or broken-off duel 1/2) against what
// the ratings expect of it, the index ladder players look at to find their problem bots.
struct PairingScore {
  // From 0 to 1, as tank 1 sees it; tank 2's share is the rest.
  double score = 0;
  double expected = 0;
};

// Works on one pairing with its sides as they were, unlike the problem opponent in Standings,
// which takes both sides together.
PairingScore ScoreOf(const PairOutcome& p, const std::vector<Standing>& table) {
  PairingScore s;
  const int duels = p.wins1 + p.wins2 + p.draws + p.aborted;
  // With 6 wins, 2 draws and 1 broken-off duel out of 12 this is (6 + 1.5) / 12 = 0.625. A pairing
  // without duels scores 0 instead of dividing by zero.
  s.score = duels ? (p.wins1 + 0.5 * (p.draws + p.aborted)) / duels : 0;
  double elo1 = 1500, elo2 = 1500;
  // Searches by name because the table is sorted by now and its rows no longer follow the plan's
  // order.
  for (const Standing& st : table) {
    if (st.name == p.name1) elo1 = st.rating.elo;
    if (st.name == p.name2) elo2 = st.rating.elo;
  }
  // Means something only when the table was made with ratings; the printing functions show it only
  // then.
  s.expected = ExpectedScore(elo1, elo2);
  return s;
}

// Prints everything as one line of JSON, programs in table order and pairs in plan order. The
// ordered type keeps the keys as inserted, and a null `extra` leaves out the untilMargin key.
void PrintJsonResults(const std::vector<PairOutcome>& outcomes, const std::vector<Standing>& table,
                      bool ratings, const nlohmann::ordered_json* extra) {
  nlohmann::ordered_json out;
  // An explicit array prints as [] when nothing is added to it; a fresh value would print as null.
  out["programs"] = nlohmann::ordered_json::array();
  for (const Standing& s : table) {
    nlohmann::ordered_json entry = {{"name", s.name},   {"duels", s.duels},
                                    {"wins", s.wins},   {"losses", s.losses},
                                    {"draws", s.draws}, {"aborted", s.brokenOff}};
    if (ratings) {
      entry["rating"] = s.rating.elo;
      entry["ratingMargin"] = s.rating.margin;
      entry["problemOpponent"] = s.problem;
      entry["problemDifference"] = s.problemDifference;
    }
    out["programs"].push_back(entry);
  }
  out["pairs"] = nlohmann::ordered_json::array();
  for (const PairOutcome& p : outcomes) {
    nlohmann::ordered_json pair = {{"tank1", p.name1},   {"tank2", p.name2},
                                   {"wins1", p.wins1},   {"wins2", p.wins2},
                                   {"draws", p.draws},   {"aborted", p.aborted}};
    const PairingScore score = ScoreOf(p, table);
    // The score comes from the counts alone and is written in every case, while the two values
    // below need ratings.
    pair["score1"] = score.score;
    if (ratings) {
      pair["expected1"] = score.expected;
      pair["difference"] = score.score - score.expected;
    }
    out["pairs"].push_back(pair);
  }
  if (extra) out["untilMargin"] = *extra;
  std::cout << out.dump() << '\n';
}

// The heading and the rows test the same flag, so a new column has to be added in both places and
// in the same position.
void PrintCsv(const std::vector<Standing>& table, bool ratings) {
  std::printf("program,duels,wins,losses,draws,aborted%s\n",
              ratings ? ",rating,margin95,problem,problem_difference" : "");
  for (const Standing& s : table) {
    std::printf("%s,%d,%d,%d,%d,%d", s.name.c_str(), s.duels, s.wins, s.losses, s.draws,
                s.brokenOff);
    if (ratings) {
      std::printf(",%.1f,%.1f,%s,%+.4f", s.rating.elo, s.rating.margin, s.problem.c_str(),
                  s.problemDifference);
    }
    std::printf("\n");
  }
  // In CSV mode the summary of --until-margin goes to stderr; flushing here gets the table out
  // before it.
  std::fflush(stdout);
}

// The columns are padded to least widths: a name longer than 8 characters is printed whole and
// pushes its row to the right. Problem opponents appear in the CSV and JSON forms only.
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
  // Builds its own standings with ratings switched on, so the page has them, and is sorted by
  // them, even when the printed table is not.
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

// One row a pairing: its duels, tank 1's score and, with ratings, what they expect of it.
void PrintPairings(const std::vector<PairOutcome>& outcomes, const std::vector<Standing>& table,
                   bool ratings, bool csv) {
  // Rows keep plan order, not the order of the standings. The differences are printed with an
  // explicit sign: a score of 0.625 where 0.5 was expected shows as +0.1250 in CSV and +0.125 in
  // the table.
  if (csv) {
    std::printf("tank1,tank2,duels,wins1,wins2,draws,aborted,score1%s\n",
                ratings ? ",expected1,difference" : "");
  } else {
    std::printf("%-8s %-8s %6s %6s %6s %6s %8s %7s", "tank1", "tank2", "duels", "wins1", "wins2",
                "draws", "aborted", "score1");
    if (ratings) std::printf(" %9s %7s", "expected1", "diff.");
    std::printf("\n");
  }
  for (const PairOutcome& p : outcomes) {
    const int duels = p.wins1 + p.wins2 + p.draws + p.aborted;
    const PairingScore score = ScoreOf(p, table);
    if (csv) {
      std::printf("%s,%s,%d,%d,%d,%d,%d,%.4f", p.name1.c_str(), p.name2.c_str(), duels, p.wins1,
                  p.wins2, p.draws, p.aborted, score.score);
      if (ratings) std::printf(",%.4f,%+.4f", score.expected, score.score - score.expected);
    } else {
      std::printf("%-8s %-8s %6d %6d %6d %6d %8d %7.3f", p.name1.c_str(), p.name2.c_str(), duels,
                  p.wins1, p.wins2, p.draws, p.aborted, score.score);
      if (ratings) std::printf(" %9.3f %+7.3f", score.expected, score.score - score.expected);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

// What to show, apart from the output format, which SeriesOptions holds.
struct ResultOptions {
  bool ratings = false;
  bool pairings = false;
};

// JSON wins over the other choices and holds programs and pairs alike, so `pairings` changes
// nothing there. Without JSON, `pairings` picks the rows and `csv` only their format. `extra`
// reaches the JSON alone.
void PrintResults(const std::vector<PairOutcome>& outcomes, const SeriesOptions& o,
                  const ResultOptions& r, const nlohmann::ordered_json* extra = nullptr) {
  const std::vector<Standing> table = Standings(outcomes, r.ratings);
  if (o.json) {
    PrintJsonResults(outcomes, table, r.ratings, extra);
  } else if (r.pairings) {
    PrintPairings(outcomes, table, r.ratings, o.csv);
  } else if (o.csv) {
    PrintCsv(table, r.ratings);
  } else {
    PrintTable(table, r.ratings);
  }
}

// Runs the job of one line and prints one result line on standard output. Messages go to stderr,
// so the outputs of many jobs can be joined and given to --merge.
int RunOneJob(const std::string& line) {
  std::string error;
  const std::optional<TournamentJob> job = ParseJob(line, error);
  if (!job) {
    std::cerr << "korvanta tournament: " << host::EscapeForTerminal(error) << '\n';
    return kArenaExitUsage;
  }
  ArenaProgram a, b;
  ArenaField field;
  // The names are resolved on this host, so they may lead to other code than they did where the
  // plan was made; the hash check below catches that.
  try {
    a = LoadArenaProgram(job->program1);
    b = LoadArenaProgram(job->program2);
    field = LoadArenaField(job->field);
  } catch (const LoadError& e) {
    std::cerr << "korvanta tournament: " << host::EscapeForTerminal(e.message) << '\n';
    return kArenaExitUsage;
  }
  // A copy, since the loop below writes the hashes found here into it and the result line is made
  // from it.
  TournamentJob run = *job;
  for (const auto& [given, planned, p] : {std::tuple{&job->program1, &run.hash1, &a},
                                          std::tuple{&job->program2, &run.hash2, &b}}) {
    const std::string here = ProgramHash(*p);
    // A job line may come without hashes; then there is nothing to compare with. The hash found
    // here is stored either way, so the result line names the code that really ran and --merge can
    // compare it across hosts.
    if (!planned->empty() && *planned != here) {
      std::cerr << "korvanta tournament: " << *given << " is not the program of the plan (code "
                << here << ", planned " << *planned << "): is this host's .cod out of date?\n";
      return kArenaExitUsage;
    }
    *planned = here;
  }
  std::cout << FormatOutcome(RunJob(run, a, b, field)) << std::endl;
  return kArenaExitOk;
}

// A result line holds two names, a field and the counts of one pairing.
constexpr size_t kMaxResultLine = 4096;

// Gathers the result lines of all files, in any order, and lets CollectOutcomes put them back into
// plan order. The table is printed only when every file was read and the results make one complete
// plan.
int Merge(const std::vector<std::string>& files, const SeriesOptions& o, const ResultOptions& r,
          const std::string& html) {
  std::vector<PairOutcome> outcomes;
  for (const std::string& file : files) {
    std::string error;
    int errorLine = 0;
    const LineRead read = ReadHostLines(file, kMaxResultLine, [&](std::string_view line, int n) {
      // Blank lines are passed over; counting \r as blank covers files with CRLF line ends.
      if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;
      const std::optional<PairOutcome> outcome = ParseOutcome(std::string(line), error);
      if (!outcome) {
        // Returning false stops the reading, and the number is kept for the message under kStopped
        // below.
        errorLine = n;
        return false;
      }
      outcomes.push_back(*outcome);
      return true;
    });
    const std::string shown = host::EscapeForTerminal(file);
    if (read == LineRead::kUnreadable) {
      std::cerr << "korvanta tournament: cannot read " << shown
                << " (a file of results, or - for standard input)\n";
      return kArenaExitUsage;
    }
    if (read == LineRead::kLineTooLong) {
      std::cerr << "korvanta tournament: " << shown << ": a line too long for a result line\n";
      return kArenaExitUsage;
    }
    if (read == LineRead::kStopped) {
      std::cerr << "korvanta tournament: " << shown << ':' << errorLine << ": "
                << host::EscapeForTerminal(error) << '\n';
      return kArenaExitUsage;
    }
  }
  std::string error;
  const auto ordered = CollectOutcomes(outcomes, error);
  if (!ordered) {
    std::cerr << "korvanta tournament: " << host::EscapeForTerminal(error) << '\n';
    return kArenaExitUsage;
  }
  PrintResults(*ordered, o, r);
  // The table is already out when the page is written, so a failure here shows only in the exit
  // status and in what WriteReport itself reports.
  if (!html.empty() && !WriteReport(html, *ordered)) return kArenaExitUsage;
  return kArenaExitOk;
}

// How the extra rounds ended: whether the target was met, what it took, and the entrant with the
// widest interval at that point.
struct MarginRun {
  bool reached = false;
  int rounds = 0;
  // Wider than int because the sum can grow large: 100 pairings refought in 100000 rounds of 255
  // duels make 2.55 billion.
  long long extraDuels = 0;
  std::string widest;
  double widestMargin = 0;
};

// Adds rounds of duels where the ratings are least sure: every pairing of the entrant with
// the widest interval fights its job's duels again with seeds of its own, until every margin
// is at most `margin` or `maxRounds` rounds have run. Each round's seeds follow from the
// plan's, so the result does not depend on --jobs.
MarginRun RunUntilMargin(
    const std::vector<TournamentJob>& plan, std::vector<PairOutcome>& outcomes, double margin,
    int maxRounds,
    const std::function<std::vector<SeriesTally>(const std::vector<TournamentJob>&)>& run) {
  MarginRun m;
  for (;;) {
    // The ratings are fitted afresh each round from the summed outcomes, because more duels of one
    // entrant can shift the others' margins too and another may now be the widest.
    const std::vector<Standing> table = Standings(outcomes, true);
    const auto widest = std::max_element(
        table.begin(), table.end(),
        [](const Standing& l, const Standing& r) { return l.rating.margin < r.rating.margin; });
    m.widest = widest->name;
    m.widestMargin = widest->rating.margin;
    m.reached = widest->rating.margin <= margin;
    // Tested before a round starts, so a target already met costs no duels, and the values
    // returned describe the outcomes after the last round.
    if (m.reached || m.rounds == maxRounds) return m;
    ++m.rounds;
    std::vector<TournamentJob> more;
    std::vector<size_t> which;
    for (size_t k = 0; k < plan.size(); ++k) {
      // Both sides of the entrant's pairings are taken: with 4 entrants that is 6 of the 12 jobs.
      // Relies on outcomes[k] belonging to plan[k].
      if (plan[k].name1 != m.widest && plan[k].name2 != m.widest) continue;
      TournamentJob job = plan[k];
      // The stream number differs for every round and pairing since k is below plan.size(): with 6
      // jobs, round 2 and k = 3 give 15. It uses the place in the plan rather than in `more`, so
      // who else fights this round has no influence.
      SplitMix64 stream = StreamOf(plan[0].seed, static_cast<uint64_t>(m.rounds) * plan.size() + k);
      job.seed = static_cast<uint32_t>(stream.Next() >> 32);
      more.push_back(job);
      // Remembers the place in the plan, because `more` holds only some of its jobs.
      which.push_back(k);
    }
    // The results must come back in the order of `more`, whatever order the series finish in; the
    // loop below pairs them by index.
    const std::vector<SeriesTally> results = run(more);
    for (size_t i = 0; i < which.size(); ++i) {
      const PairOutcome add = OutcomeOf(more[i], results[i]);
      PairOutcome& o = outcomes[which[i]];
      o.wins1 += add.wins1;
      o.wins2 += add.wins2;
      o.draws += add.draws;
      o.aborted += add.aborted;
      // Grows along with the four counts, so the stated number of duels still equals their sum.
      o.duels += add.duels;
      m.extraDuels += add.duels;
    }
  }
}

}  // namespace

// Parses the command line, then takes one of four ways: run one job line, merge results, print the
// plan, or run the plan here and, if asked, add rounds until the margins are narrow enough.
int TournamentCommand(const std::vector<std::string>& args) {
  CLI::App app{
      "Every pair of programs on both sides: a table of wins, draws and broken-off duels.\n"
      "A program named twice plays itself. --ratings adds Bradley-Terry ratings on the Elo\n"
      "scale (mean 1500) with 95 % intervals; draws and broken-off duels count a half.\n"
      "Past one machine: --plan prints one job line a pairing, --run-job LINE runs one and\n"
      "prints its result line, --merge FILE... (- for stdin) prints the table of the\n"
      "results, the same as the run in one process; job lines carry the programs' code\n"
      "hashes, so a host with another .cod of a name refuses the job, and --merge refuses a\n"
      "result with more or fewer duels than its job had. With --ratings the table is sorted\n"
      "by rating and the JSON's pairs (and --pairings) show each pairing's score against what\n"
      "the ratings expect. --until-margin M (ratings implied) then adds rounds of --duels\n"
      "duels to every pairing of the entrant whose interval is widest, until every 95 %\n"
      "margin is at most M Elo points or --max-rounds have run. Exit status 0, 2 for a bad\n"
      "command line, a program or field that cannot be loaded, a job whose programs are not\n"
      "the plan's, or results that do not make one plan."};
  std::vector<std::string> names, mergeFiles;
  std::string jobLine, html;
  SeriesOptions o;
  bool plan = false;
  ResultOptions shown;
  double untilMargin = 0;
  int maxRounds = 50;
  // hardware_concurrency may return 0 when the number is unknown; at least one series has to run.
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  app.add_option("programs", names, "two or more programs (names or paths)");
  AddSeriesOptions(app, o);
  app.add_option("--jobs", jobs, "series run side by side (default: every core)")
      ->check(CLI::Range(1u, 1024u));
  app.add_flag("--ratings", shown.ratings, "add ratings with 95 % intervals, sorted by rating");
  app.add_flag("--pairings", shown.pairings,
               "one row a pairing: its score and, with --ratings, the ratings' expectation");
  auto* marginOpt =
      app.add_option("--until-margin", untilMargin,
                     "more duels where the intervals are widest, until every rating's 95 % "
                     "margin is at most M")
          ->check(CLI::Range(1.0, 10000.0));
  app.add_option("--max-rounds", maxRounds, "at most this many rounds of more duels")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  auto* htmlOpt =
      app.add_option("--html", html,
                     "also write the results as one web page: the table, the ratings drawn "
                     "with their 95 % intervals and the pairings' scores as a coloured matrix");
  auto* planOpt = app.add_flag("--plan", plan, "print the pairings as job lines");
  auto* runOpt = app.add_option("--run-job", jobLine, "run one job line of --plan");
  auto* mergeOpt = app.add_option("--merge", mergeFiles, "combine the result lines of FILEs");
  // The modes shut each other out, and a page needs complete results, so it goes with a full run
  // or with --merge but not with --plan or --run-job.
  planOpt->excludes(runOpt)->excludes(mergeOpt)->excludes(marginOpt)->excludes(htmlOpt);
  runOpt->excludes(htmlOpt);
  runOpt->excludes(mergeOpt)->excludes(marginOpt);
  mergeOpt->excludes(marginOpt);
  // Any value but 0 ends the command here; a negative one stands for an end without error and
  // becomes exit status 0.
  if (const int r = ParseArenaCommand(app, "korvanta tournament", args)) {
    return r < 0 ? kArenaExitOk : r;
  }
  // Both modes take their programs from the job line or the results, so names on the command line
  // would have no use.
  if (!jobLine.empty() || !mergeFiles.empty()) {
    if (!names.empty()) {
      std::cerr << "korvanta tournament: --run-job and --merge take no programs\n";
      return kArenaExitUsage;
    }
    return jobLine.empty() ? Merge(mergeFiles, o, shown, html) : RunOneJob(jobLine);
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
    std::cerr << "korvanta tournament: " << host::EscapeForTerminal(e.message) << '\n';
    return kArenaExitUsage;
  }
  // Taken from the programs as loaded here; a host that runs a job line compares its own code with
  // them.
  std::vector<std::string> hashes;
  for (const ArenaProgram& p : programs) hashes.push_back(ProgramHash(p));
  const std::vector<TournamentJob> plan_ = Plan(names, EntrantNames(programs), hashes, o);
  if (plan) {
    for (const std::string& n : names) {
      // ParseJob splits a line at blanks, so a name or field containing one would fall apart into
      // extra words. Only --plan needs this check; a run in this process never writes the line.
      if (n.find_first_of(" \t\r\n") != std::string::npos ||
          o.field.find_first_of(" \t\r\n") != std::string::npos) {
        std::cerr << "korvanta tournament: a plan cannot hold names with blanks: "
                  << host::EscapeForTerminal(n) << '\n';
        return kArenaExitUsage;
      }
    }
    for (const TournamentJob& job : plan_) std::cout << FormatJob(job) << '\n';
    return kArenaExitOk;
  }
  // Looks a job's programs up by the names as typed. A name given twice finds its first entry,
  // which was loaded from the same name. The result points into `programs`, so that vector must
  // not change while series run.
  auto seriesOf = [&](const TournamentJob& job) -> SeriesJob {
    const size_t i = std::find(names.begin(), names.end(), job.program1) - names.begin();
    const size_t j = std::find(names.begin(), names.end(), job.program2) - names.begin();
    return {&programs[i], &programs[j], JobOptions(job)};
  };
  std::vector<SeriesJob> series;
  for (const TournamentJob& job : plan_) series.push_back(seriesOf(job));
  const std::vector<SeriesTally> results = RunSeriesSideBySide(field, series, jobs);
  std::vector<PairOutcome> outcomes;
  // Keeps outcomes[k] beside plan_[k], which RunUntilMargin needs.
  for (size_t k = 0; k < plan_.size(); ++k) outcomes.push_back(OutcomeOf(plan_[k], results[k]));
  // 0 means the option was not given, since its range starts at 1.
  if (untilMargin <= 0) {
    PrintResults(outcomes, o, shown);
    if (!html.empty() && !WriteReport(html, outcomes)) return kArenaExitUsage;
    return kArenaExitOk;
  }
  // Margins exist only with ratings, so the option turns them on for the output as well.
  shown.ratings = true;
  const MarginRun run = RunUntilMargin(
      plan_, outcomes, untilMargin, maxRounds, [&](const std::vector<TournamentJob>& more) {
        std::vector<SeriesJob> s;
        for (const TournamentJob& job : more) s.push_back(seriesOf(job));
        return RunSeriesSideBySide(field, s, jobs);
      });
  const nlohmann::ordered_json extra = {{"margin", untilMargin},
                                        {"reached", run.reached},
                                        {"rounds", run.rounds},
                                        {"extraDuels", run.extraDuels},
                                        {"widest", run.widest},
                                        {"widestMargin", run.widestMargin}};
  PrintResults(outcomes, o, shown, &extra);
  if (!o.json) {
    // In CSV mode the summary goes to stderr, so that standard output stays pure CSV; JSON carries
    // the same facts under untilMargin.
    std::FILE* where = o.csv ? stderr : stdout;
    std::fprintf(where, "until margin %.0f: %s after %d more round%s (%lld more duels); widest "
                        "margin %.0f (%s)\n",
                 untilMargin, run.reached ? "reached" : "not reached", run.rounds,
                 run.rounds == 1 ? "" : "s", run.extraDuels, run.widestMargin, run.widest.c_str());
    std::fflush(where);
  }
  if (!html.empty() && !WriteReport(html, outcomes)) return kArenaExitUsage;
  // Also reached when --max-rounds ran out first: a margin not reached is told in the output, not
  // in the exit status.
  return kArenaExitOk;
}
