// The assembly of korvanta.dat from the drawn pictures, sheets and fonts, the synthesised
// sounds and the compiled music, each at its place in the file map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/file_map.h"
#include "tools/mkdata/image.h"
#include "tools/mkdata/palette.h"

namespace mkdata {

// Every drawn resource of the file.
struct Assets {
  Image battleSprites;               // slot 0, 320 x 200
  Image title;                       // slot 1
  Image bigFont;                     // slot 2, 320 x 80
  Image battleCells;                 // slot 3, 320 x 30
  Image banners[4];                  // slots 4..7
  Image tankData;                    // slot 8
  Image editor;                      // slot 9
  Image interfaceSheet;              // slot 10, 320 x 90
  Image editorList;                  // slot 11
  Image pageFont;                    // slot 12, 320 x 80
  Image pages[2];                    // slots 13, 14
  Image menu;                        // slot 15
  Image menuFont;                    // slot 16, 320 x 14
  Image menuMap;                     // slot 17
  Image cursor;                      // 9 x 14
  std::vector<uint8_t> creditsFont;  // 256 x 128 bytes
  Image credits;
  // The music modules in the order of MusicRegions; none at all leaves the regions zero.
  std::vector<std::vector<uint8_t>> modules;
};

// Lays the assets out at their positions with the synthesised sounds. A module larger than
// its region is refused.
std::vector<uint8_t> AssembleDataFile(const Assets& assets);

}  // namespace mkdata
