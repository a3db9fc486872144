// The BIOS keyboard interrupt: turns set-1 scan codes into the keystrokes a US-layout BIOS
// stores in the ring at 0040:001E..003D, and keeps the shift-state flags at 0040:0017.
#pragma once

#include <cstdint>

#include "pc/memory.h"

namespace pc {

class Keyboard {
 public:
  explicit Keyboard(Memory& memory);

  void KeyDown(uint8_t scan, bool extended);
  void KeyUp(uint8_t scan, bool extended);
  // Stores (character, scan) at the tail; a full ring drops it, as the BIOS does (with a
  // beep we do not make). Returns whether it was stored.
  bool Push(uint8_t character, uint8_t scan);

  // The keystroke (character | scan << 8) a key gives for the current flags, or -1 when the
  // BIOS stores nothing for it (shift keys, unassigned combinations).
  int Translate(uint8_t scan, bool extended) const;

 private:
  uint8_t Flags() const { return memory_.Bda8(0x17); }
  void SetFlagBit(uint8_t bit, bool on);

  Memory& memory_;
  // Which shift keys are held: both Ctrl and both Alt keys share one flag bit.
  bool leftCtrl_ = false, rightCtrl_ = false, leftAlt_ = false, rightAlt_ = false;
  // Toggle keys toggle once per press, not on typematic repeats.
  bool capsHeld_ = false, numHeld_ = false, scrollHeld_ = false, insertHeld_ = false;
  // Alt + keypad digits compose a character code, stored when Alt is released.
  int altNumber_ = -1;
};

}  // namespace pc
