// `korvanta tournament`: every pair of programs on both sides, run side by side on all cores,
// with a table of wins, draws and broken-off duels.
#include "app/tournament_command.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/arena_inputs.h"

namespace {

struct Standing {
  std::string name;
  int duels = 0, wins = 0, losses = 0, draws = 0, brokenOff = 0;
};

struct Pairing {
  int first = 0, second = 0;  // tank 1, tank 2
  ArenaSeries series;
};

// The programs, each named once, and at least two of them; false with a message on stderr.
bool LoadEntrants(const std::vector<std::string>& names, const SeriesOptions& o,
                  std::vector<ArenaProgram>& programs, ArenaField& field) {
  try {
    for (const std::string& n : names) programs.push_back(LoadArenaProgram(n));
    field = LoadArenaField(o.field);
  } catch (const LoadError& e) {
    std::cerr << "korvanta tournament: " << e.message << '\n';
    return false;
  }
  for (size_t i = 0; i < programs.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (programs[i].name == programs[j].name) {
        std::cerr << "korvanta tournament: " << programs[i].name << " is named twice\n";
        return false;
      }
    }
  }
  if (programs.size() < 2) {
    std::cerr << "korvanta tournament: at least two programs are needed\n";
    return false;
  }
  return true;
}

std::vector<Pairing> RunPairings(const std::vector<ArenaProgram>& programs, const ArenaField& field,
                                 const SeriesOptions& o, unsigned jobs) {
  std::vector<Pairing> pairings;
  for (size_t i = 0; i < programs.size(); ++i) {
    for (size_t j = 0; j < programs.size(); ++j) {
      if (i != j) pairings.push_back({static_cast<int>(i), static_cast<int>(j), {}});
    }
  }
  // Each pairing has its own seed, so the results do not depend on the number of jobs.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < pairings.size();) {
      ArenaOptions options;
      options.duels = o.duels;
      options.atoms = o.atoms;
      options.maxTurns = o.maxTurns;
      options.seed = o.seed + static_cast<uint32_t>(k) * 0x9E3779B9u;
      Pairing& p = pairings[k];
      p.series = RunArenaSeries(field, programs[p.first], programs[p.second], options);
    }
  };
  const unsigned workers = std::min<size_t>(jobs, pairings.size());
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  return pairings;
}

// Every program's results, the most wins first (ties in the order given).
std::vector<Standing> Standings(const std::vector<ArenaProgram>& programs,
                                const std::vector<Pairing>& pairings) {
  std::vector<Standing> table(programs.size());
  for (size_t i = 0; i < programs.size(); ++i) table[i].name = programs[i].name;
  for (const Pairing& p : pairings) {
    for (const ArenaDuel& d : p.series.duels) {
      Standing& one = table[p.first];
      Standing& two = table[p.second];
      ++one.duels;
      ++two.duels;
      switch (d.end) {
        case DuelEnd::kTank1Won:
          ++one.wins;
          ++two.losses;
          break;
        case DuelEnd::kTank2Won:
          ++two.wins;
          ++one.losses;
          break;
        case DuelEnd::kDraw:
          ++one.draws;
          ++two.draws;
          break;
        case DuelEnd::kBrokenOff:
          ++one.brokenOff;
          ++two.brokenOff;
          break;
      }
    }
  }
  std::stable_sort(table.begin(), table.end(),
                   [](const Standing& l, const Standing& r) { return l.wins > r.wins; });
  return table;
}

void PrintJsonResults(const std::vector<ArenaProgram>& programs,
                      const std::vector<Pairing>& pairings, const std::vector<Standing>& table) {
  nlohmann::ordered_json out;
  out["programs"] = nlohmann::ordered_json::array();
  for (const Standing& s : table) {
    out["programs"].push_back({{"name", s.name},
                               {"duels", s.duels},
                               {"wins", s.wins},
                               {"losses", s.losses},
                               {"draws", s.draws},
                               {"aborted", s.brokenOff}});
  }
  out["pairs"] = nlohmann::ordered_json::array();
  for (const Pairing& p : pairings) {
    int draws = 0, aborted = 0;
    for (const ArenaDuel& d : p.series.duels) {
      draws += d.end == DuelEnd::kDraw;
      aborted += d.end == DuelEnd::kBrokenOff;
    }
    out["pairs"].push_back({{"tank1", programs[p.first].name},
                            {"tank2", programs[p.second].name},
                            {"wins1", p.series.wins1},
                            {"wins2", p.series.wins2},
                            {"draws", draws},
                            {"aborted", aborted}});
  }
  std::cout << out.dump() << '\n';
}

void PrintTable(const std::vector<Standing>& table) {
  std::printf("%-8s %6s %6s %6s %6s %8s\n", "program", "duels", "wins", "losses", "draws",
              "aborted");
  for (const Standing& s : table) {
    std::printf("%-8s %6d %6d %6d %6d %8d\n", s.name.c_str(), s.duels, s.wins, s.losses, s.draws,
                s.brokenOff);
  }
  std::fflush(stdout);
}

}  // namespace

int TournamentCommand(const std::vector<std::string>& args) {
  CLI::App app{
      "Every pair of programs on both sides: a table of wins, draws and broken-off "
      "duels."};
  std::vector<std::string> names;
  SeriesOptions o;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  app.add_option("programs", names, "two or more programs")->required();
  AddSeriesOptions(app, o);
  app.add_option("--jobs", jobs, "series run side by side (default: every core)")
      ->check(CLI::Range(1u, 1024u));
  if (const int r = ParseArenaCommand(app, "korvanta tournament", args)) {
    return r < 0 ? kArenaExitOk : r;
  }

  std::vector<ArenaProgram> programs;
  ArenaField field;
  if (!LoadEntrants(names, o, programs, field)) return kArenaExitUsage;
  const std::vector<Pairing> pairings = RunPairings(programs, field, o, jobs);
  const std::vector<Standing> table = Standings(programs, pairings);
  if (o.json) {
    PrintJsonResults(programs, pairings, table);
  } else {
    PrintTable(table);
  }
  return kArenaExitOk;
}
