// Digitised sound: the Sound Blaster's DSP or a Covox DAC on a printer port, fed one byte
// per timer interrupt in sample mode, and the farewell sample played on the way out.
#pragma once

#include <cstdint>

#include "base/sound_device.h"

// The settings the sound is played by. The program copies them from the configuration
// before it plays (a battle, the farewell), as the unit reads no configuration of its own.
struct SoundSettings {
  uint8_t effectsVolume = 50;   // percent, 10..100
  bool effectsEnabled = true;   // the effects bank mixes anything at all
  bool qualityEffects = false;  // the full sample rate rather than half
};

// Everything the unit keeps. [irq]: written by the unit's work on each timer interrupt
// (OutputSampleByte), which runs on the game's thread from inside the machine's waits.
struct SoundState {
  // [irq] Working copy of the configured device (0 none, 1 Covox, 2 Sound Blaster): a card
  // that stops answering in the middle of a sample becomes 0. And its port.
  uint8_t sampleDevice = kSoundNone;
  uint16_t samplePort = 0;
  // [irq] Set last by StartSample and cleared first by whoever stops the output.
  bool samplePlaying = false;
  const uint8_t* samplePointer = nullptr;  // [irq]
  uint16_t sampleRemaining = 0;            // [irq]
  SoundSettings soundSettings;
  // The end of the DSP reset's grace period, and whether the card has been given up.
  uint64_t dspDeadline = 0;
  bool dspLost = false;
};
extern SoundState soundState;

// Longest wait for a DSP that does not answer, in emulated milliseconds: past it the card
// is taken to be absent and the device becomes 0.
inline constexpr int kDspTimeoutMs = 100;
// Where the closing sample's bytes sit in the data file, and how many.
inline constexpr uint32_t kClosingSamplePosition = 0x177340;
inline constexpr uint16_t kClosingSampleLength = 32114;

// The unit's start-up, after the timer's: no device, nothing playing, and the unit's work
// on every interrupt registered with the timer.
void ResetSoundUnit();
// Sample mode: the timer at the sample rate, full when highQuality, half otherwise; and back
// to tick mode, which ends any sample.
void EnterSampleMode(bool highQuality);
void LeaveSampleMode();
// Resets a Sound Blaster and turns its speaker on; nothing for the other devices.
void InitSoundDevice();
// The DSP's command/data port and read port, each after waiting for its status bit.
void WriteDsp(uint8_t value);
uint8_t ReadDsp();
// Plays `length` bytes from `buffer`, replacing any sample still playing. Only in sample
// mode; the buffer must stay valid until it ends or another sample replaces it.
void StartSample(const uint8_t* buffer, uint16_t length);
// The next sample byte to the device; from TimerTick while samplePlaying.
void OutputSampleByte();
// The farewell sample, scaled by the effects volume; a key or a mouse button cuts it off.
void PlayClosingSample();
