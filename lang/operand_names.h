// The names the tank language gives its operand codes: the register letters, the direction
// letters and the object constants' spellings. The compiler reads them, the disassembler
// writes them and the battle's trace shows them, all from here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lang/instructions.h"

// The registers' letters in the order of their codes, kRegX (110) to kCountRegister (117). The
// count register is Z on the battle's panel; the source cannot name it.
inline constexpr std::string_view kRegisterLetters = "XYABCDEZ";
inline constexpr int kRegisterCount = 8;
static_assert(kRegisterLetters.size() == kRegisterCount &&
              kCountRegister - kRegX + 1 == kRegisterCount);

// 0..7 for a register code (in the order of kRegisterLetters), -1 for any other byte.
inline constexpr int RegisterIndex(uint8_t code) {
  return code >= kRegX && code <= kCountRegister ? code - kRegX : -1;
}
// The letter of a register code, Z included; 0 for any other byte.
inline constexpr char RegisterLetter(uint8_t code) {
  return RegisterIndex(code) < 0 ? 0 : kRegisterLetters[code - kRegX];
}
// A register the source can name: X, Y, A..E.
inline constexpr bool IsSourceRegister(uint8_t code) { return code >= kRegX && code <= kRegE; }

// Register code by the first character of a token, 0 for characters that name no register.
inline constexpr std::array<uint8_t, 256> kRegisterByChar = [] {
  std::array<uint8_t, 256> t{};
  for (uint8_t code = kRegX; code <= kRegE; ++code) {
    t[static_cast<uint8_t>(kRegisterLetters[code - kRegX])] = code;
  }
  return t;
}();

// The letter of a direction code (its own character: F, B, L, R), or 0.
inline constexpr char DirectionLetter(uint8_t code) {
  return code == kDirForward || code == kDirBack || code == kDirLeft || code == kDirRight
             ? static_cast<char>(code)
             : 0;
}

// The letter a byte names as a register or a direction code, or 0. No code is both: 66 is
// the direction B, 113 the register B.
inline constexpr char OperandLetter(uint8_t code) {
  return RegisterLetter(code) ? RegisterLetter(code) : DirectionLetter(code);
}

struct ObjectSpelling {
  std::string_view english;
  std::string_view polish;
};

// Indexed by ObjectConstant; either spelling is accepted in the source.
inline constexpr ObjectSpelling ObjectSpellings[kObjectConstantCount] = {
    {"GRASS", "TRAWA"},  {"ROCK", "SKALA"},    {"BARREL", "BECZKA"}, {"TREE", "DRZEWO"},
    {"BRANCH", "GALAZ"}, {"WATER", "WODA"},    {"GRAVEL", "ZWIR"},   {"SAND", "PIACH"},
    {"MINE", "MINA"},    {"BLOCK", "ZASIEKI"}, {"TANK", "CZOLG"},    {"EMPTY", "PUSTO"},
    {"USED", "ZAJETE"},
};
