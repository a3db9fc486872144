// The timer unit: INT 1Ch handler, tick and sample modes, restoring at the end.
#include "sys/timer.h"

#include <array>

#include "base/fatal_exit.h"
#include "sys/mouse.h"
#include "sys/music.h"

TimerState timerState;

namespace {

constexpr uint8_t kTickVector = 0x1C;
constexpr uint16_t kPitControlPort = 0x43;
constexpr uint16_t kPitChannel0Port = 0x40;
// Channel 0, low byte then high byte, square wave, binary count.
constexpr uint8_t kPitChannel0Square = 0x36;
// 1 193 182 / 23 860 = 50.008 Hz.
constexpr uint16_t kTickDivisor = 0x5D34;
constexpr uint16_t kCmosIndexPort = 0x70;
constexpr uint16_t kCmosDataPort = 0x71;

void ProgramChannel0(uint16_t divisor) {
  pc::Machine& m = pc::TheMachine();
  m.Out(kPitControlPort, kPitChannel0Square);
  m.Out(kPitChannel0Port, divisor & 0xFF);
  m.Out(kPitChannel0Port, divisor >> 8);
}

// A way out silences the music before it puts the timer and the clock back.
void RestoreAtExit() {
  StopMusic();
  RestoreTimer();
}

uint8_t ReadCmos(uint8_t index) {
  pc::Machine& m = pc::TheMachine();
  m.Out(kCmosIndexPort, index);
  return m.In(kCmosDataPort);
}

}  // namespace

void InitTimerUnit() {
  pc::Machine& m = pc::TheMachine();
  // From here on a fatal end puts the timer and the clock back too.
  SetExitRestore(RestoreAtExit);
  pc::Regs regs;
  regs.ax = 0x0013;
  m.Interrupt(0x10, regs);
  // Driver reset, ranges and the cursor image; leaves the cursor hidden at 0, 0.
  InitMouse();
  timerState.irqCount = 0;
  timerState.sampleMode = false;
  musicState.fmIndexDelay = 6;
  musicState.fmDataDelay = 36;
  timerState.sampleDivisorBase = 115;
  timerState.tickCount = 0;
  timerState.tickDivisor = 100;
  timerState.mouseDivisor = 200;
  timerState.sampleStep = 2;
  InitMusicPlayer();
  ProgramChannel0(kTickDivisor);
  timerState.savedTickVector = m.GetVector(kTickVector);
  m.SetVector(kTickVector, TimerTick);
}

void TimerTick() {
  if (timerState.sampleOutput) timerState.sampleOutput();
  if (!timerState.sampleMode || timerState.irqCount % timerState.tickDivisor == 0) {
    timerState.tickCount = int8_t((timerState.tickCount + 1) % 120);
    MusicTimerWork();
  }
  // The mouse at half the tick rate: about 25 times a second in either mode.
  const bool pollMouse = timerState.sampleMode ? timerState.irqCount % timerState.mouseDivisor == 0
                                               : timerState.irqCount % 2 == 0;
  if (pollMouse) PollMouse();
  timerState.irqCount = uint16_t((timerState.irqCount + 1) % 10000);
}

void UseSampleRate(bool highQuality) {
  if (highQuality) {
    timerState.tickDivisor = 200;
    timerState.mouseDivisor = 400;
    timerState.pitDivisor = timerState.sampleDivisorBase;
    timerState.sampleStep = 1;
  } else {
    timerState.tickDivisor = 100;
    timerState.mouseDivisor = 200;
    timerState.pitDivisor = uint16_t(2 * timerState.sampleDivisorBase);
    timerState.sampleStep = 2;
  }
  ProgramChannel0(timerState.pitDivisor);
  timerState.sampleMode = true;
  timerState.irqCount = 0;
}

void UseTickRate() {
  timerState.sampleMode = false;
  ProgramChannel0(kTickDivisor);
  timerState.irqCount = 0;
}

ClockReading ReadClock(uint8_t (*readRegister)(uint8_t index)) {
  // Year, month, day, hours, minutes, seconds, read in that order; a value of 100 or more
  // means the clock was caught in its update, so all six are read again.
  constexpr std::array<uint8_t, 6> kRegisters = {9, 8, 7, 4, 2, 0};
  std::array<int, 6> v{};
  for (;;) {
    bool valid = true;
    for (size_t i = 0; i < kRegisters.size(); ++i) {
      const uint8_t bcd = readRegister(kRegisters[i]);
      v[i] = (bcd & 0x0F) + 10 * (bcd >> 4);
      if (v[i] >= 100) valid = false;
    }
    if (valid) return ClockReading{v[0], v[1], v[2], v[3], v[4], v[5]};
    pc::TheMachine().Idle();
  }
}

void RestoreTimer() {
  pc::Machine& m = pc::TheMachine();
  ProgramChannel0(0);  // 65 536: the BIOS's 18.2 Hz
  m.SetVector(kTickVector, timerState.savedTickVector);

  const ClockReading c = ReadClock(ReadCmos);
  // The clock keeps two digits of the year; 80..99 are taken as 19xx, the rest as 20xx.
  const int year = c.year >= 80 ? 1900 + c.year : 2000 + c.year;
  // Only the emulated DOS clock: the host's own clock is never set.
  m.DosSetDate(pc::DosDate{year, c.month, c.day});
  m.DosSetTime(pc::DosTime{c.hour, c.minute, c.second, 0});
}
