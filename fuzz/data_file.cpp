// A data file of any length and content: every region the game reads either reads whole or
// fails as a short read (never past its buffer), and the effects bank loaded from it mixes
// within its buffers. The file is an image in memory: no file is written for an input.
#include "base/data_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "pc/machine.h"
#include "sys/effects.h"
#include "sys/sound.h"

namespace {

struct Region {
  uint32_t position, size;
};

std::vector<Region> Regions() {
  std::vector<Region> r;
  for (int slot = 0; slot <= kMenuMapSlot; ++slot) {
    r.push_back({SlotPosition(slot), 64000});
    r.push_back({SlotPalettePosition(slot), 768});
  }
  r.push_back({kCursorImagePosition, kCursorImageSize});
  r.push_back({kCreditsFontPosition, kCreditsFontSize});
  r.push_back({kCreditsPicturePosition, 64000 + 768});
  r.push_back({kClosingSamplePosition, kClosingSampleLength});
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The machine ends a short read of the effects (its fatal exit); it plays in a folder of its
  // own, which no input writes to.
  static const std::string folder = FuzzScratchFolder("dat");
  StartFuzzMachine(folder);
  static const std::vector<Region> regions = Regions();
  static std::vector<uint8_t> buffer(64000 + 768);
  // The file's length from the first three bytes, the rest as its content at two places;
  // the image in memory is read by the file's own rules.
  const uint32_t length = (uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2]) % 0x1A0000;
  static std::vector<uint8_t> image;
  image.assign(length, 0);
  const uint32_t at = length > size ? (data[3] * 0x1801u) % (length - uint32_t(size) + 1) : 0;
  std::copy_n(data + 4, std::min<size_t>(size - 4, length), image.begin());
  if (length > at)
    std::copy_n(data + 4, std::min<size_t>(size - 4, length - at), image.begin() + at);
  SetDataFileImage(&image);
  // Four regions an input, chosen by its bytes, to keep the target fast.
  for (size_t pick = 0; pick < 4; ++pick) {
    const Region& g = regions[data[(pick + 4) % size] % regions.size()];
    const DataFileResult r = TryReadDataFile({{g.position, buffer.data(), g.size}});
    const bool whole = uint64_t(g.position) + g.size <= length;
    if ((r == kDataOk) != whole) __builtin_trap();
    if (r != kDataOk && r != kDataReadFailed) __builtin_trap();
  }
  // The effects bank: a short file ends the program (the data file's fatal exit).
  try {
    LoadEffects();
  } catch (const pc::ProgramHalt& halt) {
    if (halt.code != kDataReadFailed) __builtin_trap();
    return 0;
  }
  soundState.sampleDevice = kSoundBlaster;
  soundState.soundSettings.effectsEnabled = 1;
  soundState.soundSettings.effectsVolume = uint8_t(10 + data[3] % 91);
  ClearEffectMix();
  for (int k = 0; k < 3; ++k) MixEffect(uint8_t(1 + data[k] % kEffectCount), int16_t(k * 97));
  return 0;
}
