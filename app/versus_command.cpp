// `korvanta versus`.
#include "app/versus_command.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/arena_inputs.h"
#include "app/stats.h"

namespace {

struct VersusRequest {
  std::string newer, older;
  std::vector<std::string> gauntlet, fields;
  int pairs = 400;
  int atoms = 5;
  uint32_t seed = 1;
  int maxTurns = 1000;
  double delta = 0.15;
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  bool json = false, csv = false, fixed = false;
};

// What a program scored in one duel: a win 1, a draw or broken-off duel 1/2.
double Score(DuelEnd end, int side) {
  // Side 0 means the scored program drove tank 1, side 1 that it drove tank 2.
  if (end == DuelEnd::kTank1Won) return side == 0 ? 1 : 0;
  if (end == DuelEnd::kTank2Won) return side == 0 ? 0 : 1;
  return 0.5;
}

// Both scores come from one opponent, side, field and seed, so their difference, -1 to 1, is what
// the statistics work on.
struct PairResult {
  int opponent = 0;
  double newScore = 0, oldScore = 0;
};

// Loaded once before the duels start and only read by the worker threads after that.
struct Setup {
  ArenaProgram newer, older;
  std::vector<ArenaProgram> gauntlet;
  std::vector<ArenaField> fields;
};

// Pair i: the opponent, the side and the field turn in that order, and both versions meet
// the opponent with the same seed, so with the same starts and the same draws.
PairResult RunPair(const Setup& s, const VersusRequest& r, int i) {
  // With 3 opponents, pairs 0..2 are played on side 0 and 3..5 on side 1, both on the first field;
  // pair 6 moves to the next field. Pair 7 thus meets opponent 1 on side 0 on field 1, wrapping
  // round when there are fewer fields.
  const int k = static_cast<int>(s.gauntlet.size());
  PairResult p;
  p.opponent = i % k;
  const int side = (i / k) % 2;
  const ArenaField& field = s.fields[(i / (2 * k)) % s.fields.size()];
  ArenaOptions o;
  o.atoms = r.atoms;
  o.maxTurns = r.maxTurns;
  // The seed depends on the pair number alone, so any thread may run any pair with the same
  // result. The multiplication wraps in 32 bits, and as the factor is odd, no two pairs of a run
  // share a seed.
  o.seed = r.seed + static_cast<uint32_t>(i) * 0x9E3779B9u;
  const ArenaProgram& opponent = s.gauntlet[p.opponent];
  for (int version = 0; version < 2; ++version) {
    const ArenaProgram& me = version == 0 ? s.newer : s.older;
    // The order of the two programs decides the tanks, so the version under test goes first on
    // side 0 and second on side 1.
    const ArenaSeries series = side == 0 ? RunArenaSeries(field, me, opponent, o)
                                         : RunArenaSeries(field, opponent, me, o);
    (version == 0 ? p.newScore : p.oldScore) = Score(series.duels[0].end, side);
  }
  return p;
}

const char* VerdictName(SequentialTest::Verdict v) {
  switch (v) {
    case SequentialTest::kNewBetter:
      return "new";
    case SequentialTest::kOldBetter:
      return "old";
    case SequentialTest::kNoDifference:
      return "none";
    default:
      return "undecided";
  }
}

}  // namespace

// Loads the programs and fields, plays pairs in parallel batches, feeds the differences to the
// sequential test in pair order, and prints the totals as JSON, CSV or a table. Only pairs the
// test has seen enter the results, the interval and the totals.
int VersusCommand(const std::vector<std::string>& args) {
  CLI::App app{
      "A/B test: NEW and OLD each fight every gauntlet program on both sides with the same\n"
      "seeds, so with the same starts. Scores: a win 1, a draw or broken-off duel 1/2. Shows\n"
      "the score difference NEW - OLD with a 95 % confidence interval (normal, paired).\n"
      "Sequential test: Wald's SPRT run both ways on the pairs where one version scored\n"
      "better (a sign test, H0 p = 1/2 against p = 1/2 +- DELTA, alpha 0.05 split over both\n"
      "sides, power 0.9); it stops as soon as either side is accepted or both are rejected\n"
      "(no difference of DELTA or more). Results do not depend on --jobs."};
  VersusRequest r;
  app.add_option("new", r.newer, "the new version")->required();
  app.add_option("old", r.older, "the old version")->required();
  app.add_option("--gauntlet", r.gauntlet, "the opponents")->required();
  app.add_option("--fields", r.fields, "fields the pairs take in turn (default: all grass)");
  app.add_option("--duels", r.pairs, "at most this many pairs of duels")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  app.add_option("--delta", r.delta, "the smallest edge the sequential test looks for")
      ->check(CLI::Range(0.01, 0.49))
      ->capture_default_str();
  app.add_flag("--fixed", r.fixed, "run every pair, no early stop");
  app.add_option("--atoms", r.atoms, "FIRE shells of each tank")->check(CLI::Range(0, 254));
  app.add_option("--seed", r.seed, "the first pair's seed")->capture_default_str();
  app.add_option("--max-turns", r.maxTurns, "turns after which a duel is broken off")
      ->check(CLI::Range(1, 100000000));
  app.add_option("--jobs", r.jobs, "duels run side by side (default: every core)")
      ->check(CLI::Range(1u, 1024u));
  auto* json = app.add_flag("--json", r.json, "print the result as one JSON object");
  app.add_flag("--csv", r.csv, "print one CSV line per opponent and a total line")->excludes(json);
  // Any status but 0 ends the command here; a negative one ends it as a success.
  if (const int status = ParseArenaCommand(app, "korvanta versus", args)) {
    return status < 0 ? kArenaExitOk : status;
  }
  Setup s;
  try {
    s.newer = LoadArenaProgram(r.newer);
    s.older = LoadArenaProgram(r.older);
    for (const std::string& g : r.gauntlet) s.gauntlet.push_back(LoadArenaProgram(g));
    // One empty name stands for the default field. The list must not stay empty, because RunPair
    // takes the pair's field modulo its size.
    if (r.fields.empty()) r.fields.push_back("");
    for (const std::string& f : r.fields) s.fields.push_back(LoadArenaField(f));
  } catch (const LoadError& e) {
    std::cerr << "korvanta versus: " << e.message << '\n';
    return kArenaExitUsage;
  }

  SequentialTest test;
  test.delta = r.delta;
  std::vector<PairResult> results;
  std::vector<double> differences;
  SequentialTest::Verdict verdict = SequentialTest::kGoOn;
  // Eight pairs a job keep the threads busy between joins, while limiting how many pairs are
  // played beyond the stopping point.
  const int batch = static_cast<int>(r.jobs) * 8;
  while (static_cast<int>(results.size()) < r.pairs && verdict == SequentialTest::kGoOn) {
    const int from = static_cast<int>(results.size());
    const int count = std::min(batch, r.pairs - from);
    std::vector<PairResult> chunk(count);
    std::atomic<int> next{0};
    auto work = [&] {
      // The counter hands each index to one thread, and that thread writes only its own slot of
      // the chunk, so no lock is needed. The joins below come before the chunk is read.
      for (int k; (k = next.fetch_add(1)) < count;) chunk[k] = RunPair(s, r, from + k);
    };
    std::vector<std::thread> threads;
    // The calling thread works as well, and a short last batch starts no more threads than it has
    // pairs.
    for (unsigned w = 1; w < std::min<unsigned>(r.jobs, count); ++w) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    // The test sees the pairs in order, so where it stops does not depend on the batches.
    for (const PairResult& p : chunk) {
      results.push_back(p);
      differences.push_back(p.newScore - p.oldScore);
      // The test is fed under --fixed too, although its answer is ignored in the loop, so that
      // Current has every pair behind it afterwards.
      const SequentialTest::Verdict v = test.Take(p.newScore - p.oldScore);
      if (!r.fixed && v != SequentialTest::kGoOn) {
        verdict = v;
        // The rest of the chunk has been played but is dropped. With 4 jobs a batch is 32 pairs; a
        // stop at the 40th pair leaves 40 results and discards 24 from the second batch.
        break;
      }
    }
  }
  if (r.fixed) verdict = test.Current();
  // A test that settles on the very last pair does not count as stopping early.
  const bool early = static_cast<int>(results.size()) < r.pairs;
  const PairedDifference d = DifferenceInterval(differences);
  // Every pair run and the sequential test still open: the interval has the last word.
  bool byInterval = false;
  if (verdict == SequentialTest::kGoOn) {
    byInterval = true;
    // An interval wholly above zero favours the new version, one wholly below zero the old. From
    // -0.03 to 0.09 it contains zero, so no difference is shown.
    verdict = d.low > 0    ? SequentialTest::kNewBetter
              : d.high < 0 ? SequentialTest::kOldBetter
                           : SequentialTest::kNoDifference;
  }
  double newTotal = 0, oldTotal = 0;
  // Tallies by gauntlet position, so a program listed twice keeps two separate rows.
  std::vector<double> newBy(s.gauntlet.size()), oldBy(s.gauntlet.size());
  std::vector<int> pairsBy(s.gauntlet.size());
  for (const PairResult& p : results) {
    newTotal += p.newScore;
    oldTotal += p.oldScore;
    newBy[p.opponent] += p.newScore;
    oldBy[p.opponent] += p.oldScore;
    ++pairsBy[p.opponent];
  }
  // Never zero: at least one pair is required, and the first pair is recorded before the test can
  // stop the loop.
  const double n = static_cast<double>(results.size());
  if (r.json) {
    // The ordered type keeps the keys in the order written here.
    nlohmann::ordered_json out = {{"new", s.newer.name},
                                  {"old", s.older.name},
                                  {"pairs", results.size()},
                                  {"stoppedEarly", early},
                                  {"newScore", newTotal / n},
                                  {"oldScore", oldTotal / n},
                                  {"difference", d.mean},
                                  {"ciLow", d.low},
                                  {"ciHigh", d.high},
                                  {"newBetterPairs", test.better},
                                  {"oldBetterPairs", test.worse},
                                  {"verdict", VerdictName(verdict)},
                                  {"decidedBy", byInterval ? "interval" : "sequential test"}};
    out["opponents"] = nlohmann::ordered_json::array();
    // A test that stops early may leave late opponents without a pair; they are still listed, with
    // scores of 0 instead of a division by zero.
    for (size_t g = 0; g < s.gauntlet.size(); ++g) {
      out["opponents"].push_back({{"name", s.gauntlet[g].name},
                                  {"pairs", pairsBy[g]},
                                  {"newScore", pairsBy[g] ? newBy[g] / pairsBy[g] : 0},
                                  {"oldScore", pairsBy[g] ? oldBy[g] / pairsBy[g] : 0}});
    }
    std::cout << out.dump() << '\n';
    return kArenaExitOk;
  }
  if (r.csv) {
    std::printf("opponent,pairs,new_score,old_score\n");
    for (size_t g = 0; g < s.gauntlet.size(); ++g) {
      // The other branch is a double, so the plain 0 is converted and matches the %.4f format.
      std::printf("%s,%d,%.4f,%.4f\n", s.gauntlet[g].name.c_str(), pairsBy[g],
                  pairsBy[g] ? newBy[g] / pairsBy[g] : 0, pairsBy[g] ? oldBy[g] / pairsBy[g] : 0);
    }
    std::printf("total,%d,%.4f,%.4f\n", static_cast<int>(results.size()), newTotal / n, oldTotal / n);
    std::fflush(stdout);
    return kArenaExitOk;
  }
  std::printf("%-8s %6s %8s %8s\n", "opponent", "pairs", s.newer.name.c_str(), s.older.name.c_str());
  for (size_t g = 0; g < s.gauntlet.size(); ++g) {
    std::printf("%-8s %6d %8.3f %8.3f\n", s.gauntlet[g].name.c_str(), pairsBy[g],
                pairsBy[g] ? newBy[g] / pairsBy[g] : 0, pairsBy[g] ? oldBy[g] / pairsBy[g] : 0);
  }
  std::printf("%-8s %6d %8.3f %8.3f\n", "total", static_cast<int>(results.size()), newTotal / n,
              oldTotal / n);
  std::printf("difference %s - %s: %+.3f (95 %% CI %+.3f .. %+.3f); pairs won %d : %d\n",
              s.newer.name.c_str(), s.older.name.c_str(), d.mean, d.low, d.high, test.better,
              test.worse);
  // Gives, for example, "stopped early after 40 pairs". The addition about the interval can only
  // follow "after all", because an open test lets the loop run to the last pair.
  const std::string where =
      (early ? "stopped early after " + std::to_string(results.size()) + " pairs"
             : "after all " + std::to_string(results.size()) + " pairs") +
      (byInterval ? " (by the interval; the sequential test was still open)" : "");
  switch (verdict) {
    case SequentialTest::kNewBetter:
      std::printf("verdict: %s (new) is better, %s\n", s.newer.name.c_str(), where.c_str());
      break;
    case SequentialTest::kOldBetter:
      std::printf("verdict: %s (old) is better, %s\n", s.older.name.c_str(), where.c_str());
      break;
    default:
      // The two cases claim different things: the interval merely failed to exclude zero, while
      // the sequential test ruled out an edge of delta either way.
      if (byInterval) {
        std::printf("verdict: no significant difference, %s\n", where.c_str());
      } else {
        std::printf("verdict: no difference of %.2f or more, %s\n", r.delta, where.c_str());
      }
      break;
  }
  std::fflush(stdout);
  return kArenaExitOk;
}
