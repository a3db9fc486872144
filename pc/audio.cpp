#include "pc/audio.h"

#include <adplug/nemuopl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace pc {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The coupling capacitor's corner: low enough to keep the bass of the effects, high enough
// that a level left off the middle has died away within a tenth of a second.
constexpr double kCouplingHz = 20;
// The reconstruction filter's corner as a share of the DAC rate: the sample images (at the
// rate minus the tone) fall 30 dB or more under the tone, what lies below stays.
constexpr double kCornerShare = 0.38;

}  // namespace

AudioRenderer::AudioRenderer() : opl_(std::make_unique<CNemuopl>(kAudioRate)) {
  opl_->init();
  pending_.reserve(kChunkFrames * 2);
  hpPole_ = std::exp(-2 * kPi * kCouplingHz / kAudioRate);
  SetDacRate(kPitHz / 115.0);  // the game's full sample rate until told otherwise
}

void AudioRenderer::SetDacRate(double hz) {
  if (hz < 2000) return;  // the 50 Hz tick and slower: no sample output at that rate
  // Butterworth by the bilinear transform, its corner prewarped; the two sections' Q.
  const double w = std::tan(kPi * std::min(kCornerShare * hz, 0.45 * kAudioRate) / kAudioRate);
  const double q[2] = {0.54119610, 1.30656296};
  for (int k = 0; k < 2; ++k) {
    const double n = 1 / (1 + w / q[k] + w * w);
    Section& s = lowPass_[k];
    s.b0 = w * w * n;
    s.b1 = 2 * s.b0;
    s.b2 = s.b0;
    s.a1 = 2 * (w * w - 1) * n;
    s.a2 = (1 - w / q[k] + w * w) * n;
  }
}

double AudioRenderer::OutputStage(double dac) {
  // At rest and died away: exact silence, and no denormal crawl towards it.
  constexpr double kSettled = 1e-6;
  if (dac == 0 && std::abs(hpOut_) < kSettled && std::abs(hpIn_) < kSettled &&
      std::all_of(std::begin(lowPass_), std::end(lowPass_), [](const Section& s) {
        return std::abs(s.z1) < kSettled && std::abs(s.z2) < kSettled;
      })) {
    for (Section& s : lowPass_) s.z1 = s.z2 = 0;
    hpIn_ = hpOut_ = 0;
    return 0;
  }
  const double low = lowPass_[1].Run(lowPass_[0].Run(dac));
  hpOut_ = hpPole_ * (hpOut_ + low - hpIn_);
  hpIn_ = low;
  return hpOut_;
}

AudioRenderer::~AudioRenderer() = default;

void AudioRenderer::SetSink(AudioSink sink) {
  Flush();
  sink_ = std::move(sink);
}

uint64_t AudioRenderer::FramesAt(uint64_t cycle) {
  return uint64_t((unsigned __int128)cycle * kAudioRate / kPitHz);
}

void AudioRenderer::WriteOpl(uint8_t reg, uint8_t value) {
  // Only bank 0 is ever addressed, so the chip stays an OPL2 (105h is never written).
  opl_->write(reg, value);
  quiet_ = 0;
}

void AudioRenderer::RenderTo(uint64_t cycle) {
  uint64_t target = FramesAt(cycle);
  if (target <= frames_) return;
  uint64_t count = target - frames_;
  frames_ = target;
  if (!sink_) return;  // headless runs without a listener skip the synthesis
  const int dac = (int(sbLevel_) - 128 + int(covoxLevel_) - 128) * kDacScale;
  while (count > 0) {
    size_t room = kChunkFrames - pending_.size() / 2;
    size_t n = size_t(std::min<uint64_t>(count, room));
    scratch_.resize(n * 2);
    if (ChipAsleep()) {
      std::fill(scratch_.begin(), scratch_.end(), int16_t(0));
    } else {
      opl_->update(scratch_.data(), int(n));
      // Counts the silent run at the end of this block; a released voice leaves a
      // rounding residue of one step, which is silence too.
      size_t lastSound = scratch_.size();
      while (lastSound > 0 && std::abs(scratch_[lastSound - 1]) <= 2) --lastSound;
      quiet_ = lastSound == 0 ? quiet_ + n : (scratch_.size() - lastSound) / 2;
    }
    for (size_t i = 0; i < n; ++i) {
      const int out = outputStage_ ? int(std::lround(OutputStage(dac))) : dac;
      for (int c = 0; c < 2; ++c) {
        pending_.push_back(int16_t(std::clamp(int(scratch_[2 * i + c]) + out, -32768, 32767)));
      }
    }
    count -= n;
    if (pending_.size() / 2 >= kChunkFrames) Flush();
  }
}

void AudioRenderer::Flush() {
  if (pending_.empty()) return;
  if (sink_) sink_(pending_.data(), pending_.size() / 2);
  pending_.clear();
}

}  // namespace pc
