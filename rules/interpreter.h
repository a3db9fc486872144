// The tank program machine: a turn's run of instant instructions up to the next action,
// the event handlers, the registers, the two ring stacks and the sensing instructions.
#pragma once

#include <cstdint>

#include "rules/battle_state.h"

// Once per turn for each tank, tank 1 first: a waiting handler may start, then at most 50
// instant instructions run, up to the next action.
void RunProgram(BattleState& s, TankState& tank, const TankState& enemy, int number);
// Starts the first pending handler (radar, shot, see) whose vector is set, unless the tank
// already runs a handler.
void StartPendingHandler(BattleState& s, TankState& tank, const TankState& enemy);
// Looks for the enemy in the window of size 10 (handler start) or 7 (RADAR) around the tank;
// when found: zero := true and X, Y := its offsets to the right and ahead.
void EnemyOffset(const BattleState& s, TankState& tank, const TankState& enemy, int size);

// True once the program has run off its end (or jumped to 0): the tank stands still.
inline bool ProgramEnded(const TankState& t) { return t.ip == 0 || t.ip > t.codeCount; }
inline bool IsActionOpcode(uint8_t op) { return op <= 11 || op >= kOpWait; }  // 0, 45.. as WAIT

// The register of a code 110..117, or null.
template <typename Tank>
auto* RegisterFor(Tank& t, uint8_t code) {
  const int i = RegisterIndex(code);
  return i < 0 ? static_cast<decltype(&t.X)>(nullptr) : &(t.*kRegisterFields[i]);
}
// A constant -100..100 or a register's content; any other byte reads as 0.
int16_t ReadValue(const TankState& t, uint8_t operand);
// Stores the low byte of value into the register of the operand; other operands do nothing.
void WriteRegister(TankState& t, uint8_t operand, int16_t value);

void PushCall(TankState& t, uint16_t v);
uint16_t PopCall(TankState& t);
void PushData(TankState& t, int16_t v);
int16_t PopData(TankState& t);

// Decodes code[0 .. codeCount - 1] into tank.decoded, the form an unwatched run executes.
void DecodeProgram(TankState& tank);

// Runs the instant instruction at ip (opcodes 12..43).
void ExecuteInstant(BattleState& s, TankState& tank, const TankState& enemy);

// The absolute direction of a direction operand (F, R, B, L) for a tank heading hullDir.
int AbsoluteDirection(uint8_t operand, int hullDir);
