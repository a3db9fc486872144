// Recording of the machine's audio: 16-bit stereo PCM WAV files at the machine's rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/common/safe_write.h"
#include "pc/machine.h"

namespace host {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Starts the file that replaces `path` when closed, with a header for an empty stream.
  bool Open(const std::string& path, int rate = pc::kAudioRate);
  // Interleaved left/right frames. Past the 4 GiB a RIFF file can hold the rest is dropped.
  void Write(const int16_t* frames, size_t count);
  // Writes the RIFF and data sizes and puts the file in place; false, the old file kept,
  // when any write failed.
  bool Close();

  bool IsOpen() const { return out_.IsOpen(); }
  uint64_t FramesWritten() const { return frames_; }

 private:
  SafeFile out_;
  uint64_t frames_ = 0;
  int rate_ = pc::kAudioRate;
  bool failed_ = false;
};

}  // namespace host
