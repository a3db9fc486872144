#include "app/tournament_schedule.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A run of duels first .. first + count - 1 of one series.
struct Unit {
  size_t job = 0;
  int first = 1, count = 1;
};

// What a series' duels have cost so far.
struct SeriesCost {
  double seconds = 0;
  int duels = 0;
  double PerDuel() const { return duels ? seconds / duels : 0; }
};

class Scheduler {
 public:
  Scheduler(const ArenaField& field, const std::vector<SeriesJob>& jobs, unsigned workers)
      : field_(field),
        jobs_(jobs),
        tallies_(jobs.size()),
        seeds_(jobs.size()),
        costs_(jobs.size()) {
    size_t duels = 0;
    for (const SeriesJob& j : jobs) duels += ArenaDuelCount(j.options);
    // Small runs: some sixty-four for every worker over the whole tournament, so that the
    // last runs, whatever their duels turn out to cost, end close together.
    unitDuels_ = static_cast<int>(std::max<size_t>(1, duels / (size_t(workers) * 64)));
    for (size_t k = 0; k < jobs.size(); ++k) {
      starters_.push_back({k, 1, std::min(unitDuels_, ArenaDuelCount(jobs[k].options))});
    }
    pendingStarters_ = starters_.size();
  }

  void Work() {
    for (Unit u; Next(u);) {
      const SeriesJob& j = jobs_[u.job];
      const auto start = std::chrono::steady_clock::now();
      ArenaSeries part = RunArenaDuels(field_, *j.first, *j.second, j.options, u.first, u.count,
                                       Seeds(u.job)[u.first - 1]);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      Done(u, part, seconds);
    }
  }

  std::vector<SeriesTally> Results() { return std::move(tallies_); }

 private:
  // The generator state at each duel's start, worked out once per series.
  const std::vector<uint32_t>& Seeds(size_t job) {
    std::call_once(seeds_[job].once,
                   [&] { seeds_[job].seeds = ArenaDuelSeeds(field_, jobs_[job].options); });
    return seeds_[job].seeds;
  }

  bool Next(Unit& u) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (nextStarter_ < starters_.size()) {
        u = starters_[nextStarter_++];
        return true;
      }
      if (!queue_.empty()) {
        // The costliest run first, by what its series' duels have cost so far.
        auto best = std::max_element(queue_.begin(), queue_.end(), [&](const Unit& l, const Unit& r) {
          return costs_[l.job].PerDuel() * l.count < costs_[r.job].PerDuel() * r.count;
        });
        u = *best;
        *best = queue_.back();
        queue_.pop_back();
        return true;
      }
      if (pendingStarters_ == 0) return false;
      changed_.wait(lock);
    }
  }

  void Done(const Unit& u, const ArenaSeries& part, double seconds) {
    std::lock_guard lock(mutex_);
    SeriesTally& tally = tallies_[u.job];
    tally.Add(part);
    // A finished series needs its duels' seeds no more.
    if (tally.duels == ArenaDuelCount(jobs_[u.job].options)) {
      std::vector<uint32_t>().swap(seeds_[u.job].seeds);
    }
    costs_[u.job].seconds += seconds;
    costs_[u.job].duels += u.count;
    if (u.first != 1) return;
    // The rest of the series, in runs.
    const int duels = ArenaDuelCount(jobs_[u.job].options);
    for (int first = u.first + u.count; first <= duels; first += unitDuels_) {
      queue_.push_back({u.job, first, std::min(unitDuels_, duels - first + 1)});
    }
    --pendingStarters_;
    changed_.notify_all();
  }

  struct SeedList {
    std::once_flag once;
    std::vector<uint32_t> seeds;
  };

  const ArenaField& field_;
  const std::vector<SeriesJob>& jobs_;
  std::vector<SeriesTally> tallies_;
  std::vector<SeedList> seeds_;
  std::vector<SeriesCost> costs_;
  int unitDuels_ = 1;
  std::vector<Unit> starters_;
  size_t nextStarter_ = 0;
  size_t pendingStarters_ = 0;
  std::vector<Unit> queue_;
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace

void SeriesTally::Add(const ArenaSeries& part) {
  duels += static_cast<int>(part.duels.size());
  wins1 += part.wins1;
  wins2 += part.wins2;
  for (const ArenaDuel& d : part.duels) {
    draws += d.end == DuelEnd::kDraw;
    brokenOff += d.end == DuelEnd::kBrokenOff;
    turns += d.turns;
  }
}

std::vector<SeriesTally> RunSeriesSideBySide(const ArenaField& field,
                                             const std::vector<SeriesJob>& jobs, unsigned workers) {
  Scheduler scheduler(field, jobs, std::max(1u, workers));
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < workers; ++w) threads.emplace_back([&] { scheduler.Work(); });
  scheduler.Work();
  for (std::thread& t : threads) t.join();
  return scheduler.Results();
}
