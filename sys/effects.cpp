// The sound-effects bank and the per-turn mix.
#include "sys/effects.h"

#include <algorithm>

#include "base/data_file.h"
#include "sys/sound.h"

EffectEntry effectTable[kEffectCount];
std::array<uint8_t, kEffectMixSize> effectMix;

namespace {

struct EffectRecord {
  uint32_t position;
  int16_t storedLength;
};

// Effects 1, 2, 5 and 6 (the engine on grass, gravel and sand) have no sound.
constexpr EffectRecord kEffectRecords[kEffectCount] = {
    {0, 0},           {0, 0},           {0x18158C, 2886},  {0x18C203, 3786}, {0, 0},
    {0, 0},           {0x18E66F, 3484}, {0x175266, 4644},  {0x18D75F, 3856}, {0x18F40B, 3484},
    {0x18A0BB, 8520}, {0x17F0B2, 9434}, {0x1820D2, 11984}, {0x184FA2, 3922}, {0x187B90, 3442},
    {0x185EF4, 3572}, {0x17648A, 3716}, {0x188902, 3789},  {0x186CE8, 3752}, {0x18D0CD, 1682},
    {0x1897CF, 2284},
};

}  // namespace

void InitEffectsUnit() {
  ClearEffectMix();
  LoadEffects();
}

void LoadEffects() {
  for (int k = 0; k < kEffectCount; ++k) {
    effectTable[k].position = kEffectRecords[k].position;
    effectTable[k].storedLength = kEffectRecords[k].storedLength;
  }
  for (EffectEntry& e : effectTable) {
    e.buffer.fill(kSilence);
    int n = e.storedLength;
    if (n <= 0) continue;
    // At most a buffer's worth; the stored length itself stays as it is.
    if (n - kSampleHeaderSize > kEffectMixSize) n = kEffectMixSize + kSampleHeaderSize;
    // The header is skipped unread; open, read and close failures end the game (1 and 2).
    ReadDataFile(e.position + kSampleHeaderSize, e.buffer.data(), uint32_t(n - kSampleHeaderSize));
  }
}

void ClearEffectMix() { effectMix.fill(kSilence); }

void MixEffect(uint8_t effect, int16_t start) {
  if (soundState.sampleDevice == kSoundNone || !soundState.soundSettings.effectsEnabled) return;
  if (effect < 1 || effect > kEffectCount || start < 0 || start >= kEffectMixSize) return;
  const EffectEntry& e = effectTable[effect - 1];
  const int count = std::min<int>(e.storedLength, kEffectMixSize - start);
  for (int i = 0; i < count; ++i) {
    uint8_t& out = effectMix[size_t(start + i)];
    // Around the rest level; the mix so far is scaled by the volume again, as each effect is.
    const int v = soundState.soundSettings.effectsVolume * (e.buffer[size_t(i)] + out - 256) / 100;
    out = uint8_t(std::clamp(v, -128, 127) + 128);
  }
}
