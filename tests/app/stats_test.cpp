// The A/B test's interval and sequential test, and the tournament's ratings.
#include "app/stats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DifferenceInterval, MeanAndNormalHalfWidth) {
  // Mean 0.25, sample sd 0.5 over 4 pairs: half width 1.96 * 0.5 / 2.
  const PairedDifference d = DifferenceInterval({1, 0, 0, 0});
  EXPECT_DOUBLE_EQ(d.mean, 0.25);
  EXPECT_NEAR(d.high - d.mean, kZ95 * 0.5 / 2, 1e-12);
  EXPECT_NEAR(d.mean - d.low, kZ95 * 0.5 / 2, 1e-12);
  const PairedDifference same = DifferenceInterval({0, 0, 0});
  EXPECT_EQ(same.low, 0);
  EXPECT_EQ(same.high, 0);
  EXPECT_EQ(DifferenceInterval({}).pairs, 0);
}

TEST(SequentialTest, StopsEachWayAndNeverOnTies) {
  struct Case {
    double difference;
    SequentialTest::Verdict verdict;
  };
  for (const Case c : {Case{1, SequentialTest::kNewBetter}, Case{-0.5, SequentialTest::kOldBetter}}) {
    SequentialTest t;
    int pairs = 0;
    SequentialTest::Verdict v = SequentialTest::kGoOn;
    while (v == SequentialTest::kGoOn && pairs < 1000) {
      v = t.Take(c.difference);
      ++pairs;
    }
    EXPECT_EQ(v, c.verdict);
    // log(0.9 / 0.025) / log(1.3): the 14th one-sided pair crosses the bound.
    EXPECT_EQ(pairs, 14);
  }
  SequentialTest ties;
  for (int i = 0; i < 10000; ++i) EXPECT_EQ(ties.Take(0), SequentialTest::kGoOn);
  // Even wins both ways drive both ratios down: no difference of delta.
  SequentialTest even;
  SequentialTest::Verdict v = SequentialTest::kGoOn;
  for (int i = 0; i < 2000 && v == SequentialTest::kGoOn; ++i) v = even.Take(i % 2 ? 1 : -1);
  EXPECT_EQ(v, SequentialTest::kNoDifference);
}

TEST(BradleyTerry, EqualPlayersEqualAndTheStrongerAhead) {
  // A beats B 8:2, B beats C 8:2, A beats C 9:1.
  const std::vector<std::vector<double>> scores = {{0, 8, 9}, {2, 0, 8}, {1, 2, 0}};
  const std::vector<std::vector<double>> games = {{0, 10, 10}, {10, 0, 10}, {10, 10, 0}};
  const std::vector<Rating> r = BradleyTerryRatings(scores, games);
  EXPECT_GT(r[0].elo, r[1].elo);
  EXPECT_GT(r[1].elo, r[2].elo);
  EXPECT_NEAR((r[0].elo + r[1].elo + r[2].elo) / 3, 1500, 1e-6);
  for (const Rating& x : r) EXPECT_GT(x.margin, 0);

  const std::vector<Rating> even =
      BradleyTerryRatings({{0, 5}, {5, 0}}, {{0, 10}, {10, 0}});
  EXPECT_NEAR(even[0].elo, 1500, 1e-6);
  EXPECT_NEAR(even[1].elo, 1500, 1e-6);
  // More duels, a narrower interval.
  const std::vector<Rating> more =
      BradleyTerryRatings({{0, 50}, {50, 0}}, {{0, 100}, {100, 0}});
  EXPECT_LT(more[0].margin, even[0].margin);
  // A player who won everything stays finite.
  const std::vector<Rating> sweep = BradleyTerryRatings({{0, 10}, {0, 0}}, {{0, 10}, {10, 0}});
  EXPECT_TRUE(std::isfinite(sweep[0].elo));
  EXPECT_GT(sweep[0].elo, sweep[1].elo);
}

}  // namespace
