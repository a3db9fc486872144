// `korvanta versus`.
#include "app/versus_command.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/arena_inputs.h"
#include "app/trace_json.h"
#include "app/stats.h"
#include "host/common/safe_write.h"
#include "rules/setup.h"

namespace {

struct VersusRequest {
  std::string newer, older;
  std::vector<std::string> gauntlet, fields;
  int pairs = 400;
  int atoms = 5;
  uint32_t seed = 1;
  int maxTurns = 1000;
  double delta = 0.15;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  bool json = false, csv = false, fixed = false, requireBetter = false;
};

// What a program scored in one duel: a win 1, a draw or broken-off duel 1/2.
double Score(DuelEnd end, int side) {
  // Side 0 means the scored program drove tank 1, side 1 that it drove tank 2.
  if (end == DuelEnd::kTank1Won) return side == 0 ? 1 : 0;
  if (end == DuelEnd::kTank2Won) return side == 0 ? 0 : 1;
  return 0.5;
}

struct PairResult {
  int opponent = 0;
  int side = 0;   // 0: the tested version is tank 1
  int field = 0;  // index into --fields
  uint32_t seed = 0;
  int16_t mine[3] = {-1, -1, -1}, theirs[3] = {-1, -1, -1};  // starts; -1 left to the rules
  double newScore = 0, oldScore = 0;
};

// Loaded once before the duels start and only read by the worker threads after that.
struct Setup {
  ArenaProgram newer, older;
  std::vector<ArenaProgram> gauntlet;
  std::vector<ArenaField> fields;
};

// A start cell and direction drawn as the game draws them (any cell but the last column and
// row, on start ground, not the other tank's), from the pair's own stream. A field with
// hardly any start ground leaves the choice to the rules.
void DrawStart(SplitMix64& stream, const ArenaField& f, const int16_t* other, int16_t (&start)[3]) {
  const int span = std::max(1, f.side - 1);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const int x = stream.Below(span), y = stream.Below(span);
    if (!IsStartGround(f.grid.cell[x][y]) || (other && other[0] == x && other[1] == y)) continue;
    start[0] = static_cast<int16_t>(x);
    start[1] = static_cast<int16_t>(y);
    start[2] = static_cast<int16_t>(stream.Below(4));
    return;
  }
}

// A worker's battle states, one for each (version, opponent, side, field) it meets while they
// are few, so that a pair's duels pay only for what changed since that state's last duel.
class PairStates {
 public:
  PairStates(const Setup& s, unsigned jobs)
      : opponents_(s.gauntlet.size()),
        states_(std::clamp<size_t>(
            kMostStates / jobs, 1,
            std::min<size_t>(kMostAWorker, 4 * s.gauntlet.size() * s.fields.size()))) {}
  ArenaRunner& Of(int version, int opponent, int side, int field) {
    const size_t key =
        ((size_t(field) * 2 + size_t(side)) * opponents_ + size_t(opponent)) * 2 + size_t(version);
    return states_[key % states_.size()];
  }

 private:
  // Some 32 KB each, made when first used: past these, states are shared and reload what
  // differs, and many workers keep fewer each.
  static constexpr size_t kMostAWorker = 16;
  static constexpr size_t kMostStates = 256;
  size_t opponents_;
  std::vector<ArenaRunner> states_;
};

// Pair i: the opponent, the side and the field turn in that order, so each opponent meets the
// versions on both sides equally often. The starts and the duel's seed come from a stream
// mixed from (seed, i), so any seed draws an unbiased sample of starts; both versions meet the
// opponent from the same starts with the same seed.
PairResult RunPair(const Setup& s, const VersusRequest& r, int i, PairStates& states) {
  const int k = static_cast<int>(s.gauntlet.size());
  PairResult p;
  p.opponent = i % k;
  p.side = (i / k) % 2;
  p.field = (i / (2 * k)) % static_cast<int>(s.fields.size());
  const ArenaField& field = s.fields[p.field];
  SplitMix64 stream = StreamOf(r.seed, static_cast<uint64_t>(i));
  p.seed = static_cast<uint32_t>(stream.Next() >> 32);
  DrawStart(stream, field, nullptr, p.mine);
  DrawStart(stream, field, p.mine[0] < 0 ? nullptr : p.mine, p.theirs);
  ArenaOptions o;
  o.atoms = r.atoms;
  o.maxTurns = r.maxTurns;
  o.seed = p.seed;
  const int16_t* first = p.side == 0 ? p.mine : p.theirs;
  const int16_t* second = p.side == 0 ? p.theirs : p.mine;
  std::copy(first, first + 3, o.start1);
  std::copy(second, second + 3, o.start2);
  const ArenaProgram& opponent = s.gauntlet[p.opponent];
  for (int version = 0; version < 2; ++version) {
    const ArenaProgram& me = version == 0 ? s.newer : s.older;
    ArenaRunner& runner = states.Of(version, p.opponent, p.side, p.field);
    const ArenaSeries series =
        p.side == 0 ? runner.Run(field, me, opponent, o) : runner.Run(field, opponent, me, o);
    (version == 0 ? p.newScore : p.oldScore) = Score(series.duels[0].end, p.side);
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

int VersusCommand(const std::vector<std::string>& args) {
  CLI::App app{
      "A/B test: NEW and OLD each fight every gauntlet program on both sides with the same\n"
      "seeds, so with the same starts. Scores: a win 1, a draw or broken-off duel 1/2. Shows\n"
      "the score difference NEW - OLD with a 95 % confidence interval (normal, paired).\n"
      "Sequential test: Wald's SPRT run both ways on the pairs where one version scored\n"
      "better (a sign test, H0 p = 1/2 against p = 1/2 +- DELTA, alpha 0.05 split over both\n"
      "sides, power 0.9); it stops as soon as either side is accepted or both are rejected\n"
      "(no difference of DELTA or more). Each pair's starts and seed are drawn from a\n"
      "SplitMix64 stream of (--seed, pair number); each opponent meets the versions on both\n"
      "sides equally often. Results do not depend on --jobs.\n"
      "Exit status: 0 when OLD is not found better, 1 when OLD is better (with\n"
      "--require-better also when NEW is not found better), 2 for a bad command line or a\n"
      "program or field that cannot be loaded."};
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
      ->check(FiniteNumber)
      ->capture_default_str();
  app.add_flag("--fixed", r.fixed, "run every pair, no early stop");
  app.add_flag("--require-better", r.requireBetter,
               "exit 1 unless NEW is found better (for a CI job that wants progress)");
  app.add_option("--atoms", r.atoms, "FIRE shells of each tank")->check(CLI::Range(0, 254));
  app.add_option("--seed", r.seed, "the seed every pair's starts are drawn from")
      ->capture_default_str();
  app.add_option("--max-turns", r.maxTurns, "turns after which a duel is broken off")
      ->check(CLI::Range(1, 100000000));
  app.add_option("--jobs", r.jobs, "duels run side by side (default: every core)")
      ->check(CLI::Range(1u, 1024u));
  app.add_flag("--verbose", arenaVerbose, "say on stderr where each program and field was found");
  auto* json = app.add_flag("--json", r.json,
                            "print the result as one JSON object, every pair's result included");
  app.add_flag("--csv", r.csv,
               "print one CSV line per opponent (its difference, interval and what the interval "
               "says) and a total line with the verdict")->excludes(json);
  if (const int status = ParseArenaCommand(app, "korvanta versus", args)) {
    return status < 0 ? kArenaExitOk : status;
  }
  Setup s;
  try {
    s.newer = LoadArenaProgram(r.newer);
    s.older = LoadArenaProgram(r.older);
    for (const std::string& g : r.gauntlet) s.gauntlet.push_back(LoadArenaProgram(g));
    if (r.fields.empty()) r.fields.push_back("");
    for (const std::string& f : r.fields) s.fields.push_back(LoadArenaField(f));
  } catch (const LoadError& e) {
    std::cerr << "korvanta versus: " << host::EscapeForTerminal(e.message) << '\n';
    return kArenaExitUsage;
  }

  SequentialTest test;
  test.delta = r.delta;
  std::vector<PairResult> results;
  std::vector<double> differences;
  SequentialTest::Verdict verdict = SequentialTest::kGoOn;
  // The workers take the pairs in order, at most `ahead` past the last one the test has
  // taken. Whoever finishes the pair the test takes next hands it over, with any pairs after
  // it that are done already, so the test takes the pairs in order whoever ran them: where it
  // stops does not depend on --jobs, and pairs run past that point are dropped. A worker
  // waits only when it is `ahead` pairs past the test: room for some 64 pairs a worker, so
  // that one worker held up by the machine's other load does not soon stop all the others.
  const int ahead = static_cast<int>(r.jobs) * 64;
  std::vector<PairResult> ring(static_cast<size_t>(ahead));
  std::vector<char> ready(static_cast<size_t>(ahead), 0);
  std::mutex lock;
  std::condition_variable room;
  int next = 0, taken = 0, waiting = 0;
  bool stop = false;
  auto work = [&] {
    PairStates states(s, r.jobs);
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      while (!stop && next < r.pairs && next >= taken + ahead) {
        ++waiting;
        room.wait(hold);
        --waiting;
      }
      if (stop || next >= r.pairs) return;
      const int k = next++;
      hold.unlock();
      const PairResult p = RunPair(s, r, k, states);
      hold.lock();
      ring[static_cast<size_t>(k % ahead)] = p;
      ready[static_cast<size_t>(k % ahead)] = 1;
      const int before = taken;
      while (!stop && ready[static_cast<size_t>(taken % ahead)]) {
        const PairResult& t = ring[static_cast<size_t>(taken % ahead)];
        ready[static_cast<size_t>(taken % ahead)] = 0;
        ++taken;
        results.push_back(t);
        differences.push_back(t.newScore - t.oldScore);
        const SequentialTest::Verdict v = test.Take(t.newScore - t.oldScore);
        if (!r.fixed && v != SequentialTest::kGoOn) verdict = v;
        stop = taken == r.pairs || verdict != SequentialTest::kGoOn;
      }
      if (waiting > 0 && (stop || taken != before)) room.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < std::min<unsigned>(r.jobs, static_cast<unsigned>(r.pairs)); ++w) {
    threads.emplace_back(work);
  }
  work();
  for (std::thread& t : threads) t.join();
  if (r.fixed) verdict = test.Current();
  const bool early = static_cast<int>(results.size()) < r.pairs;
  const PairedDifference d = DifferenceInterval(differences);
  // Every pair run and the sequential test still open: the interval has the last word.
  bool byInterval = false;
  if (verdict == SequentialTest::kGoOn) {
    byInterval = true;
    verdict = d.low > 0    ? SequentialTest::kNewBetter
              : d.high < 0 ? SequentialTest::kOldBetter
                           : SequentialTest::kNoDifference;
  }
  std::vector<std::vector<double>> differencesBy(s.gauntlet.size());
  std::vector<double> newBy(s.gauntlet.size()), oldBy(s.gauntlet.size());
  double newTotal = 0, oldTotal = 0;
  for (const PairResult& p : results) {
    newTotal += p.newScore;
    oldTotal += p.oldScore;
    newBy[p.opponent] += p.newScore;
    oldBy[p.opponent] += p.oldScore;
    differencesBy[p.opponent].push_back(p.newScore - p.oldScore);
  }
  const double n = static_cast<double>(results.size());
  auto mean = [](double sum, size_t count) { return count ? sum / count : 0; };
  const int status = verdict == SequentialTest::kOldBetter                      ? kVersusExitWorse
                     : r.requireBetter && verdict != SequentialTest::kNewBetter ? kVersusExitWorse
                                                                                : kArenaExitOk;
  if (r.json) {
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
    for (size_t g = 0; g < s.gauntlet.size(); ++g) {
      const size_t count = differencesBy[g].size();
      const PairedDifference dg = DifferenceInterval(differencesBy[g]);
      out["opponents"].push_back({{"name", s.gauntlet[g].name},
                                  {"pairs", count},
                                  {"newScore", mean(newBy[g], count)},
                                  {"oldScore", mean(oldBy[g], count)},
                                  {"difference", dg.mean},
                                  {"ciLow", dg.low},
                                  {"ciHigh", dg.high}});
    }
    out["exitStatus"] = status;
    // Every pair, so the interval can be recomputed and any duel fought again with
    // korvanta duel --seed S --start1 X,Y,D --start2 X,Y,D. Written as the library writes
    // it, without building an object a pair: with thousands of pairs that serial step cost
    // more than the duels' share of a core. Names and scores go through the library once.
    std::string json = out.dump();
    json.pop_back();  // the closing brace: the pairs come before it
    json += ",\"pairResults\":[";
    std::vector<std::string> opponents, fields;
    for (const ArenaProgram& g : s.gauntlet) opponents.push_back(JsonString(g.name));
    for (const std::string& f : r.fields) fields.push_back(f.empty() ? "null" : JsonString(f));
    std::vector<std::pair<double, std::string>> numbers;  // a pair's scores take few values
    const auto number = [&numbers](double v) {
      for (const auto& [value, written] : numbers) {
        if (std::memcmp(&value, &v, sizeof v) == 0) return written;
      }
      return numbers.emplace_back(v, nlohmann::ordered_json(v).dump()).second;
    };
    const auto start = [&json](const int16_t (&v)[3]) {
      if (v[0] < 0) {
        json += "null";
        return;
      }
      json += '"' + std::to_string(v[0]) + ',' + std::to_string(v[1]) + ',' +
              std::to_string(v[2]) + '"';
    };
    for (size_t i = 0; i < results.size(); ++i) {
      const PairResult& p = results[i];
      if (i > 0) json += ',';
      json += "{\"pair\":" + std::to_string(i + 1) + ",\"opponent\":" + opponents[p.opponent] +
              ",\"tank\":" + std::to_string(p.side + 1) + ",\"field\":" + fields[p.field] +
              ",\"seed\":" + std::to_string(p.seed) + ",\"start1\":";
      start(p.side == 0 ? p.mine : p.theirs);
      json += ",\"start2\":";
      start(p.side == 0 ? p.theirs : p.mine);
      json += ",\"newScore\":" + number(p.newScore) + ",\"oldScore\":" + number(p.oldScore) +
              ",\"difference\":" + number(p.newScore - p.oldScore) + '}';
    }
    json += "]}\n";
    std::cout << json;
    return status;
  }
  if (r.csv) {
    // Per opponent its own interval and what that interval says; the total line carries the
    // run's verdict.
    std::printf("opponent,pairs,new_score,old_score,difference,ci_low,ci_high,verdict\n");
    for (size_t g = 0; g < s.gauntlet.size(); ++g) {
      const size_t count = differencesBy[g].size();
      const PairedDifference dg = DifferenceInterval(differencesBy[g]);
      const char* says = dg.low > 0 ? "new" : dg.high < 0 ? "old" : "none";
      std::printf("%s,%zu,%.4f,%.4f,%.4f,%.4f,%.4f,%s\n", s.gauntlet[g].name.c_str(), count,
                  mean(newBy[g], count), mean(oldBy[g], count), dg.mean, dg.low, dg.high, says);
    }
    std::printf("total,%d,%.4f,%.4f,%.4f,%.4f,%.4f,%s\n", static_cast<int>(results.size()),
                newTotal / n, oldTotal / n, d.mean, d.low, d.high, VerdictName(verdict));
    std::fflush(stdout);
    return status;
  }
  std::printf("%-8s %6s %8s %8s\n", "opponent", "pairs", s.newer.name.c_str(), s.older.name.c_str());
  for (size_t g = 0; g < s.gauntlet.size(); ++g) {
    const size_t count = differencesBy[g].size();
    std::printf("%-8s %6zu %8.3f %8.3f\n", s.gauntlet[g].name.c_str(), count, mean(newBy[g], count),
                mean(oldBy[g], count));
  }
  std::printf("%-8s %6d %8.3f %8.3f\n", "total", static_cast<int>(results.size()), newTotal / n,
              oldTotal / n);
  std::printf("difference %s - %s: %+.3f (95 %% CI %+.3f .. %+.3f); pairs won %d : %d\n",
              s.newer.name.c_str(), s.older.name.c_str(), d.mean, d.low, d.high, test.better,
              test.worse);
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
      if (byInterval) {
        std::printf("verdict: no significant difference, %s\n", where.c_str());
      } else {
        std::printf("verdict: no difference of %.2f or more, %s\n", r.delta, where.c_str());
      }
      break;
  }
  std::fflush(stdout);
  return status;
}
