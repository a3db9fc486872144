// The arena's statistics.
#include "app/stats.h"

#include <cmath>
#include <numeric>

// Turns paired or tabulated duel scores into estimates with their uncertainty. DifferenceInterval
// gives the mean and a normal interval, the sample variance dividing by n - 1; no pairs leave all
// zeros, and one pair gives an interval of zero width. SequentialTest adds up evidence pair by
// pair, while BradleyTerryRatings fits strengths and uses Inverse for their margins.
PairedDifference DifferenceInterval(const std::vector<double>& d) {
  PairedDifference r;
  r.pairs = static_cast<int>(d.size());
  if (d.empty()) return r;
  r.mean = std::accumulate(d.begin(), d.end(), 0.0) / d.size();
  double squares = 0;
  for (double v : d) squares += (v - r.mean) * (v - r.mean);
  const double sd = d.size() > 1 ? std::sqrt(squares / (d.size() - 1)) : 0;
  const double half = kZ95 * sd / std::sqrt(static_cast<double>(d.size()));
  r.low = r.mean - half;
  r.high = r.mean + half;
  return r;
}

SequentialTest::Verdict SequentialTest::Take(double difference) {
  if (difference == 0) return Current();
  const double up = std::log((0.5 + delta) / 0.5), down = std::log((0.5 - delta) / 0.5);
  if (difference > 0) {
    ++better;
    llrUp += up;
    llrDown += down;
  } else {
    ++worse;
    llrUp += down;
    llrDown += up;
  }
  return Current();
}

// The defaults give accept = ln(0.9 / 0.025) = 3.58 and reject = ln(0.1 / 0.975) = -2.28, so 14
// better pairs in a row suffice. No difference needs both ratios down at reject.
SequentialTest::Verdict SequentialTest::Current() const {
  const double accept = std::log((1 - beta) / (alpha / 2));
  const double reject = std::log(beta / (1 - alpha / 2));
  if (llrUp >= accept) return kNewBetter;
  if (llrDown >= accept) return kOldBetter;
  if (llrUp <= reject && llrDown <= reject) return kNoDifference;
  return kGoOn;
}

namespace {

// Solves m x = b in place by Gauss-Jordan elimination with partial pivoting.
std::vector<std::vector<double>> Inverse(std::vector<std::vector<double>> m) {
  const size_t n = m.size();
  std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0));
  for (size_t i = 0; i < n; ++i) inv[i][i] = 1;
  for (size_t c = 0; c < n; ++c) {
    // The largest entry left in the column becomes the pivot, which keeps the division away from
    // small numbers; the matrix must be invertible.
    size_t pivot = c;
    for (size_t r = c + 1; r < n; ++r) {
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    }
    std::swap(m[c], m[pivot]);
    std::swap(inv[c], inv[pivot]);
    const double p = m[c][c];
    for (size_t k = 0; k < n; ++k) {
      m[c][k] /= p;
      inv[c][k] /= p;
    }
    for (size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      // Copied first, because the loop below clears m[r][c] itself.
      const double f = m[r][c];
      for (size_t k = 0; k < n; ++k) {
        m[r][k] -= f * m[c][k];
        inv[r][k] -= f * inv[c][k];
      }
    }
  }
  return inv;
}

}  // namespace

std::vector<Rating> BradleyTerryRatings(const std::vector<std::vector<double>>& scoresIn,
                                        const std::vector<std::vector<double>>& gamesIn) {
  const size_t n = scoresIn.size();
  std::vector<Rating> out(n);
  if (n < 2) return out;
  auto scores = scoresIn;
  auto games = gamesIn;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      if (i == j) continue;
      scores[i][j] += 0.5;
      games[i][j] += 1;
    }
  }
  std::vector<double> p(n, 1.0);
  for (int iteration = 0; iteration < 10000; ++iteration) {
    double change = 0;
    std::vector<double> next(n);
    for (size_t i = 0; i < n; ++i) {
      double won = 0, denominator = 0;
      for (size_t j = 0; j < n; ++j) {
        if (i == j) continue;
        won += scores[i][j];
        denominator += games[i][j] / (p[i] + p[j]);
      }
      next[i] = won / denominator;
    }
    double logMean = 0;
    for (double v : next) logMean += std::log(v);
    logMean /= n;
    for (size_t i = 0; i < n; ++i) {
      // Only ratios of strengths matter to the fit, so each round fixes their geometric mean at 1,
      // which puts the mean rating at 1500.
      next[i] /= std::exp(logMean);
      change = std::max(change, std::fabs(std::log(next[i] / p[i])));
    }
    p = next;
    if (change < 1e-12) break;
  }
  // The information matrix of the log strengths has the all-ones vector as its null space;
  // its pseudo-inverse gives the covariance under the sum-zero constraint.
  std::vector<std::vector<double>> h(n, std::vector<double>(n, 0));
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      if (i == j) continue;
      const double w = games[i][j] * p[i] * p[j] / ((p[i] + p[j]) * (p[i] + p[j]));
      h[i][j] -= w;
      h[i][i] += w;
    }
  }
  for (auto& row : h) {
    // Adding 1/n everywhere gives the all-ones vector the eigenvalue 1, so the matrix can be
    // inverted; the same 1/n comes off the diagonal below.
    for (double& v : row) v += 1.0 / n;
  }
  const auto inv = Inverse(h);
  // Ten times the strength is 400 points.
  const double scale = 400 / std::log(10.0);
  for (size_t i = 0; i < n; ++i) {
    const double variance = std::max(0.0, inv[i][i] - 1.0 / n);
    out[i].elo = 1500 + scale * std::log(p[i]);
    out[i].margin = kZ95 * scale * std::sqrt(variance);
  }
  return out;
}
