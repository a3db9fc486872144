// A tournament cut into jobs that run anywhere.
#include "app/tournament_jobs.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace {

// Writes and reads the two line formats that carry a tournament between processes: job lines out,
// result lines back. Words splits a line at white space, so a value must not hold any. The parsers
// check word count and ranges and report failure through error, and CollectOutcomes relies on
// those ranges when it puts results in plan order.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Accepts a whole number within low..high only when it fills the string: 12x and the empty string
// fail. The range is checked before the cast, and v stays as it was on failure.
template <typename T>
bool Number(const std::string& s, T& v, long long low, long long high) {
  long long n = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n < low || n > high) return false;
  v = static_cast<T>(n);
  return true;
}

// Reads 3/12 as job 3 of 12. The upper limit of 2^24 also bounds the vectors CollectOutcomes sizes
// by the total.
bool JobNumber(const std::string& s, int& number, int& of) {
  const size_t slash = s.find('/');
  return slash != std::string::npos && Number(s.substr(0, slash), number, 1, 1 << 24) &&
         Number(s.substr(slash + 1), of, 1, 1 << 24) && number <= of;
}

}  // namespace

// An empty field is written as -, because ParseJob refuses an empty value.
std::string FormatJob(const TournamentJob& j) {
  std::ostringstream out;
  out << "job " << j.number << '/' << j.of << " tank1=" << j.program1 << " tank2=" << j.program2
      << " name1=" << j.name1 << " name2=" << j.name2
      << " field=" << (j.field.empty() ? "-" : j.field) << " seed=" << j.seed
      << " duels=" << j.duels << " atoms=" << j.atoms << " max-turns=" << j.maxTurns;
  return out.str();
}

std::optional<TournamentJob> ParseJob(const std::string& line, std::string& error) {
  const std::vector<std::string> w = Words(line);
  TournamentJob j;
  if (w.size() != 11 || w[0] != "job" || !JobNumber(w[1], j.number, j.of)) {
    error = "not a job line of korvanta tournament --plan";
    return std::nullopt;
  }
  // One bit per key: nine words follow the first two, so nine known keys without a repeat mean
  // that none is missing.
  unsigned seen = 0;
  for (size_t i = 2; i < w.size(); ++i) {
    const size_t eq = w[i].find('=');
    const std::string key = w[i].substr(0, eq == std::string::npos ? 0 : eq);
    const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
    bool ok = !value.empty();
    static const char* const kKeys[] = {"tank1", "tank2", "name1", "name2", "field",
                                        "seed",  "duels", "atoms", "max-turns"};
    // An unknown key, or a word without =, yields index 9 and falls to the default.
    const auto at = std::find(std::begin(kKeys), std::end(kKeys), key) - std::begin(kKeys);
    switch (at) {
      case 0: j.program1 = value; break;
      case 1: j.program2 = value; break;
      case 2: j.name1 = value; break;
      case 3: j.name2 = value; break;
      case 4: j.field = value == "-" ? "" : value; break;
      case 5: ok = ok && Number(value, j.seed, 0, 0xFFFFFFFFll); break;
      case 6: ok = ok && Number(value, j.duels, 1, 255); break;
      case 7: ok = ok && Number(value, j.atoms, 0, 254); break;
      case 8: ok = ok && Number(value, j.maxTurns, 1, 100000000); break;
      default: ok = false;
    }
    if (!ok || (seen & (1u << at))) {
      error = "bad or repeated '" + w[i] + "' in the job line";
      return std::nullopt;
    }
    seen |= 1u << at;
  }
  return j;
}

std::string FormatOutcome(const PairOutcome& o) {
  std::ostringstream out;
  out << "result " << o.number << '/' << o.of << ' ' << o.name1 << ' ' << o.name2 << ' '
      << o.wins1 << ' ' << o.wins2 << ' ' << o.draws << ' ' << o.aborted;
  return out.str();
}

// Each count may reach 255, the most duels a job line allows.
std::optional<PairOutcome> ParseOutcome(const std::string& line, std::string& error) {
  const std::vector<std::string> w = Words(line);
  PairOutcome o;
  if (w.size() != 8 || w[0] != "result" || !JobNumber(w[1], o.number, o.of) ||
      !Number(w[4], o.wins1, 0, 255) || !Number(w[5], o.wins2, 0, 255) ||
      !Number(w[6], o.draws, 0, 255) || !Number(w[7], o.aborted, 0, 255)) {
    error = "not a result line of korvanta tournament --run-job";
    return std::nullopt;
  }
  o.name1 = w[2];
  o.name2 = w[3];
  return o;
}

// Sorts results by job number into a full plan, and fails on none at all, mixed totals, a repeated
// or a missing job.
std::optional<std::vector<PairOutcome>> CollectOutcomes(std::vector<PairOutcome> outcomes,
                                                        std::string& error) {
  if (outcomes.empty()) {
    error = "no results";
    return std::nullopt;
  }
  const int of = outcomes[0].of;
  std::vector<PairOutcome> ordered(of);
  std::vector<bool> have(of, false);
  for (const PairOutcome& o : outcomes) {
    if (o.of != of) {
      error = "results of plans of " + std::to_string(of) + " and " + std::to_string(o.of) +
              " jobs are mixed";
      return std::nullopt;
    }
    // The totals agree by now and a parsed number lies in 1..of, so the index is in range.
    if (have[o.number - 1]) {
      error = "job " + std::to_string(o.number) + " has two results";
      return std::nullopt;
    }
    have[o.number - 1] = true;
    ordered[o.number - 1] = o;
  }
  for (int k = 0; k < of; ++k) {
    if (!have[k]) {
      error = "job " + std::to_string(k + 1) + " of " + std::to_string(of) + " has no result";
      return std::nullopt;
    }
  }
  return ordered;
}
