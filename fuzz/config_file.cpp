// Any bytes as korvanta.cfg: loading never lets a name's length pass its field, a loaded
// record saved and loaded again stays the same (names cut), and its volumes mix the effects
// without overflow. The file's bytes are taken in memory, as the loader takes them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "settings/config.h"
#include "sys/effects.h"
#include "sys/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file's first bytes as the loader reads them, in memory: no file for an input.
  std::memset(&config, 0xAA, sizeof config);
  const std::span<const uint8_t> head(data, std::min(size, sizeof(ConfigRecord)));
  const bool loaded = DecodeConfig(head);
  if (loaded != (size >= sizeof(ConfigRecord))) __builtin_trap();
  if (!loaded) return 0;
  for (const NameString* name :
       {&config.editorProgram, &config.tankProgramA, &config.tankProgramB, &config.fieldName}) {
    if (name->length > sizeof name->chars) __builtin_trap();
  }
  // Saved back (the bytes of the record) and loaded again, it is the same record.
  uint8_t saved[sizeof(ConfigRecord)];
  std::memcpy(saved, &config, sizeof saved);
  const ConfigRecord first = config;
  if (!DecodeConfig(saved) || std::memcmp(&first, &config, sizeof config) != 0) __builtin_trap();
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
