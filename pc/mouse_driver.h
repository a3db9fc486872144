// The mouse driver behind INT 33h: position in driver units (x doubled in mode 13h),
// buttons, and the ranges the program sets. Without a mouse only the reset answers.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

class MouseDriver {
 public:
  explicit MouseDriver(bool present) : present_(present) { Reset(); }

  void Interrupt(Regs& regs);
  // The host pointer in screen pixels (320 x 200) and its buttons.
  void SetPointer(int screenX, int screenY);
  void SetButtons(uint16_t buttons) { buttons_ = present_ ? buttons & 7 : 0; }

  int X() const { return x_; }
  int Y() const { return y_; }
  uint16_t Buttons() const { return buttons_; }
  uint32_t Queries() const { return queries_; }

 private:
  void Reset();
  void Clamp();

  bool present_;
  int x_ = 0, y_ = 0;
  int xMin_ = 0, xMax_ = 639, yMin_ = 0, yMax_ = 199;
  uint16_t buttons_ = 0;
  uint32_t queries_ = 0;         // function 3 calls, present or not
  int hostX_ = -1, hostY_ = -1;  // last host pointer, in driver units
};

}  // namespace pc
