// Runs many series side by side on a number of worker threads. Every series is cut into
// small runs of duels, and once the first run of a series shows how long its duels take,
// the longest remaining work goes first, so all workers stay busy to the end. The results
// are the same for any number of workers.
#pragma once

#include <vector>

#include "rules/arena.h"

struct SeriesJob {
  const ArenaProgram* first = nullptr;   // tank 1
  const ArenaProgram* second = nullptr;  // tank 2
  ArenaOptions options;
};

std::vector<ArenaSeries> RunSeriesSideBySide(const ArenaField& field,
                                             const std::vector<SeriesJob>& jobs, unsigned workers);
