// Runs many series side by side on a number of worker threads. Every series is cut into
// small runs of duels, and once the first run of a series shows how long its duels take,
// the longest remaining work goes first, so all workers stay busy to the end. The results
// are the same for any number of workers, and are counted as each run ends: no duel is kept,
// so memory stays the same however many duels a tournament holds.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/arena.h"

struct SeriesJob {
  const ArenaProgram* first = nullptr;   // tank 1
  const ArenaProgram* second = nullptr;  // tank 2
  ArenaOptions options;
};

// What a series came to.
struct SeriesTally {
  int duels = 0, wins1 = 0, wins2 = 0, draws = 0, brokenOff = 0;
  int64_t turns = 0;
  void Add(const ArenaSeries& part);
  bool operator==(const SeriesTally&) const = default;
};

std::vector<SeriesTally> RunSeriesSideBySide(const ArenaField& field,
                                             const std::vector<SeriesJob>& jobs, unsigned workers);
