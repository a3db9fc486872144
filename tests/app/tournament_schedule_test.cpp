/*
 * Plays a set of series twice, first each in one go and then all together on several workers, and
 * requires equal tallies. The one-go results are the reference, so the test needs no fixed scores.
 */
#include "app/tournament_schedule.h"

#include <gtest/gtest.h>

#include "tests/rules/duel_fixture.h"

namespace {

// Series of very different lengths, cut into runs and spread over any number of workers,
// give exactly the duels of each series played in one go.
TEST(TournamentSchedule, ResultsDoNotDependOnTheWorkers) {
  const ArenaProgram hunter{"HUNTER", Compile({"L SEEK F,TANK", "JZ S", "RIGHT 1", "FORWD 2",
                                               "JMP L", "S FILO X", "JMP L"})};
  const ArenaProgram sitter{"SITTER", Compile({"L WAIT", "JMP L"})};
  const ArenaProgram spinner{"SPIN", Compile({"L TRGT 1", "FIRE 4", "JMP L"})};
  const std::vector<const ArenaProgram*> programs = {&hunter, &sitter, &spinner};
  std::vector<SeriesJob> jobs;
  for (const ArenaProgram* a : programs) {
    for (const ArenaProgram* b : programs) {
      // Both orders of a pair are kept, which gives six series.
      if (a == b) continue;
      SeriesJob j{a, b, {}};
      // The lengths grow by seven, 1, 8, 15 up to 36, and the seeds run from 11 to 16, so a
      // mixed-up series would show.
      j.options.duels = 1 + static_cast<int>(jobs.size()) * 7;
      j.options.maxTurns = 300;
      j.options.seed = 11 + static_cast<uint32_t>(jobs.size());
      jobs.push_back(j);
    }
  }
  ArenaField field;
  field.grid =
      FieldFromRows({"..T...O...", ".....R....", "..~~......", "....T.....", "O.........",
                     "...R....T.", ".T........", "......O...", "..s....R..", "........~."});
  std::vector<SeriesTally> alone(jobs.size());
  for (size_t k = 0; k < jobs.size(); ++k) {
    alone[k].Add(RunArenaSeries(field, *jobs[k].first, *jobs[k].second, jobs[k].options));
  }
  // One worker, fewer workers than series, and more workers than series.
  for (unsigned workers : {1u, 3u, 16u}) {
    const std::vector<SeriesTally> together = RunSeriesSideBySide(field, jobs, workers);
    ASSERT_EQ(together.size(), jobs.size());
    for (size_t k = 0; k < jobs.size(); ++k) {
      EXPECT_TRUE(alone[k] == together[k]) << "series " << k << ", " << workers << " workers";
      EXPECT_EQ(together[k].duels, jobs[k].options.duels);
    }
  }
}

}  // namespace
