// What the arena's command lines share: the options of a series, the programs and the field
// loaded from the current directory, and the start cells given by hand.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/arena.h"

inline constexpr int kArenaExitOk = 0;
inline constexpr int kArenaExitUsage = 2;

// Options of both commands.
struct SeriesOptions {
  std::string field;
  int duels = 1;
  int atoms = 5;
  uint32_t seed = 1;
  int maxTurns = 1000;
  bool json = false;
  bool csv = false;
};

void AddSeriesOptions(CLI::App& app, SeriesOptions& o);
// A check for a number option: "nan" and "inf" pass a range check, so they are refused here.
extern const CLI::Validator FiniteNumber;
// Parses `args` after the command word. Returns 0 to go on, -1 when help was printed, or the
// usage exit status.
int ParseArenaCommand(CLI::App& app, const std::string& command,
                      const std::vector<std::string>& args);

// --verbose of the arena's commands: the loaders say where each program and field was found.
extern bool arenaVerbose;

// A program or a field that cannot be loaded, with the message that says why.
struct LoadError {
  std::string message;
};
// NAME or NAME.cod of the current directory (else of the installed demos and campaign, as
// the game finds them), or PATH/NAME[.cod]; throws LoadError.
ArenaProgram LoadArenaProgram(const std::string& given);
// The hash of a program's code (its code file's bytes), 16 hexadecimal digits: two hosts with
// the same .cod agree on it.
std::string ProgramHash(const ArenaProgram& program);
// NAME or NAME.fld found as a program is, or PATH/NAME[.fld], all grass for an empty name;
// throws LoadError.
ArenaField LoadArenaField(const std::string& given);

// "X,Y[,D]": a part left empty or out is chosen as the game chooses it. False with a message
// for anything else.
bool ParseStart(const std::string& text, int16_t (&start)[3], std::string& error);
// Says on stderr when a start given by hand will be chosen anew by the rules.
void WarnRefusedStarts(const ArenaField& field, const ArenaOptions& options);
