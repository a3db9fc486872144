// The game's thirteen music modules: which score goes to which place of the data file, the
// build of all of them from data/music, their review dump, and a walk through a module's rows
// as a tracker plays them (for the listening notes and the player tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/score.h"

namespace mkdata {

// A place of the game's music table: group, piece within it, and its region of the file.
struct MusicPlace {
  int group, piece;
  uint32_t pos, size;
};
// The 13 places in the table's order (group by group).
const std::vector<MusicPlace>& MusicPlaces();

// Every score of `dir` (*.txt), compiled, in the table's order; each place must have exactly
// one, and each module must fit its region.
std::vector<Score> LoadScores(const std::string& dir);
// The modules of LoadScores, in the order of MusicRegions (file order).
std::vector<std::vector<uint8_t>> BuildMusic(const std::vector<Score>& scores);
// DIR/gGpP-title.s3m for each score, and DIR/notes.txt with size, loop and tempo of each.
void WriteS3mReview(const std::vector<Score>& scores, const std::string& dir);

// One row as a tracker meets it while playing a module once round.
struct PlayedRow {
  int tick;   // ticks from the start to the row's first tick
  int ticks;  // the row's length in ticks
  int order, row;
  Cell cells[9];
};
struct ModuleWalk {
  std::vector<PlayedRow> rows;
  int totalTicks = 0;
  int loopTick = 0;  // where the jump at the end lands (0: the end marker wraps to the start)
  int speed = 0;
};
// Follows the orders of an S3M module (markers, end, A, B, C) until it would repeat itself.
// Cells of channels 9 and above are left out.
ModuleWalk WalkModule(const std::vector<uint8_t>& module);

}  // namespace mkdata
