// Recording of the machine's audio: 16-bit stereo PCM WAV files at the machine's rate.
#include "host/common/wav.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {

constexpr uint32_t kHeaderSize = 44;
constexpr uint32_t kBytesPerFrame = 4;
// The data chunk and the RIFF size field must both fit in 32 bits.
constexpr uint64_t kMaxFrames = (0xFFFFFFFFull - kHeaderSize) / kBytesPerFrame;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}
// Low byte first whatever the host's own byte order, as RIFF wants it: 4036 (0x0FC4) becomes C4 0F
// 00 00.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}

// Open calls this with no data, Close again with the final size. The RIFF field at offset 4 leaves
// out the file's first 8 bytes, so 1000 frames give 4000 data bytes, 4036 in that field and a file
// of 4044 bytes.
void MakeHeader(uint8_t* h, int rate, uint32_t dataBytes) {
  std::copy_n("RIFF", 4, h);
  Put32(h + 4, 36 + dataBytes);
  std::copy_n("WAVEfmt ", 8, h + 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 2);  // stereo
  Put32(h + 24, static_cast<uint32_t>(rate));
  Put32(h + 28, static_cast<uint32_t>(rate) * kBytesPerFrame);
  Put16(h + 32, kBytesPerFrame);
  Put16(h + 34, 16);
  std::copy_n("data", 4, h + 36);
  Put32(h + 40, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int rate) {
  Close();
  if (!out_.Open(path)) return false;
  frames_ = 0;
  rate_ = rate;
  failed_ = false;
  uint8_t header[kHeaderSize];
  MakeHeader(header, rate_, 0);
  if (std::fwrite(header, 1, kHeaderSize, out_.File()) != kHeaderSize) failed_ = true;
  return !failed_;
}

void WavWriter::Write(const int16_t* frames, size_t count) {
  if (!out_.IsOpen() || failed_ || count == 0) return;
  // frames_ never passes kMaxFrames, so the subtraction cannot wrap; at the limit count becomes 0
  // and nothing more is written.
  if (frames_ + count > kMaxFrames) count = static_cast<size_t>(kMaxFrames - frames_);
  if (count == 0) return;
  std::vector<uint8_t> bytes(count * kBytesPerFrame);
  for (size_t i = 0; i < count * 2; ++i) Put16(&bytes[i * 2], static_cast<uint16_t>(frames[i]));
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_.File()) != bytes.size()) failed_ = true;
  frames_ += count;
}

// Without an open file this succeeds and does nothing, so Open and the destructor can call it at
// any time. The sizes are known only now, so the header is written again over the first 44 bytes.
// A failure in Write shows up here, through failed_.
bool WavWriter::Close() {
  if (!out_.IsOpen()) return true;
  uint8_t header[kHeaderSize];
  MakeHeader(header, rate_, static_cast<uint32_t>(frames_ * kBytesPerFrame));
  FILE* f = out_.File();
  if (failed_ || std::fseek(f, 0, SEEK_SET) != 0 ||
      std::fwrite(header, 1, kHeaderSize, f) != kHeaderSize) {
    out_.Abandon();
    return false;
  }
  return out_.Commit();
}

}  // namespace host
