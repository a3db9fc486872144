// The battle's sound effects and the farewell jingle, synthesised here: 8-bit unsigned mono
// at the sample rate of the timer's full rate, 128 = silence, each after a 50-byte header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkdata {

inline constexpr double kSampleRate = 1193182.0 / 115;  // 10 375.5 Hz
// Bytes of a turn's sound buffer: no effect is ever heard past them.
inline constexpr int kTurnBytes = 4092;

struct SoundRecord {
  std::string name;           // "effect 12", "closing sample": as in SampleRegions()
  std::string tag;            // a word for the review file's name
  std::string what;           // what it sounds like, for the review
  uint32_t pos = 0;           // start of the 50-byte header
  uint32_t size = 0;          // header and data
  double level = 1;           // its peak, as a share of the loudest sounds'
  std::vector<uint8_t> data;  // size - 50 sample bytes
};

// Every sample record of the file, in file order.
const std::vector<SoundRecord>& SoundRecords();
// Writes the headers and sample bytes into the file image.
void PutSounds(std::vector<uint8_t>& file);
// Every record as DIR/NAME.wav (8-bit mono at 10 375 Hz), for listening.
void WriteSoundReview(const std::string& dir);

}  // namespace mkdata
