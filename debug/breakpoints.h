// The debugger's breakpoints: where they stop, how they are written, and every moment of a
// duel at which they hit, so that running stops at the next one forward or back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "debug/timeline.h"

enum class BreakKind { kLine, kHandler, kCondition, kSensing, kSource };

struct Breakpoint {
  BreakKind kind = BreakKind::kLine;
  int tank = 0;    // 1 or 2; 0 for both
  int ip = 0;      // kLine: the instruction number
  int event = -1;  // kHandler: 0 radar, 1 shot, 2 see, -1 any
  // kCondition: left operand (a register index 0..7 as kRegisterLetters, 8 the data stack's
  // depth, 9 the call stack's), comparison ("<", "<=", ">", ">=", "=", "!="), right value.
  int operand = 0;
  std::string comparison = "<";
  int value = 0;
  // kSource: the source line, and the instructions it compiled to in each tank's program
  // (records[0] tank 1, records[1] tank 2); it hits where a tank comes onto the line.
  int line = 0;
  std::vector<int> records[2];
  int hitCount = 1;  // stops from its n-th hit in the duel on
  std::string text;  // as written
};

// A breakpoint as the script and the window take it, case-insensitive:
//   [T:]line N       source line N of tank T's program (both tanks without T): it hits
//                    where the tank comes onto the line from another
//   [T:]LABEL        the line that defines LABEL
//   [T:]N            instruction N of tank T (both tanks without T)
//   [T:]shot | radar | seen | handler     entry to that handler (handler: any of the three)
//   [T:]R OP V       a condition: R a register X Y A B C D E Z, depth (the data stack) or
//                    calls (the call stack); OP < <= > >= = !=; V a number. It hits where it
//                    becomes true.
//   [T:]sense        the enemy comes onto the line the tank's SEEK F looks along
// each optionally followed by "hits N". False with the reason otherwise.
// Lines and labels need the programs' sources, from `duel`.
bool ParseBreakpoint(std::string_view text, Breakpoint& out, std::string& error,
                     const DebugDuel* duel = nullptr);

struct BreakHit {
  DebugMoment at;
  int breakpoint = 0;  // index into the list
  int tank = 1;
};

// Every hit of the list in the duel, in time order, hit counts applied.
std::vector<BreakHit> FindBreakHits(const DebugTimeline& timeline,
                                    const std::vector<Breakpoint>& list);

// Is the enemy on the line a SEEK F of this tank looks along (the rules' own SEEK, run on a
// copy of the tank)?
bool EnemyInSensingLine(BattleState& s, int tank);
