#include "app/tournament_schedule.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <queue>
#include <thread>

namespace {

// A run of duels first .. first + count - 1 of one series.
struct Unit {
  size_t job = 0;
  int first = 1, count = 1;
};

struct Series {
  int duels = 0;    // in the whole series
  int next = 1;     // the first duel not yet handed out
  int counted = 0;  // duels whose results are in
  // What its duels have cost so far; a series whose first run has not ended is unmeasured.
  double seconds = 0;
  int measured = 0;
  unsigned version = 0;  // bumped whenever its entry in the queue goes stale
  std::once_flag seedsOnce;
  std::vector<uint32_t> seeds;  // the generator state at each duel's start
  int Left() const { return duels - next + 1; }
};

// A measured series in the queue, by what its next run is expected to cost.
struct Entry {
  double cost = 0;
  size_t job = 0;
  unsigned version = 0;
  bool operator<(const Entry& e) const { return cost < e.cost || (cost == e.cost && job > e.job); }
};

class Scheduler {
 public:
  Scheduler(const ArenaField& field, const std::vector<SeriesJob>& jobs, unsigned workers)
      : field_(field), jobs_(jobs), tallies_(jobs.size()), series_(jobs.size()) {
    size_t duels = 0;
    for (size_t k = 0; k < jobs.size(); ++k) {
      series_[k].duels = ArenaDuelCount(jobs[k].options);
      duels += static_cast<size_t>(series_[k].duels);
    }
    // Small runs: some sixty-four for every worker over the whole tournament, so that the
    // last runs, whatever their duels turn out to cost, end close together.
    unitDuels_ = static_cast<int>(std::max<size_t>(1, duels / (size_t(workers) * 64)));
  }

  // Hands out runs until none is left; no worker ever waits for another. A worker keeps its
  // battle state, so that a run pays only for the programs and cells that changed.
  void Work() {
    ArenaRunner runner;
    std::unique_lock lock(mutex_);
    for (Unit u; Next(u);) {
      lock.unlock();
      const SeriesJob& j = jobs_[u.job];
      const auto start = std::chrono::steady_clock::now();
      ArenaSeries part = runner.Run(field_, *j.first, *j.second, j.options, u.first, u.count,
                                    Seeds(u.job)[u.first - 1]);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      lock.lock();
      Done(u, part, seconds);
    }
  }

  std::vector<SeriesTally> Results() { return std::move(tallies_); }

 private:
  const std::vector<uint32_t>& Seeds(size_t job) {
    Series& s = series_[job];
    std::call_once(s.seedsOnce, [&] { s.seeds = ArenaDuelSeeds(field_, jobs_[job].options); });
    return s.seeds;
  }

  Unit Take(size_t job) {
    Series& s = series_[job];
    const Unit u{job, s.next, std::min(unitDuels_, s.Left())};
    s.next += u.count;
    ++s.version;
    return u;
  }

  void Queue(size_t job) {
    const Series& s = series_[job];
    if (s.Left() > 0) {
      queue_.push({s.seconds / s.measured * std::min(unitDuels_, s.Left()), job, s.version});
    }
  }

  // Every series' first run in the order given, so each gets measured early; then the
  // costliest run by what its series' duels have cost so far; when every series left is
  // still unmeasured, the next run of one of those.
  bool Next(Unit& u) {
    if (nextFirst_ < series_.size()) {
      u = Take(nextFirst_);
      if (series_[nextFirst_].Left() > 0) unmeasured_.push_back(nextFirst_);
      ++nextFirst_;
      return true;
    }
    while (!queue_.empty()) {
      const Entry e = queue_.top();
      queue_.pop();
      if (e.version != series_[e.job].version) continue;
      u = Take(e.job);
      Queue(e.job);
      return true;
    }
    for (const size_t job : unmeasured_) {
      if (series_[job].Left() == 0) continue;
      u = Take(job);
      return true;
    }
    return false;
  }

  void Done(const Unit& u, const ArenaSeries& part, double seconds) {
    tallies_[u.job].Add(part);
    Series& s = series_[u.job];
    s.counted += u.count;
    // A finished series needs its duels' seeds no more.
    if (s.counted == s.duels) std::vector<uint32_t>().swap(s.seeds);
    const bool first = s.measured == 0;
    s.seconds += seconds;
    s.measured += u.count;
    if (first) {
      unmeasured_.erase(std::remove(unmeasured_.begin(), unmeasured_.end(), u.job),
                        unmeasured_.end());
    }
    ++s.version;
    Queue(u.job);
  }

  const ArenaField& field_;
  const std::vector<SeriesJob>& jobs_;
  std::vector<SeriesTally> tallies_;
  std::vector<Series> series_;
  int unitDuels_ = 1;
  size_t nextFirst_ = 0;
  std::vector<size_t> unmeasured_;  // first run under way, runs left
  std::priority_queue<Entry> queue_;
  std::mutex mutex_;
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
