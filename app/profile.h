// `korvanta duel --profile`: where each program spends its turns. Per source line how often
// it ran and how many turns its actions took, and how often each handler fired.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "rules/arena.h"

// Runs the series with counters on both programs and prints their profiles to `out`, or,
// given `json`, adds one object a tank to it (per line and per record: runs and turns; the
// handlers fired). `given1` and `given2` are the names the programs were given by, used to
// find their sources.
ArenaSeries RunProfiledSeries(const ArenaField& field, const ArenaProgram& a, const ArenaProgram& b,
                              const ArenaOptions& options, const std::string& given1,
                              const std::string& given2, std::ostream& out,
                              nlohmann::ordered_json* json = nullptr);
