// The VGA: mode set through the video BIOS (INT 10h), the 256-entry DAC and its ports,
// the input status register with the 70 Hz vertical retrace, and the text buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/retrace_timing.h"

namespace pc {

class Vga {
 public:
  explicit Vga(Memory& memory);

  int Mode() const { return mode_; }
  void SetMode(uint8_t mode, bool clear = true);
  const uint8_t* Dac() const { return dac_.data(); }
  uint8_t* MutableDac() { return dac_.data(); }

  // Ports 3C6h..3C9h and 3DAh; `now` for the retrace bit.
  bool HandlesPort(uint16_t port) const;
  uint8_t In(uint16_t port, uint64_t now);
  void Out(uint16_t port, uint8_t value);

  // INT 10h services; `vgaPresent` decides the display-combination answer.
  void Interrupt(Regs& regs, bool vgaPresent);

  std::vector<std::string> TextLines() const;

 private:
  void LoadDefaultPalette();
  void TextOut(uint8_t ch, uint8_t attribute, bool teletype);
  void ScrollUp();

  Memory& memory_;
  int mode_ = 3;
  std::array<uint8_t, 768> dac_{};
  uint8_t writeIndex_ = 0, writeComponent_ = 0;
  uint8_t readIndex_ = 0, readComponent_ = 0;
  bool readMode_ = false;
};

}  // namespace pc
