// The tank language's vocabulary and compiled form: the 44 instructions with their operand
// kinds and flags, the operand encodings, the object constants and the three-byte record.
#pragma once

#include <cstdint>
#include <string_view>

// What an instruction's operand slot takes. The value 1 is not used.
enum class OperandKind : uint8_t {
  None = 0,
  Register = 2,
  Value = 3,  // a register or a number
  Direction = 4,
  Object = 5,  // an ObjectConstant
  Label = 6,
};

struct InstructionInfo {
  std::string_view mnemonic;  // at most 5 capital letters
  OperandKind firstOperand;   // encoded into operandA
  OperandKind secondOperand;  // encoded into operandB
  uint8_t counted;            // 1: takes a repeat count, expanded by the compiler
  uint8_t action;             // 1: a tank action that takes battle time
};

// Opcodes: the InstructionTable index of each instruction.
enum Opcode : uint8_t {
  kOpForwd = 1,
  kOpBack = 2,
  kOpRight = 3,
  kOpLeft = 4,
  kOpTrgt = 5,
  kOpTlft = 6,
  kOpFire = 7,
  kOpFilo = 8,
  kOpMine = 9,
  kOpBlock = 10,
  kOpRadar = 11,
  kOpSeek = 12,
  kOpIfsht = 13,
  kOpIfrad = 14,
  kOpIfsee = 15,
  kOpMov = 16,
  kOpInc = 17,
  kOpDec = 18,
  kOpAdd = 19,
  kOpSub = 20,
  kOpCmp = 21,
  kOpJmp = 22,
  kOpJz = 23,
  kOpJnz = 24,
  kOpJc = 25,
  kOpJnc = 26,
  kOpLoop = 27,
  kOpCall = 28,
  kOpCz = 29,
  kOpCnz = 30,
  kOpCc = 31,
  kOpCnc = 32,
  kOpRet = 33,
  kOpPush = 34,
  kOpPop = 35,
  kOpIskey = 36,
  kOpTouch = 37,
  kOpLook = 38,
  kOpAbs = 39,
  kOpSgn = 40,
  kOpIret = 41,
  kOpAtom = 42,
  kOpTrdir = 43,
  kOpWait = 44,
};

inline constexpr int kInstructionCount = 44;

// Indexed 1..44 by opcode; entry 0 is an empty placeholder so that the index is the opcode.
inline constexpr InstructionInfo InstructionTable[kInstructionCount + 1] = {
    {"", OperandKind::None, OperandKind::None, 0, 0},
    {"FORWD", OperandKind::None, OperandKind::Value, 1, 1},
    {"BACK", OperandKind::None, OperandKind::Value, 1, 1},
    {"RIGHT", OperandKind::None, OperandKind::Value, 1, 1},
    {"LEFT", OperandKind::None, OperandKind::Value, 1, 1},
    {"TRGT", OperandKind::None, OperandKind::Value, 1, 1},
    {"TLFT", OperandKind::None, OperandKind::Value, 1, 1},
    {"FIRE", OperandKind::None, OperandKind::Value, 0, 1},
    {"FILO", OperandKind::None, OperandKind::Value, 0, 1},
    {"MINE", OperandKind::None, OperandKind::None, 0, 1},
    {"BLOCK", OperandKind::None, OperandKind::None, 0, 1},
    {"RADAR", OperandKind::None, OperandKind::None, 0, 1},
    {"SEEK", OperandKind::Direction, OperandKind::Object, 0, 0},
    {"IFSHT", OperandKind::Label, OperandKind::None, 0, 0},
    {"IFRAD", OperandKind::Label, OperandKind::None, 0, 0},
    {"IFSEE", OperandKind::Label, OperandKind::None, 0, 0},
    {"MOV", OperandKind::Register, OperandKind::Value, 0, 0},
    {"INC", OperandKind::Register, OperandKind::None, 0, 0},
    {"DEC", OperandKind::Register, OperandKind::None, 0, 0},
    {"ADD", OperandKind::Register, OperandKind::Value, 0, 0},
    {"SUB", OperandKind::Register, OperandKind::Value, 0, 0},
    {"CMP", OperandKind::Register, OperandKind::Value, 0, 0},
    {"JMP", OperandKind::Label, OperandKind::None, 0, 0},
    {"JZ", OperandKind::Label, OperandKind::None, 0, 0},
    {"JNZ", OperandKind::Label, OperandKind::None, 0, 0},
    {"JC", OperandKind::Label, OperandKind::None, 0, 0},
    {"JNC", OperandKind::Label, OperandKind::None, 0, 0},
    {"LOOP", OperandKind::Label, OperandKind::Register, 0, 0},
    {"CALL", OperandKind::Label, OperandKind::None, 0, 0},
    {"CZ", OperandKind::Label, OperandKind::None, 0, 0},
    {"CNZ", OperandKind::Label, OperandKind::None, 0, 0},
    {"CC", OperandKind::Label, OperandKind::None, 0, 0},
    {"CNC", OperandKind::Label, OperandKind::None, 0, 0},
    {"RET", OperandKind::None, OperandKind::None, 0, 0},
    {"PUSH", OperandKind::Register, OperandKind::None, 0, 0},
    {"POP", OperandKind::Register, OperandKind::None, 0, 0},
    {"ISKEY", OperandKind::None, OperandKind::Value, 0, 0},
    {"TOUCH", OperandKind::Direction, OperandKind::Object, 0, 0},
    {"LOOK", OperandKind::Direction, OperandKind::Value, 0, 0},
    {"ABS", OperandKind::Register, OperandKind::Value, 0, 0},
    {"SGN", OperandKind::Register, OperandKind::Value, 0, 0},
    {"IRET", OperandKind::None, OperandKind::None, 0, 0},
    {"ATOM", OperandKind::Register, OperandKind::None, 0, 0},
    {"TRDIR", OperandKind::Register, OperandKind::None, 0, 0},
    {"WAIT", OperandKind::None, OperandKind::None, 0, 1},
};

// Register operand codes. The count register has no name in the source; only the
// expansion of counted instructions uses it.
enum RegisterCode : uint8_t {
  kRegX = 110,
  kRegY = 111,
  kRegA = 112,
  kRegB = 113,
  kRegC = 114,
  kRegD = 115,
  kRegE = 116,
  kCountRegister = 117,
};

// Direction operands are the character codes of their letters, relative to the heading.
enum DirectionCode : uint8_t {
  kDirBack = 'B',
  kDirForward = 'F',
  kDirLeft = 'L',
  kDirRight = 'R',
};

// Numbers are stored as signed bytes and limited to this range.
inline constexpr int kMinNumber = -100;
inline constexpr int kMaxNumber = 100;

enum ObjectConstant : uint8_t {
  kObjGrass = 0,
  kObjRock = 1,
  kObjBarrel = 2,
  kObjTree = 3,
  kObjBranch = 4,
  kObjWater = 5,
  kObjGravel = 6,
  kObjSand = 7,
  kObjMine = 8,
  kObjBlock = 9,
  kObjTank = 10,
  kObjEmpty = 11,
  kObjUsed = 12,
};

inline constexpr int kObjectConstantCount = 13;

// One compiled instruction. Operand bytes the instruction does not use carry no meaning.
struct CodeRecord {
  uint8_t opcode;    // 1..44
  uint8_t operandA;  // encoded first operand
  uint8_t operandB;  // encoded second operand
  friend bool operator==(const CodeRecord&, const CodeRecord&) = default;
};
static_assert(sizeof(CodeRecord) == 3, "a code record is three bytes on disk");

// A program holds at most this many records: the tank's code area and the compiler's array.
inline constexpr int kMaxCodeRecords = 250;

// The opcode whose mnemonic is exactly `token` (capitals), or 0.
int FindMnemonic(std::string_view token);
