// A tournament cut into jobs that run anywhere: one text line a pairing (programs, seed and
// every option it needs), one result line a job, and the results put back together.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TournamentJob {
  int number = 0, of = 0;  // 1-based job number and the plan's job count
  std::string program1, program2;  // as given on the command line (names or paths)
  std::string name1, name2;        // the entrants' names in the table
  std::string field;               // empty: the default field
  uint32_t seed = 1;
  int duels = 1, atoms = 5, maxTurns = 1000;
  // The planned programs' code hashes (ProgramHash), so a job run on a host with another
  // .cod of the same name is refused; empty in job lines from before they carried them.
  std::string hash1, hash2;
};

struct PairOutcome {
  int number = 0, of = 0;
  std::string name1, name2;
  int wins1 = 0, wins2 = 0, draws = 0, aborted = 0;
  // The job's duel count and the hashes of the programs that ran; -1 and empty in result
  // lines from before they carried them.
  int duels = -1;
  std::string hash1, hash2;
};

std::string FormatJob(const TournamentJob& job);
// Nothing, with a message, for a line that is not a job.
std::optional<TournamentJob> ParseJob(const std::string& line, std::string& error);

std::string FormatOutcome(const PairOutcome& outcome);
std::optional<PairOutcome> ParseOutcome(const std::string& line, std::string& error);

// The outcomes of one plan in job order; nothing, with a message, when jobs are missing,
// repeated or from plans of different sizes, when a job's result holds more or fewer duels
// than the job had (every job of a plan has as many), or when one entrant ran as two
// different programs.
std::optional<std::vector<PairOutcome>> CollectOutcomes(std::vector<PairOutcome> outcomes,
                                                        std::string& error);
