// Any bytes as korvanta.cfg: loading never lets a name's length pass its field, a loaded
// record saves back as the same 52 bytes (names cut), and its volumes mix the effects
// without overflow.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "settings/config.h"
#include "sys/effects.h"
#include "sys/sound.h"

namespace {

std::string Folder() {
  static const std::string folder = FuzzScratchFolder("cfg");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartFuzzMachine(Folder());
  const std::string path = Folder() + "/korvanta.cfg";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::memset(&config, 0xAA, sizeof config);
  const bool loaded = TryLoadConfig();
  if (loaded != (size >= sizeof(ConfigRecord))) __builtin_trap();
  if (!loaded) return 0;
  for (const NameString* name :
       {&config.editorProgram, &config.tankProgramA, &config.tankProgramB, &config.fieldName}) {
    if (name->length > sizeof name->chars) __builtin_trap();
  }
  if (!TrySaveConfig()) __builtin_trap();
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> back((std::istreambuf_iterator<char>(in)), {});
  if (back.size() != sizeof config || std::memcmp(back.data(), &config, sizeof config) != 0) {
    __builtin_trap();
  }
  // The volumes as the battle hands them to the effects.
  soundState.sampleDevice = kSoundBlaster;
  soundState.soundSettings.effectsEnabled = 1;
  soundState.soundSettings.effectsVolume = config.effectsVolume;
  for (int k = 0; k < kEffectCount; ++k) {
    effectTable[k].storedLength = int16_t(data[k % size] * 40);
    effectTable[k].buffer.fill(data[(k * 7) % size]);
  }
  ClearEffectMix();
  // Three effects an input (one may be out of range), to keep the target fast.
  for (int k = 0; k < 3; ++k) {
    MixEffect(uint8_t(data[(k + 5) % size] % (kEffectCount + 2)), int16_t(data[k % size] * 8 - 16));
  }
  return 0;
}
