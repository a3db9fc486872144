// The DAC palette: whole-palette writes paced by the vertical retrace, the fixed colours and
// the four fades every screen enters and leaves by.
#include "screen/palette.h"

#include "pc/machine.h"
#include "settings/config.h"

namespace {

constexpr int kFadeSteps = 64;  // components are 0..63, so 64 steps always finish a fade

void SetDacRegister(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  pc::Regs regs;
  regs.ax = 0x1010;
  regs.bx = index;
  regs.dx = uint16_t(red << 8);
  regs.cx = uint16_t((green << 8) | blue);
  pc::TheMachine().Interrupt(0x10, regs);
}

void GreyIfWanted(bool greyAllowed) {
  if (!config.greyDisplay || !greyAllowed) return;
  WaitRetrace();
  pc::Regs regs;
  regs.ax = 0x101B;
  regs.bx = 0;
  regs.cx = 256;
  pc::TheMachine().Interrupt(0x10, regs);
}

// 64 steps of `step` over every component, each step shown on a frame of its own.
template <typename StepFn>
void Gradual(Palette work, StepFn step) {
  for (int i = 0; i < kFadeSteps; ++i) {
    for (uint8_t& c : work) step(c);
    SetPalette(work);
  }
}

}  // namespace

Palette UniformPalette(uint8_t value) {
  Palette p;
  p.fill(value);
  return p;
}

void SetPalette(const Palette& palette) {
  WaitRetrace();
  pc::Machine& m = pc::TheMachine();
  m.Out(0x3C8, 0);
  for (uint8_t c : palette) m.Out(0x3C9, c);
}

void SetFixedColours() {
  SetDacRegister(0, 0, 0, 0);
  SetDacRegister(254, 0, 0, 0);
  SetDacRegister(255, 42, 42, 42);
}

void FadeIn(const Palette& target, const Palette& start, bool greyAllowed, bool force) {
  if (config.smoothFades || force) {
    // Components that start above their target stay where they are.
    Palette work = start;
    for (int i = 0; i < kFadeSteps; ++i) {
      for (size_t c = 0; c < work.size(); ++c) {
        if (work[c] < target[c]) ++work[c];
      }
      SetPalette(work);
    }
  } else {
    SetPalette(target);
  }
  SetFixedColours();
  GreyIfWanted(greyAllowed);
}

void FadeFromWhite(const Palette& target, const Palette& start, bool greyAllowed) {
  if (config.smoothFades) {
    Palette work = start;
    for (int i = 0; i < kFadeSteps; ++i) {
      for (size_t c = 0; c < work.size(); ++c) {
        if (work[c] > target[c]) --work[c];
      }
      SetPalette(work);
    }
  } else {
    SetPalette(target);
  }
  SetFixedColours();
  GreyIfWanted(greyAllowed);
}

void FadeOut(const Palette& current, bool force) {
  if (config.smoothFades || force) {
    Gradual(current, [](uint8_t& c) {
      if (c != 0) --c;
    });
  } else {
    SetPalette(UniformPalette(0));
  }
}

void FadeToWhite(const Palette& current) {
  if (config.smoothFades) {
    Gradual(current, [](uint8_t& c) {
      if (c < 63) ++c;
    });
  } else {
    SetPalette(UniformPalette(63));
  }
}
