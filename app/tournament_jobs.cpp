// A tournament cut into jobs that run anywhere.
#include "app/tournament_jobs.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

namespace {

// Splits at any run of white space, so repeated blanks and a trailing \r vanish and no word is
// ever empty.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Reads into a long long and checks the range before narrowing to T, so a large value is refused
// instead of wrapped. The whole text must be digits, with at most a minus in front: "12x", "+5"
// and "" fail. v keeps its value on failure.
template <typename T>
bool Number(const std::string& s, T& v, long long low, long long high) {
  long long n = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n < low || n > high) return false;
  v = static_cast<T>(n);
  return true;
}

// 16 hexadecimal digits in small letters, as ProgramHash writes them.
bool IsHash(const std::string& s) {
  return s.size() == 16 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Reads "3/12" as job 3 of 12; "0/12" and "13/12" are refused. CollectOutcomes relies on this
// range for its indexes, and the upper limit of 2^24 bounds the size of its vectors.
bool JobNumber(const std::string& s, int& number, int& of) {
  const size_t slash = s.find('/');
  return slash != std::string::npos && Number(s.substr(0, slash), number, 1, 1 << 24) &&
         Number(s.substr(slash + 1), of, 1, 1 << 24) && number <= of;
}

}  // namespace

// Writes 11 words, or 13 with the hashes, the two lengths ParseJob accepts. An empty field becomes
// "-", because a value must not be empty. Names must be free of blanks.
std::string FormatJob(const TournamentJob& j) {
  std::ostringstream out;
  out << "job " << j.number << '/' << j.of << " tank1=" << j.program1 << " tank2=" << j.program2
      << " name1=" << j.name1 << " name2=" << j.name2
      << " field=" << (j.field.empty() ? "-" : j.field) << " seed=" << j.seed
      << " duels=" << j.duels << " atoms=" << j.atoms << " max-turns=" << j.maxTurns;
  if (!j.hash1.empty()) out << " hash1=" << j.hash1 << " hash2=" << j.hash2;
  return out.str();
}

std::optional<TournamentJob> ParseJob(const std::string& line, std::string& error) {
  const std::vector<std::string> w = Words(line);
  TournamentJob j;
  // The length is checked first, so w[0] and w[1] exist when they are read.
  if ((w.size() != 11 && w.size() != 13) || w[0] != "job" || !JobNumber(w[1], j.number, j.of)) {
    error = "not a job line of korvanta tournament --plan";
    return std::nullopt;
  }
  unsigned seen = 0;
  for (size_t i = 2; i < w.size(); ++i) {
    const size_t eq = w[i].find('=');
    const std::string key = w[i].substr(0, eq == std::string::npos ? 0 : eq);
    const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
    bool ok = !value.empty();
    static const char* const kKeys[] = {"tank1", "tank2", "name1",     "name2", "field", "seed",
                                        "duels", "atoms", "max-turns", "hash1", "hash2"};
    // The position in kKeys is both the case label below and the bit in `seen`, so the table and
    // the switch must change together. An unknown key gives 11 and falls to the default.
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
      case 9: ok = ok && IsHash(value); j.hash1 = value; break;
      case 10: ok = ok && IsHash(value); j.hash2 = value; break;
      default: ok = false;
    }
    // Keys may come in any order but not twice: a second "seed=" finds bit 5 already set.
    if (!ok || (seen & (1u << at))) {
      error = "bad or repeated '" + w[i] + "' in the job line";
      return std::nullopt;
    }
    seen |= 1u << at;
  }
  if (j.hash1.empty() != j.hash2.empty()) {
    error = "a job line carries both hashes or none";
    return std::nullopt;
  }
  return j;
}

// The first eight words are fixed by position. The number of duels and the hashes follow as named
// words only when known, and ParseOutcome accepts lines without them.
std::string FormatOutcome(const PairOutcome& o) {
  std::ostringstream out;
  out << "result " << o.number << '/' << o.of << ' ' << o.name1 << ' ' << o.name2 << ' '
      << o.wins1 << ' ' << o.wins2 << ' ' << o.draws << ' ' << o.aborted;
  if (o.duels >= 0) out << " duels=" << o.duels;
  if (!o.hash1.empty()) out << " hash1=" << o.hash1 << " hash2=" << o.hash2;
  return out.str();
}

std::optional<PairOutcome> ParseOutcome(const std::string& line, std::string& error) {
  const std::vector<std::string> w = Words(line);
  PairOutcome o;
  // Eight fixed words and up to three named ones. The limit of 255 for each count matches the most
  // duels a job line may ask for.
  if (w.size() < 8 || w.size() > 11 || w[0] != "result" || !JobNumber(w[1], o.number, o.of) ||
      !Number(w[4], o.wins1, 0, 255) || !Number(w[5], o.wins2, 0, 255) ||
      !Number(w[6], o.draws, 0, 255) || !Number(w[7], o.aborted, 0, 255)) {
    error = "not a result line of korvanta tournament --run-job";
    return std::nullopt;
  }
  o.name1 = w[2];
  o.name2 = w[3];
  for (size_t i = 8; i < w.size(); ++i) {
    const std::string& t = w[i];
    bool ok = false;
    // A negative number of duels, like an empty hash, means not seen yet, so a repeated word
    // matches no branch and is refused.
    if (t.rfind("duels=", 0) == 0 && o.duels < 0) {
      ok = Number(t.substr(6), o.duels, 1, 255);
    } else if (t.rfind("hash1=", 0) == 0 && o.hash1.empty()) {
      o.hash1 = t.substr(6);
      ok = IsHash(o.hash1);
    } else if (t.rfind("hash2=", 0) == 0 && o.hash2.empty()) {
      o.hash2 = t.substr(6);
      ok = IsHash(o.hash2);
    }
    if (!ok) {
      error = "bad or repeated '" + t + "' in the result line";
      return std::nullopt;
    }
  }
  if (o.hash1.empty() != o.hash2.empty()) {
    error = "a result line carries both hashes or none";
    return std::nullopt;
  }
  return o;
}

// Puts results that arrive in any order back into plan order and returns them only if they can be
// one whole plan: the same total of jobs, each job once, equal numbers of duels, and one program
// behind each name.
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
    // Comes before the indexing below: a number is only known to fit its own plan's total, so job
    // 9 of 12 would run past the vectors of a plan of 6.
    if (o.of != of) {
      error = "results of plans of " + std::to_string(of) + " and " + std::to_string(o.of) +
              " jobs are mixed";
      return std::nullopt;
    }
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
  // Every job of a plan fights as many duels; a result line says how many its job had.
  const auto total = [](const PairOutcome& o) { return o.wins1 + o.wins2 + o.draws + o.aborted; };
  for (const PairOutcome& o : ordered) {
    const std::string job = "job " + std::to_string(o.number) + ": ";
    // Finds a result whose counts do not add up to its own statement: 4 wins, 3 losses and 2 draws
    // with duels=10 make 9. Lines without a statement are held only to job 1's total below.
    if (o.duels >= 0 && total(o) != o.duels) {
      error = job + "its result holds " + std::to_string(total(o)) + " duels, the job had " +
              std::to_string(o.duels);
      return std::nullopt;
    }
    if (total(o) != total(ordered[0])) {
      error = job + "its result holds " + std::to_string(total(o)) + " duels, job 1's " +
              std::to_string(total(ordered[0])) + ": the jobs of one plan have as many";
      return std::nullopt;
    }
  }
  // One entrant, one program: another hash means another .cod somewhere.
  std::map<std::string, std::pair<std::string, int>> hashOf;  // entrant: hash, first job
  for (const PairOutcome& o : ordered) {
    // Results without hashes cannot be compared and pass; ParseOutcome makes sure that hash2 is
    // there whenever hash1 is.
    if (o.hash1.empty()) continue;
    for (const auto& [name, hash] :
         {std::pair{&o.name1, &o.hash1}, std::pair{&o.name2, &o.hash2}}) {
      // try_emplace stores the first hash seen for a name and leaves it alone later, so each
      // further job is compared with the first one and the message can name both jobs.
      const auto [at, fresh] = hashOf.try_emplace(*name, *hash, o.number);
      if (!fresh && at->second.first != *hash) {
        error = *name + " ran as two different programs (jobs " +
                std::to_string(at->second.second) + " and " + std::to_string(o.number) +
                "): is one host's .cod out of date?";
        return std::nullopt;
      }
    }
  }
  return ordered;
}
