/*
 * Fixed tables of where the music modules and sample records lie in the data file. Each is built
 * on the first call and then shared by reference, so callers can hold on to entries.
 */
#include "tools/mkdata/file_map.h"

#include <algorithm>

namespace mkdata {

// AssembleDataFile pairs module k with entry k, so reordering entries would put modules in the
// wrong places.
const std::vector<Region>& MusicRegions() {
  // Positions of the game's music table, in file order.
  static const std::vector<Region> regions = [] {
    // Each region ends where the next begins: 0x1444FC + 12434 = 0x14758E. The last ends at
    // kSamplesPos, so a changed size moves everything after it.
    std::vector<Region> r = {
        {"music group 1", 0x1444FC, 12434},  {"music group 7a", 0x14758E, 36002},
        {"music group 7d", 0x150230, 18322}, {"music group 3a", 0x1549C2, 17618},
        {"music group 8", 0x158E94, 11810},  {"music group 5", 0x15BCB6, 15474},
        {"music group 6", 0x15F928, 15826},  {"music group 2", 0x1636FA, 13746},
        {"music group 3b", 0x166CAC, 17810}, {"music group 3c", 0x16B23E, 7714},
        {"music group 7e", 0x16D060, 11250}, {"music group 7c", 0x16FC52, 8066},
        {"music group 7b", 0x171BD4, 13970},
    };
    return r;
  }();
  return regions;
}

const std::vector<Region>& SampleRegions() {
  static const std::vector<Region> regions = [] {
    // Listed by effect number, not position; sizes include the 50-byte header, as the closing
    // sample's sum shows.
    std::vector<Region> r = {
        {"effect 3", 0x18158C, 2886},
        {"effect 4", 0x18C203, 3786},
        {"effect 7", 0x18E66F, 3484},
        {"effect 8", 0x175266, 4644},
        {"effect 9", 0x18D75F, 3856},
        {"effect 10", 0x18F40B, 3484},
        {"effect 11", 0x18A0BB, 8520},
        {"effect 12", 0x17F0B2, 9434},
        {"effect 13", 0x1820D2, 11984},
        {"effect 14", 0x184FA2, 3922},
        {"effect 15", 0x187B90, 3442},
        {"effect 16", 0x185EF4, 3572},
        {"effect 17", 0x17648A, 3716},
        {"effect 18", 0x188902, 3789},
        {"effect 19", 0x186CE8, 3752},
        {"effect 20", 0x18D0CD, 1682},
        {"effect 21", 0x1897CF, 2284},
        {"closing sample", kClosingSamplePos, kSampleHeader + kClosingSampleLength},
    };
    // Sorting gives the promised file order: effect 8 at 0x175266 comes first, then effect 17,
    // then the closing sample.
    std::sort(r.begin(), r.end(), [](const Region& a, const Region& b) { return a.pos < b.pos; });
    return r;
  }();
  return regions;
}

}  // namespace mkdata
