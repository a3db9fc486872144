/*
 * Ties the rules' sound hooks to one shared buffer, effectMix, which is cleared, filled effect by
 * effect and then played as a single sample.
 */
#include "battle/battle_sound.h"

#include "settings/config.h"
#include "sys/effects.h"
#include "sys/sound.h"

namespace {

void ClearMixHook(BattleState&) {
  if (BattleSoundOn()) ClearEffectMix();
}

void MixHook(BattleState&, uint8_t effect, int16_t start) { MixEffect(effect, start); }

void StartSampleHook(BattleState&) {
  // The mix lasts about one turn at either rate; the next turn restarts it.
  if (BattleSoundOn()) StartSample(effectMix.data(), kEffectMixSize);
}

}  // namespace

void TakeSoundSettings() {
  soundState.soundSettings.effectsVolume = config.effectsVolume;
  soundState.soundSettings.effectsEnabled = config.effectsEnabled != 0;
  soundState.soundSettings.qualityEffects = config.qualityEffects != 0;
}

// Reads the switch from config itself, not the copy in soundState, so the answer does not depend
// on TakeSoundSettings having run.
bool BattleSoundOn() { return soundState.sampleDevice != kSoundNone && config.effectsEnabled; }

void SetBattleSoundHooks(BattleHooks& h) {
  h.clearEffectMix = ClearMixHook;
  h.mixEffect = MixHook;
  h.startSample = StartSampleHook;
}
