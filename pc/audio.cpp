#include "pc/audio.h"

#include <adplug/nemuopl.h>

#include <algorithm>
#include <cstdlib>

namespace pc {

AudioRenderer::AudioRenderer() : opl_(std::make_unique<CNemuopl>(kAudioRate)) {
  opl_->init();
  pending_.reserve(kChunkFrames * 2);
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
  int dac = (int(sbLevel_) - 128 + int(covoxLevel_) - 128) * kDacScale;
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
    for (size_t i = 0; i < n * 2; ++i) {
      pending_.push_back(int16_t(std::clamp(int(scratch_[i]) + dac, -32768, 32767)));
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
