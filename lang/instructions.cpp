#include "lang/instructions.h"

int FindMnemonic(std::string_view token) {
  for (int op = 1; op <= kInstructionCount; ++op) {
    if (InstructionTable[op].mnemonic == token) return op;
  }
  return 0;
}

int FindObjectConstant(std::string_view token) {
  for (int v = 0; v < kObjectConstantCount; ++v) {
    if (ObjectSpellings[v].english == token || ObjectSpellings[v].polish == token) return v;
  }
  return -1;
}

uint8_t RegisterForToken(std::string_view token) {
  if (token.empty()) return 0;
  return kRegisterByChar[static_cast<uint8_t>(token[0])];
}

bool IsValueByte(uint8_t byte) {
  return byte <= kMaxNumber || byte >= 256 + kMinNumber ||
         (byte >= kRegX && byte <= kCountRegister);
}
