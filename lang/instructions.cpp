/*
 * Maps a mnemonic to its opcode by a linear, case-sensitive scan.
 */
#include "lang/instructions.h"

int FindMnemonic(std::string_view token) {
  for (int op = 1; op <= kInstructionCount; ++op) {
    if (InstructionTable[op].mnemonic == token) return op;
  }
  // No instruction has opcode 0.
  return 0;
}

