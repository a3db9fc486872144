// The battle's sound effects: 21 short samples loaded once at start-up, and the one
// output buffer per turn that every event of the turn is mixed into.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kEffectCount = 21;
inline constexpr int kEffectMixSize = 4092;
inline constexpr int kSampleHeaderSize = 50;
inline constexpr uint8_t kSilence = 128;

// One effect: where its record starts in the data file (a 50-byte header, then the sample
// bytes), its stored length counting the header (0: no sound), and the bytes loaded.
struct EffectEntry {
  uint32_t position;
  int16_t storedLength;
  std::array<uint8_t, kEffectMixSize> buffer;
};

// Effects 1..21 are effectTable[0..20].
extern EffectEntry effectTable[kEffectCount];
// The turn's sound, played from its first byte by StartSample.
extern std::array<uint8_t, kEffectMixSize> effectMix;

// The unit's start-up: an empty mix and the effects loaded.
void InitEffectsUnit();
// Reads every effect's sample bytes (at most 4092 of them) from the data file.
void LoadEffects();
void ClearEffectMix();
// Adds effect 1..21 into the mix from position `start` (0..4091) on, at the effects volume,
// clipped; nothing without a sound device or with effects switched off.
void MixEffect(uint8_t effect, int16_t start);
