// Small S3M modules with AdLib instruments built in code, laid out as AdPlug and OpenMPT
// expect them (channel settings 16..24, instrument type 2, "SCRI", format version 2), for
// tests and benchmarks of the music player.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_common {

// Turns lists of note cells into the bytes of a playable module: tests fill an S3mModule with
// instruments, patterns and an order list, and Build lays them out in one pass. Build leaves the
// module unchanged, so it can be called repeatedly. kNone marks a cell field as absent, because 0
// is a valid note and a valid volume.
inline constexpr int kNone = -1;

struct S3mCell {
  int row = 0, channel = 0;
  int note = kNone;  // octave << 4 | semitone, 254 for note-off
  // Numbered from 1 in the order of S3mModule::instruments; 0 leaves the channel's instrument
  // alone.
  int instrument = 0;
  int volume = kNone;
  int command = kNone;  // 1 = A .. 19 = S
  int info = 0;
};

struct S3mInstrument {
  // OPL bytes: modulator/carrier 20h, 40h, 60h, 80h, E0h, then C0h.
  std::array<uint8_t, 11> opl = {0x01, 0x01, 0x10, 0x00, 0xF2, 0xF2, 0x54, 0x54, 0, 0, 0x08};
  uint8_t volume = 64;
  uint16_t c4Speed = 8363;
};

// The semitone must stay within 0..11, as it shares the byte with the octave: octave 4, semitone 7
// gives 47h.
inline int Note(int octave, int semitone) { return octave << 4 | semitone; }

struct S3mModule {
  std::string title = "TEST";
  uint8_t globalVolume = 64, speed = 6, tempo = 125;
  std::vector<uint8_t> orders = {0, 255};
  std::vector<S3mInstrument> instruments = {S3mInstrument{}};
  // One pattern without cells, which still packs to 64 empty rows.
  std::vector<std::vector<S3mCell>> patterns = {{}};

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> orderList = orders;
    // The order count must be even, so an odd list gets one more end mark, and the count in the
    // header includes it.
    if (orderList.size() % 2) orderList.push_back(255);
    std::vector<uint8_t> out(0x60, 0);
    // At most 27 of the 28 title bytes are filled, so a zero always ends it.
    std::memcpy(out.data(), title.data(), std::min<size_t>(title.size(), 27));
    out[0x1C] = 0x1A;
    out[0x1D] = 16;
    Put16(out, 0x20, orderList.size());
    Put16(out, 0x22, instruments.size());
    Put16(out, 0x24, patterns.size());
    Put16(out, 0x28, 0x1320);
    Put16(out, 0x2A, 2);
    std::memcpy(&out[0x2C], "SCRM", 4);
    out[0x30] = globalVolume;
    out[0x31] = speed;
    out[0x32] = tempo;
    out[0x33] = 0xB0;
    out[0x34] = 16;
    for (int c = 0; c < 32; ++c) out[0x40 + c] = c < 9 ? uint8_t(16 + c) : 0xFF;
    out.insert(out.end(), orderList.begin(), orderList.end());
    const size_t table = out.size();
    // The pointer table, instruments first and then patterns, is reserved now and filled in as
    // each block's place becomes known.
    out.resize(table + 2 * (instruments.size() + patterns.size()), 0);
    for (size_t i = 0; i < instruments.size(); ++i) {
      // Pointers count 16-byte units, so padding must come before the position is taken. With the
      // default module the table ends at byte 102, the instrument starts at 112 and its pointer is
      // 7.
      Align(out);
      Put16(out, table + 2 * i, out.size() / 16);
      const S3mInstrument& ins = instruments[i];
      std::vector<uint8_t> block(80, 0);
      block[0] = 2;
      std::memcpy(&block[0x10], ins.opl.data(), ins.opl.size());
      block[0x1C] = ins.volume;
      Put16(block, 0x20, ins.c4Speed);
      std::memcpy(&block[0x30], "INSTRUMENT", 10);
      std::memcpy(&block[0x4C], "SCRI", 4);
      out.insert(out.end(), block.begin(), block.end());
    }
    for (size_t p = 0; p < patterns.size(); ++p) {
      Align(out);
      Put16(out, table + 2 * (instruments.size() + p), out.size() / 16);
      // Two bytes held for the packed length, which is known only after the last row.
      std::vector<uint8_t> packed(2, 0);
      for (int row = 0; row < 64; ++row) {
        // Scanning the whole list for each row lets cells be given in any row order; a cell
        // outside rows 0..63 is dropped.
        for (const S3mCell& cell : patterns[p]) {
          if (cell.row != row) continue;
          // The channel takes the low five bits and must stay below 32, or it would run into the
          // flags above it.
          uint8_t flag = uint8_t(cell.channel);
          if (cell.note != kNone || cell.instrument != 0) flag |= 0x20;
          if (cell.volume != kNone) flag |= 0x40;
          if (cell.command != kNone) flag |= 0x80;
          packed.push_back(flag);
          if (flag & 0x20) {
            // Note and instrument share one flag, so an instrument without a note needs 255, "no
            // note", in the note's place.
            packed.push_back(uint8_t(cell.note == kNone ? 255 : cell.note));
            packed.push_back(uint8_t(cell.instrument));
          }
          if (flag & 0x40) packed.push_back(uint8_t(cell.volume));
          if (flag & 0x80) {
            packed.push_back(uint8_t(cell.command));
            packed.push_back(uint8_t(cell.info));
          }
        }
        // A zero byte ends each row, even an empty one.
        packed.push_back(0);
      }
      // The length counts its own two bytes: an empty pattern stores 66.
      Put16(packed, 0, packed.size());
      out.insert(out.end(), packed.begin(), packed.end());
    }
    Align(out);
    return out;
  }

 private:
  static void Put16(std::vector<uint8_t>& v, size_t at, size_t value) {
    v[at] = uint8_t(value & 0xFF);
    v[at + 1] = uint8_t(value >> 8);
  }
  static void Align(std::vector<uint8_t>& v) { v.resize((v.size() + 15) / 16 * 16, 0); }
};

// A short loop with bass, chords and a lead over four channels: something to listen to and
// to measure.
inline S3mModule SmallTune() {
  S3mModule m;
  m.title = "SMALL TUNE";
  m.speed = 4;
  S3mInstrument bass;
  bass.opl = {0x21, 0x21, 0x16, 0x04, 0xF3, 0xF4, 0x46, 0x47, 0, 0, 0x0A};
  S3mInstrument lead;
  lead.opl = {0x22, 0x21, 0x1C, 0x02, 0xD2, 0xD3, 0x34, 0x25, 1, 0, 0x0C};
  lead.volume = 56;
  S3mInstrument pad;
  pad.opl = {0x61, 0x21, 0x1A, 0x06, 0x74, 0x75, 0x16, 0x17, 0, 0, 0x07};
  pad.volume = 40;
  m.instruments = {bass, lead, pad};
  std::vector<S3mCell> p;
  const int bassLine[4] = {0, 5, 7, 3};
  for (int bar = 0; bar < 4; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      const int row = bar * 16 + beat * 4;
      p.push_back({row, 0, Note(2, bassLine[bar]), 1});
      p.push_back({row + 2, 0, Note(3, bassLine[bar]), 1, 40});
    }
    for (int k = 0; k < 3; ++k) {
      // Offsets 0, 4 and 7 from the root make a major triad. The remainder keeps the semitone in
      // range without raising the octave: root 7 gives 7, 11 and 2.
      p.push_back({bar * 16, 1 + k, Note(4, (bassLine[bar] + 4 * k - (k == 2)) % 12), 3});
    }
    p.push_back({bar * 16, 4, Note(5, (bassLine[bar] + 7) % 12), 2, kNone, 8, 0x44});
    p.push_back({bar * 16 + 6, 4, Note(5, (bassLine[bar] + 4) % 12), 2});
    p.push_back({bar * 16 + 8, 4, Note(5, (bassLine[bar] + 9) % 12), 2, kNone, 7, 0x20});
    // Only a volume slide down on the sounding lead, packed as 84h, 4, 3.
    p.push_back({bar * 16 + 12, 4, kNone, 0, kNone, 4, 0x03});
  }
  m.patterns = {p};
  m.orders = {0, 255};
  return m;
}

}  // namespace testing_common
