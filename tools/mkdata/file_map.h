// The layout of korvanta.dat: every resource at its fixed position. The file has no
// directory; the game seeks to these constants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace mkdata
