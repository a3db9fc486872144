// Digitised sound output without DMA: every timer interrupt of sample mode writes one byte.
#include "sys/sound.h"

#include <algorithm>
#include <vector>

#include "base/data_file.h"
#include "pc/machine.h"
#include "sys/input.h"
#include "sys/retrace.h"
#include "sys/timer.h"

SoundState soundState;

namespace {

constexpr uint16_t kDspReset = 0x06;
constexpr uint16_t kDspReadData = 0x0A;
constexpr uint16_t kDspWrite = 0x0C;
constexpr uint16_t kDspReadStatus = 0x0E;
constexpr uint8_t kDspReady = 0xAA;
constexpr uint8_t kDspDirectOutput = 0x10;
constexpr uint8_t kDspSpeakerOn = 0xD1;
// Status reads allowed inside the interrupt, where no time can pass: a ready DSP answers
// at the first, a missing one never.
constexpr int kInterruptSpins = 64;

uint64_t GracePeriodEnd() {
  return pc::TheMachine().Now() + uint64_t(pc::kPitHz) * kDspTimeoutMs / 1000;
}

// Waits (letting emulated time pass) until `port` has bit 7 equal to `set`, at most the grace
// period. False when the DSP is (or was already) given up.
bool WaitDspBit(uint16_t port, bool set) {
  pc::Machine& m = pc::TheMachine();
  const uint64_t deadline = GracePeriodEnd();
  while (!soundState.dspLost) {
    if (((m.In(port) & 0x80) != 0) == set) return true;
    if (m.Now() >= deadline) {
      soundState.dspLost = true;
      break;
    }
    m.Idle();
  }
  return false;
}

// Inside the interrupt: a bounded poll of the write status.
bool DspWritable() {
  pc::Machine& m = pc::TheMachine();
  for (int i = 0; i < kInterruptSpins; ++i) {
    if (!(m.In(soundState.samplePort + kDspWrite) & 0x80)) return true;
  }
  return false;
}

// The interrupt's share: the next byte while a sample plays.
void SampleOutput() {
  if (soundState.samplePlaying) OutputSampleByte();
}

}  // namespace

void ResetSoundUnit() {
  timerState.sampleOutput = SampleOutput;
  soundState.samplePlaying = false;
  soundState.sampleDevice = kSoundNone;
  soundState.samplePointer = nullptr;
  soundState.sampleRemaining = 0;
}

void WriteDsp(uint8_t value) {
  if (!WaitDspBit(soundState.samplePort + kDspWrite, false)) return;
  pc::TheMachine().Out(soundState.samplePort + kDspWrite, value);
}

uint8_t ReadDsp() {
  if (!WaitDspBit(soundState.samplePort + kDspReadStatus, true)) return 0;
  return pc::TheMachine().In(soundState.samplePort + kDspReadData);
}

void InitSoundDevice() {
  if (soundState.sampleDevice != kSoundBlaster) return;
  pc::Machine& m = pc::TheMachine();
  soundState.dspDeadline = GracePeriodEnd();
  soundState.dspLost = false;
  m.Out(soundState.samplePort + kDspReset, 1);
  // The start of the next vertical retrace: far longer than the reset pulse needs.
  const bool waited =
      WaitRetraceBit(false, soundState.dspDeadline) && WaitRetraceBit(true, soundState.dspDeadline);
  m.Out(soundState.samplePort + kDspReset, 0);
  if (!waited) soundState.dspLost = true;
  // A missing card reads as FFh everywhere: "data waiting", but never the answer.
  while (!soundState.dspLost && ReadDsp() != kDspReady) {
    if (m.Now() >= soundState.dspDeadline) {
      soundState.dspLost = true;
    } else {
      m.Idle();
    }
  }
  if (!soundState.dspLost) WriteDsp(kDspSpeakerOn);
  // A card that never answered is no card: the game goes on without digitised sound.
  if (soundState.dspLost) soundState.sampleDevice = kSoundNone;
}

void EnterSampleMode(bool highQuality) { UseSampleRate(highQuality); }

void LeaveSampleMode() {
  soundState.samplePlaying = false;
  UseTickRate();
}

void StartSample(const uint8_t* buffer, uint16_t length) {
  if (!timerState.sampleMode) return;
  soundState.samplePlaying = false;
  if (buffer == nullptr || length == 0) return;
  soundState.samplePointer = buffer;
  soundState.sampleRemaining = length;
  soundState.samplePlaying = true;
}

void OutputSampleByte() {
  pc::Machine& m = pc::TheMachine();
  const uint8_t value = *soundState.samplePointer;
  if (soundState.sampleDevice == kSoundCovox) {
    m.Out(soundState.samplePort, value);
  } else if (soundState.sampleDevice == kSoundBlaster) {
    bool answered = DspWritable();
    if (answered) {
      m.Out(soundState.samplePort + kDspWrite, kDspDirectOutput);
      answered = DspWritable();
      if (answered) m.Out(soundState.samplePort + kDspWrite, value);
    }
    // A card that stops answering in the middle of a sample: silence from now on rather
    // than an interrupt that never ends.
    if (!answered) soundState.sampleDevice = kSoundNone;
  }
  // An odd length at half rate ends the sample too, one byte short of the end.
  if (soundState.sampleRemaining <= timerState.sampleStep) {
    soundState.sampleRemaining = 0;
    soundState.samplePlaying = false;
    return;
  }
  soundState.sampleRemaining = uint16_t(soundState.sampleRemaining - timerState.sampleStep);
  soundState.samplePointer += timerState.sampleStep;
}

void PlayClosingSample() {
  std::vector<uint8_t> buffer(kClosingSampleLength);
  ReadDataFile(kClosingSamplePosition, buffer.data(), kClosingSampleLength);
  // The rest level scales with the rest: 64 at half volume.
  for (uint8_t& b : buffer)
    b = uint8_t(std::min(soundState.soundSettings.effectsVolume * b / 100, 255));
  // Whichever way the wait ends (a second window close ends the game from inside it), the
  // interrupt never reads the buffer once it is gone.
  struct StopOutput {
    ~StopOutput() { soundState.samplePlaying = false; }
  } stop;
  EnterSampleMode(soundState.soundSettings.qualityEffects);
  StartSample(buffer.data(), kClosingSampleLength);
  // Two turns of the tick, longer than the sample; input ends the wait at once.
  PauseUntilInput(2);
  LeaveSampleMode();
}
