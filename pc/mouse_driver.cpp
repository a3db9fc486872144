#include "pc/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace pc {

void MouseDriver::Reset() {
  xMin_ = 0, xMax_ = 639, yMin_ = 0, yMax_ = 199;
  x_ = 320, y_ = 100;  // the driver centres the pointer on reset
  if (hostX_ >= 0) x_ = hostX_, y_ = hostY_;
  Clamp();
}

void MouseDriver::Clamp() {
  x_ = std::clamp(x_, xMin_, xMax_);
  y_ = std::clamp(y_, yMin_, yMax_);
}

void MouseDriver::SetPointer(int screenX, int screenY) {
  if (!present_) return;
  // The host pointer is absolute: the driver follows it wherever the ranges allow.
  hostX_ = std::clamp(screenX, 0, 319) * 2;
  hostY_ = std::clamp(screenY, 0, 199);
  x_ = hostX_;
  y_ = hostY_;
  Clamp();
}

void MouseDriver::Interrupt(Regs& r) {
  if (r.ax == 0x03) ++queries_;
  if (!present_) {
    // No driver: the reset reports no mouse, and a query reads nothing at all.
    if (r.ax == 0x00) r.bx = 0;
    if (r.ax == 0x03) r.bx = r.cx = r.dx = 0;
    return;
  }
  switch (r.ax) {
    case 0x00:
      Reset();
      r.ax = 0xFFFF;
      r.bx = 2;
      break;
    case 0x03:
      r.bx = buttons_;
      r.cx = uint16_t(x_);
      r.dx = uint16_t(y_);
      break;
    case 0x04:
      x_ = int16_t(r.cx);
      y_ = int16_t(r.dx);
      Clamp();
      break;
    case 0x07:
    case 0x08: {
      int lo = int16_t(r.cx), hi = int16_t(r.dx);
      if (lo > hi) std::swap(lo, hi);
      if (r.ax == 0x07) {
        xMin_ = lo, xMax_ = hi;
      } else {
        yMin_ = lo, yMax_ = hi;
      }
      // The position stays where it is, pulled into the new range: a wider range does not
      // move it back to the host pointer, only the pointer's next move does.
      Clamp();
      break;
    }
    default:
      break;  // show, hide and the rest need nothing here: the game draws its own cursor
  }
}

}  // namespace pc
