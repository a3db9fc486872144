// The second settings page: the two volumes, the default atoms and the number of duels, each
// with its pair of keys, and the list of every music piece of the data file, played on
// request, with the player's position while it plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line of the music list: where the piece starts in the data file, and its name in
// small-font codes (a blank, up to 18 characters of the module's title, blanks to 20).
struct MusicListEntry {
  uint32_t position;
  std::string name;
};

// The display name of a module title of 28 bytes: upper case, every character that is not
// a digit or a letter A..Z shown as the blank code 100.
std::string MusicDisplayName(const uint8_t (&title)[28]);
// Every piece of the music table, groups 1..8 in order, with its title from the data file.
std::vector<MusicListEntry> BuildMusicList();

// Page-2 state, kept for the tests.
extern int listTop;
extern int listRow;
extern bool showPosition;

// Runs the page until F10 (false: back to page 1) or Escape (true: leave the settings).
bool RunValuesPage();
