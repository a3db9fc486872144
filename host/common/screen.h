// What the emulated PC shows: VRAM through the DAC, or the text screen drawn with the hosts'
// font; also the raw VRAM+DAC dump and the text screen as terminal lines.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

inline constexpr int kVgaWidth = 320, kVgaHeight = 200;
inline constexpr int kTextColumns = 80, kTextRows = 25;
inline constexpr int kTextWidth = kTextColumns * 8, kTextHeight = kTextRows * 16;

// A 6-bit DAC level as the 8 bits a screenshot shows.
inline constexpr uint8_t Dac6To8(uint8_t v) {
  v &= 63;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows from the top, 3 bytes a pixel
};

// 320 x 200 pixels of mode 13h memory (64 000 bytes) through a 768-byte DAC.
void RenderVga(const uint8_t* vram, const uint8_t* dac, Frame& frame);
// 640 x 400 pixels of an 80 x 25 character/attribute buffer (4 000 bytes).
void RenderText(const uint8_t* cells, Frame& frame);
// Whatever the machine's current mode shows.
void RenderScreen(pc::Machine& machine, Frame& frame);

// 64 000 bytes of VRAM then the 768 of the DAC.
bool WriteScreenDump(pc::Machine& machine, const std::string& path);

// A line of text-screen characters for a UTF-8 terminal: the line and block characters
// become their Unicode forms, control codes blanks.
std::string TextLineToUtf8(const std::string& line);

// The text screen as DOS leaves it, when the machine is in text mode: every line up to the
// last one that is not blank.
void PrintTextScreen(const pc::Machine& machine, std::ostream& out);

}  // namespace host
