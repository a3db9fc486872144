// The timer unit: the one interrupt routine (INT 1Ch) that paces the game, its tick and
// sample modes, and the restoring of the timer and the DOS clock at the end.
#pragma once

#include <cstdint>

#include "pc/machine.h"

// Everything the unit keeps. [irq]: written by the interrupt (TimerTick), which runs on the
// game's thread from inside the machine's waits; [irq read]: read by it.
struct TimerState {
  // [irq] Shared tick, 0..119 at about 50 Hz: a full cycle lasts 2.4 s. Screens compare it
  // for change.
  int8_t tickCount = 0;
  // [irq] Every interrupt, 0..9999; restarted by each mode switch.
  uint16_t irqCount = 0;
  bool sampleMode = false;  // [irq read]
  // [irq read] In sample mode the 50 Hz work runs when irqCount is a multiple of tickDivisor,
  // and the mouse is polled when it is a multiple of mouseDivisor.
  uint16_t tickDivisor = 100;
  uint16_t mouseDivisor = 200;
  // Timer divisor of the full sample rate (a start-up tunable), and the divisor in use.
  uint16_t sampleDivisorBase = 115;
  uint16_t pitDivisor = 0;
  // [irq read, by the sound unit's work] Sample bytes advanced per interrupt: 1 at full rate,
  // 2 at half rate.
  uint8_t sampleStep = 2;
  pc::InterruptHandler savedTickVector = nullptr;
  // [irq read] The sound unit's work on every interrupt, first of all, registered by
  // ResetSoundUnit: the timer reaches the sound unit no other way.
  void (*sampleOutput)() = nullptr;
};
extern TimerState timerState;

// The unit's start-up: graphics mode, mouse, tick mode, the INT 1Ch hook. The sound unit's
// own start-up (ResetSoundUnit) follows it.
void InitTimerUnit();
// The INT 1Ch handler.
void TimerTick();
// The interrupt at the sample rate (full rate when highQuality, half rate otherwise), and back
// at the tick rate: what the sound unit's sample mode switches.
void UseSampleRate(bool highQuality);
void UseTickRate();
// The real-time clock's date and time in decimal; the year has the clock's two digits.
struct ClockReading {
  int year, month, day, hour, minute, second;
};
// Reads the clock registers (through readRegister, one CMOS register by index) in packed BCD
// until no value is caught in the middle of the clock's update.
ClockReading ReadClock(uint8_t (*readRegister)(uint8_t index));

// The BIOS timer rate and INT 1Ch vector back; the DOS date and time reset from the
// real-time clock, which the fast timer has left behind.
void RestoreTimer();
