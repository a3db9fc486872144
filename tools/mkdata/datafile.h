// The layout of korvanta.dat: every resource at its fixed position, and the assembly of the
// whole file from the drawn pictures, sheets and fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/image.h"
#include "tools/mkdata/palette.h"

namespace mkdata {

inline constexpr uint32_t kSlotSize = 64768;
inline constexpr uint32_t kPictureSize = 64000;
inline constexpr uint32_t kFileSize = 1638823;
inline constexpr uint32_t SlotPos(int k) { return k * kSlotSize; }

inline constexpr uint32_t kCursorPos = 0x11CA00;
inline constexpr uint32_t kCursorSize = 252;
inline constexpr uint32_t kCreditsFontPos = 0x11CAFC;
inline constexpr uint32_t kCreditsFontSize = 32768;
inline constexpr uint32_t kCreditsPicturePos = 0x124AFC;
inline constexpr uint32_t kUnusedPos = 0x1347FC;
inline constexpr uint32_t kMusicPos = 0x1444FC;
inline constexpr uint32_t kSamplesPos = 0x175266;
inline constexpr uint32_t kClosingSamplePos = 0x17730E;
inline constexpr uint32_t kSampleHeader = 50;
inline constexpr uint32_t kClosingSampleLength = 32114;

// One region of the file, for the map test and the review dump.
struct Region {
  std::string name;
  uint32_t pos;
  uint32_t size;
};

// The 13 music modules in file order, with the sizes the game's music table gives them.
const std::vector<Region>& MusicRegions();
// The sample records (effects 3..21 with their stored lengths, and the closing sample),
// in file order; each starts with its 50-byte header.
const std::vector<Region>& SampleRegions();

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
