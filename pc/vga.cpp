/*
 * Answers a program's palette ports and INT 10h calls, keeping the palette in dac_ and the text,
 * cursor and mode fields in the machine's own memory. Interrupt dispatches on AH, and its palette
 * group on AL, while In and Out walk the same dac_ entries one colour component at a time. The
 * cursor lives in the BIOS data area, so a program that writes there directly moves it too, and
 * TextOut reads it afresh for each character. The retrace bit follows from the cycle passed in,
 * not from stored state.
 */
#include "pc/vga.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// BIOS data area fields the video BIOS keeps.
constexpr uint16_t kBdaMode = 0x49, kBdaColumns = 0x4A, kBdaCursor = 0x50, kBdaRows = 0x84;
constexpr int kTextColumns = 80, kTextRows = 25;

// The weights add up to 256 and the 128 rounds to nearest, so a grey keeps its value: 63 gives
// (256 * 63 + 128) >> 8 = 63.
uint8_t Grey(const uint8_t* rgb) {
  return uint8_t((77 * rgb[0] + 151 * rgb[1] + 28 * rgb[2] + 128) >> 8);
}

}  // namespace

// SetMode already writes the text buffer and the BIOS data area, so the memory must be fully built
// before the card.
Vga::Vga(Memory& memory) : memory_(memory) { SetMode(3); }

void Vga::LoadDefaultPalette() {
  // The VGA BIOS's own 256-colour table: the 16 text colours, 16 greys, then a 24-step hue
  // wheel at three saturations for each of three intensities, and 8 blacks.
  static constexpr uint8_t kEga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                          {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                          {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                          {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static constexpr uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                         28, 32, 36, 40, 45, 50, 56, 63};
  // One row per block of 24 entries: three saturations at peak 63, then three at 28, then three at
  // 16.
  static constexpr uint8_t kLevels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // Level index of (red, green, blue) around the wheel, starting at blue.
  static constexpr uint8_t kWheel[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  // The loops below end at entry 32 + 8 * 24 + 23 = 247, so this fill is what makes entries 248 to
  // 255 black.
  dac_.fill(0);
  for (int i = 0; i < 16; ++i) std::memcpy(&dac_[i * 3], kEga[i], 3);
  for (int i = 0; i < 16; ++i) std::fill_n(&dac_[(16 + i) * 3], 3, kGreys[i]);
  for (int block = 0; block < 9; ++block) {
    for (int h = 0; h < 24; ++h) {
      uint8_t* entry = &dac_[(32 + block * 24 + h) * 3];
      for (int c = 0; c < 3; ++c) entry[c] = kLevels[block][kWheel[h][c]];
    }
  }
}

void Vga::SetMode(uint8_t mode, bool clear) {
  // An unsupported mode changes nothing at all, neither the palette nor the BIOS fields.
  if (mode != 0x13 && mode != 3) return;  // the only two modes this card is asked for
  mode_ = mode;
  LoadDefaultPalette();
  writeIndex_ = writeComponent_ = readIndex_ = readComponent_ = 0;
  if (mode == 0x13) {
    if (clear) std::memset(memory_.At(kVram), 0, 0x10000);
    memory_.SetBda8(kBdaColumns, 40);
  } else {
    if (clear) {
      uint8_t* cells = memory_.At(kTextBuffer);
      // Blanks 16384 cells, 32 KiB, and not just the 2000 on screen.
      for (int i = 0; i < 0x4000; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = 0x07;
      }
    }
    memory_.SetBda8(kBdaColumns, kTextColumns);
  }
  memory_.SetBda8(kBdaMode, mode);
  // The column count is a 16-bit field; its low byte was set above.
  memory_.SetBda8(kBdaColumns + 1, 0);
  // The field holds the last row's number, 24, not the number of rows.
  memory_.SetBda8(kBdaRows, kTextRows - 1);
  memory_.SetBda16(kBdaCursor, 0);
}

bool Vga::HandlesPort(uint16_t port) const {
  return (port >= 0x3C6 && port <= 0x3C9) || port == 0x3DA;
}

uint8_t Vga::In(uint16_t port, uint64_t now) {
  switch (port) {
    case 0x3C6:
      return 0xFF;  // pixel mask
    case 0x3C7:
      return readMode_ ? 3 : 0;
    case 0x3C8:
      return writeIndex_;
    case 0x3C9: {
      uint8_t v = dac_[readIndex_ * 3 + readComponent_];
      // After blue the index moves on by itself, so a program can read a run of entries after one
      // index write. The index is a byte: after entry 255 it wraps to 0 and stays inside the 768
      // bytes.
      if (++readComponent_ == 3) {
        readComponent_ = 0;
        ++readIndex_;
      }
      return v;
    }
    case 0x3DA: {
      // Bit 3 vertical retrace; bit 0 (display disabled) is also set during it.
      bool active = retrace::Active(now);
      return active ? 0x09 : 0x00;
    }
  }
  return 0xFF;
}

void Vga::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C7:
      readIndex_ = value;
      // Restarts at red, even if the previous entry was read only in part.
      readComponent_ = 0;
      readMode_ = true;
      break;
    case 0x3C8:
      writeIndex_ = value;
      writeComponent_ = 0;
      readMode_ = false;
      break;
    case 0x3C9:
      // The DAC holds 6 bits per component, so the upper two are dropped.
      dac_[writeIndex_ * 3 + writeComponent_] = value & 0x3F;
      if (++writeComponent_ == 3) {
        writeComponent_ = 0;
        ++writeIndex_;
      }
      break;
  }
}

void Vga::ScrollUp() {
  uint8_t* cells = memory_.At(kTextBuffer);
  // Source and destination overlap by all but one row, which memmove allows and memcpy does not.
  std::memmove(cells, cells + kTextColumns * 2, kTextColumns * 2 * (kTextRows - 1));
  uint8_t* last = cells + kTextColumns * 2 * (kTextRows - 1);
  for (int i = 0; i < kTextColumns; ++i) {
    last[2 * i] = ' ';
    last[2 * i + 1] = 0x07;
  }
}

void Vga::TextOut(uint8_t ch, uint8_t attribute, bool teletype) {
  if (mode_ != 3) return;
  uint16_t cursor = memory_.Bda16(kBdaCursor);
  int col = cursor & 0xFF, row = cursor >> 8;
  // INT 10h and direct memory writes can leave any value in the cursor field; without the clamp
  // the cell index could run past the screen.
  col = std::min(col, kTextColumns - 1);
  row = std::min(row, kTextRows - 1);
  uint8_t* cells = memory_.At(kTextBuffer);
  // Plain output sets character and attribute and leaves the cursor alone; teletype output moves
  // the cursor and keeps the attribute already in the cell.
  if (!teletype) {
    cells[(row * kTextColumns + col) * 2] = ch;
    cells[(row * kTextColumns + col) * 2 + 1] = attribute;
    return;
  }
  switch (ch) {
    case '\r':
      col = 0;
      break;
    case '\n':
      ++row;
      break;
    case '\b':
      if (col > 0) --col;
      break;
    case 7:
      break;
    default:
      cells[(row * kTextColumns + col) * 2] = ch;
      if (++col == kTextColumns) {
        col = 0;
        ++row;
      }
  }
  // The row started at 24 or less and grew by at most one, so a single scroll is enough.
  if (row == kTextRows) {
    ScrollUp();
    row = kTextRows - 1;
  }
  memory_.SetBda16(kBdaCursor, uint16_t(row << 8 | col));
}

void Vga::Interrupt(Regs& r, bool vgaPresent) {
  switch (r.ah()) {
    case 0x00:
      // Bit 7 of the mode number asks to keep the screen memory: 93h sets mode 13h without
      // clearing.
      SetMode(r.al() & 0x7F, !(r.al() & 0x80));
      return;
    case 0x02:
      memory_.SetBda16(kBdaCursor, r.dx);
      return;
    case 0x03:
      r.dx = memory_.Bda16(kBdaCursor);
      r.cx = 0x0607;
      return;
    case 0x09:
      TextOut(r.al(), r.bl(), false);
      return;
    case 0x0E:
      TextOut(r.al(), 0x07, true);
      return;
    case 0x0F:
      // AH takes the columns and AL the mode: 5003h in text mode, 2813h in mode 13h.
      r.ax = uint16_t((mode_ == 3 ? kTextColumns : 40) << 8 | mode_);
      r.bx &= 0x00FF;
      return;
    case 0x1A:
      if (r.al() == 0x00) {
        // Display combination: 8 = VGA with colour display. Without a VGA we answer "no
        // display" so that the check fails cleanly.
        r.setAl(0x1A);
        r.bx = vgaPresent ? 0x0008 : 0x0000;
      }
      return;
    case 0x10:
      break;
    default:
      return;
  }
  switch (r.al()) {
    case 0x10: {  // set one register
      uint8_t* e = &dac_[(r.bx & 0xFF) * 3];
      e[0] = (r.dx >> 8) & 0x3F;
      e[1] = (r.cx >> 8) & 0x3F;
      e[2] = r.cx & 0x3F;
      break;
    }
    case 0x12: {  // set a block from ES:DX
      // The address is linear from here on, so a block that crosses offset FFFFh runs on upwards
      // instead of wrapping within the segment.
      uint32_t src = Memory::Linear(r.es, r.dx);
      // At most 256 entries are set, whatever CX says; the entry number wraps from 255 to 0.
      for (uint32_t i = 0; i < r.cx && i < 256; ++i) {
        uint8_t* e = &dac_[((r.bx + i) & 0xFF) * 3];
        for (int c = 0; c < 3; ++c) e[c] = memory_.Read8(src + i * 3 + c) & 0x3F;
      }
      break;
    }
    case 0x15: {  // read one register
      const uint8_t* e = &dac_[(r.bx & 0xFF) * 3];
      // Red goes to DH and DL keeps its value; green and blue fill CX.
      r.dx = uint16_t((r.dx & 0xFF) | e[0] << 8);
      r.cx = uint16_t(e[1] << 8 | e[2]);
      break;
    }
    case 0x17: {  // read a block into ES:DX
      uint32_t dst = Memory::Linear(r.es, r.dx);
      for (uint32_t i = 0; i < r.cx && i < 256; ++i) {
        const uint8_t* e = &dac_[((r.bx + i) & 0xFF) * 3];
        for (int c = 0; c < 3; ++c) memory_.Write8(dst + i * 3 + c, e[c]);
      }
      break;
    }
    case 0x1B: {  // sum to grey scale
      for (uint32_t i = 0; i < r.cx && i < 256; ++i) {
        uint8_t* e = &dac_[((r.bx + i) & 0xFF) * 3];
        uint8_t g = Grey(e);
        e[0] = e[1] = e[2] = g;
      }
      break;
    }
  }
}

std::vector<std::string> Vga::TextLines() const {
  const uint8_t* cells = memory_.At(kTextBuffer);
  std::vector<std::string> lines;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int col = 0; col < kTextColumns; ++col) {
      line.push_back(char(cells[(row * kTextColumns + col) * 2]));
    }
    // The explicit length 2 keeps the NUL in the set; a plain literal would end before it.
    // Trailing blanks and NUL cells are both trimmed.
    size_t end = line.find_last_not_of(std::string(" \0", 2));
    line.resize(end == std::string::npos ? 0 : end + 1);
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace pc
