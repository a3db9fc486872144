// The timer unit: the one interrupt routine (INT 1Ch) that paces the game, its tick and
// sample modes, and the restoring of the timer and the DOS clock at the end.
#pragma once

#include <cstdint>

#include "pc/machine.h"

// Shared tick, 0..119 at about 50 Hz: a full cycle lasts 2.4 s. Screens compare it for change.
extern int8_t tickCount;
// Every interrupt, 0..9999; restarted by each mode switch.
extern uint16_t irqCount;
extern bool sampleMode;
// In sample mode the 50 Hz work runs when irqCount is a multiple of tickDivisor, and the
// mouse is polled when it is a multiple of mouseDivisor.
extern uint16_t tickDivisor;
extern uint16_t mouseDivisor;
// Timer divisor of the full sample rate (a start-up tunable), and the divisor in use.
extern uint16_t sampleDivisorBase;
extern uint16_t pitDivisor;
// Sample bytes advanced per interrupt: 1 at full rate, 2 at half rate.
extern uint8_t sampleStep;
extern pc::InterruptHandler savedTickVector;
// Status-port reads after an FM register index and after FM register data (start-up
// tunables, given their defaults here and read by the FM register writes).
extern uint16_t fmIndexDelay;
extern uint16_t fmDataDelay;

// The unit's start-up: graphics mode, mouse, tick mode, the INT 1Ch hook.
void InitTimerUnit();
// The INT 1Ch handler.
void TimerTick();
// Switches the timer to the sample rate: full rate when highQuality, half rate otherwise.
void EnterSampleMode(bool highQuality);
// Back to tick mode.
void LeaveSampleMode();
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
