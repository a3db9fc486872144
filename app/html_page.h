// The web pages the tools write: one self-contained file each, its style, script, pictures and
// data inside it, so it opens from a disk or a mail with nothing fetched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rules/arena.h"

// Base64 of bytes, for pictures and palettes inside a page.
std::string Base64(const uint8_t* data, size_t size);

// The page html/PAGE with its style and script put in, and `json` (the page's data) where
// the page reads it.
std::string AssemblePage(std::string_view page, std::string_view css, std::string_view js,
                         const std::string& json);

// Writes the page beside its final name first, so that a failed write leaves an older file
// whole. False with a message on stderr, prefixed by `command`.
bool WritePageFile(const std::string& path, const std::string& text, std::string_view command);

// A series of duels as a page to watch: the field with the game's own pictures, the tanks'
// moves, the shells, the explosions, both programs' registers turn by turn, and the score.
// The series is played again here, frame by frame, from its inputs. False when the data file
// cannot be read or the page cannot be written (with a message on stderr).
bool WriteBattlePage(const std::string& path, std::string_view command, const ArenaField& field,
                     const std::string& fieldName, const ArenaProgram& a, const ArenaProgram& b,
                     const ArenaOptions& options);

// One entrant of a tournament as its table has it.
struct HtmlStanding {
  std::string name;
  int duels = 0, wins = 0, losses = 0, draws = 0, aborted = 0;
  double rating = 0, margin = 0;  // Elo scale, half-width of the 95 % interval
};
// One ordered pairing: name1 drove tank 1.
struct HtmlPairing {
  std::string name1, name2;
  int wins1 = 0, wins2 = 0, draws = 0, aborted = 0;
};
// The tournament's report: the table, the ratings with their intervals, the pairings' matrix.
bool WriteTournamentPage(const std::string& path, const std::vector<HtmlStanding>& table,
                         const std::vector<HtmlPairing>& pairings, const std::string& title);
