// The arena's statistics: a paired win-rate difference with its confidence interval, the
// sequential test that stops an A/B run early, and Bradley-Terry ratings on the Elo scale.
#pragma once

#include <cstdint>
#include <vector>

// SplitMix64: a stream of well-mixed 64-bit values from any start, so that neighbouring
// starts (a seed and a run's index) give streams that look independent.
struct SplitMix64 {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A whole number 0..n-1 (n at least 1), by the high bits.
  int Below(int n) { return static_cast<int>(((Next() >> 32) * static_cast<uint64_t>(n)) >> 32); }
};
// The stream of run `index` under `seed`: both are mixed before the stream starts.
inline SplitMix64 StreamOf(uint64_t seed, uint64_t index) {
  SplitMix64 m{seed};
  SplitMix64 s{m.Next() ^ index};
  s.state = s.Next();
  return s;
}

// The normal quantile of a two-sided 95 % interval.
inline constexpr double kZ95 = 1.959963984540054;

// Mean and 95 % interval of paired score differences (each -1..1: new minus old).
struct PairedDifference {
  int pairs = 0;
  double mean = 0;
  double low = 0;
  double high = 0;
};
PairedDifference DifferenceInterval(const std::vector<double>& differences);

// Wald's sequential probability ratio test run both ways on the pairs where one version
// scored better (a sign test): H0 p = 0.5 against p = 0.5 + delta and against p = 0.5 - delta,
// each at alpha / 2 with power 1 - beta.
struct SequentialTest {
  double delta = 0.15;
  double alpha = 0.05;
  double beta = 0.10;
  double llrUp = 0;    // log-likelihood ratio for "new is better"
  double llrDown = 0;  // for "old is better"
  int better = 0, worse = 0;
  enum Verdict { kGoOn, kNewBetter, kOldBetter, kNoDifference };
  // Takes one pair's difference; a tie leaves the test where it was.
  Verdict Take(double difference);
  Verdict Current() const;
};

// One entrant's rating: Elo-scale points (mean 1500) and the half width of the 95 % interval.
struct Rating {
  double elo = 1500;
  double margin = 0;
};
// Bradley-Terry strengths fitted by minorisation-maximisation. scores[i][j] is what i scored
// against j (a win 1, a draw or broken-off duel 1/2), games[i][j] the duels between them. One
// virtual draw between every two entrants keeps a player who won everything finite.
std::vector<Rating> BradleyTerryRatings(const std::vector<std::vector<double>>& scores,
                                        const std::vector<std::vector<double>>& games);
