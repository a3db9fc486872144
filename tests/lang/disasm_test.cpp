// The disassembler: source lines from records, and what it cannot say.
#include "lang/disasm.h"

#include <gtest/gtest.h>

#include "lang/compiler.h"
#include "test_support.h"

namespace {

// The three records of a counted instruction fold into one line: {16,117,5}, {1,0,0}, {27,2,117}
// come back as FORWD 5. Labels are L plus the record number from 1 and go only to jump targets, so
// SEEK is L4 although it is the second line. Target 0 prints as OFF for IFSHT, and byte 156 as 156
// - 256 = -100.
TEST(Disasm, LinesAndLabelsAsTheEditorLaysThemOut) {
  std::vector<CodeRecord> records{{16, 117, 5}, {1, 0, 0},      {27, 2, 117},
                                  {12, 70, 9},  {13, 0, 0},     {15, 1, 0},
                                  {27, 4, 113}, {16, 112, 156}, {33, 0, 0}};
  Disassembly d = DisassembleProgram(records);
  EXPECT_TRUE(d.problems.empty());
  EXPECT_EQ(d.lines, (std::vector<std::string>{
                         "L1        FORWD 5",
                         "L4        SEEK  F,BLOCK",
                         "          IFSHT OFF",
                         "          IFSEE L1",
                         "          LOOP  L4,B",
                         "          MOV   A,-100",
                         "          RET",
                     }));
}

TEST(Disasm, LongestLinesFitTheEditor) {
  // Record 250 as a label, the widest operands.
  std::vector<CodeRecord> records(250, CodeRecord{44, 0, 0});
  records[248] = {37, 70, 2};     // TOUCH F,BARREL
  // Record 250 loops to itself, which gives it the longest label and the longest label operand at
  // once: 10 + 6 + 6 = 22 characters. The TOUCH line above is longer still, 10 + 6 + 8 = 24.
  records[249] = {27, 250, 110};  // LOOP L250,X
  Disassembly d = DisassembleProgram(records);
  ASSERT_TRUE(d.problems.empty());
  EXPECT_EQ(d.lines[248], "          TOUCH F,BARREL");
  EXPECT_EQ(d.lines[249], "L250      LOOP  L250,X");
  for (const std::string& l : d.lines) EXPECT_LE(l.size(), size_t(kProgramLineLength));
}

// Records that no source line compiles to, so they must be reported.
struct Inexact {
  const char* what;
  std::vector<CodeRecord> records;
  std::string problem;  // start of the first problem
};

class DisasmInexact : public testing::TestWithParam<Inexact> {};

TEST_P(DisasmInexact, IsReported) {
  Disassembly d = DisassembleProgram(GetParam().records);
  ASSERT_FALSE(d.problems.empty());
  // Only the beginning is compared, so the message may go on with details.
  EXPECT_EQ(d.problems[0].substr(0, GetParam().problem.size()), GetParam().problem);
}

// A lone {1,0,5} cannot come back, since FORWD 5 compiles to three records; the loop form with
// count 1 cannot either, since FORWD 1 compiles to one. A value byte is 0 to 100, a register from
// 110 to 116, or 156 to 255 for -100 to -1, and 105 is none of these.
INSTANTIATE_TEST_SUITE_P(
    Disasm, DisasmInexact,
    testing::Values(
        Inexact{"opcode 0", {{0, 0, 0}}, "record 1: no instruction"},
        Inexact{"opcode 45", {{33, 0, 0}, {45, 1, 2}}, "record 2: no instruction"},
        Inexact{"unused byte", {{33, 0, 7}}, "record 1: unused operand byte"},
        Inexact{"count outside a loop", {{1, 0, 5}}, "record 1: count 5"},
        Inexact{"count register by name", {{16, 117, 5}, {1, 0, 0}}, "record 1: first operand 117"},
        Inexact{"single count in the loop form",
                {{16, 117, 1}, {1, 0, 0}, {27, 2, 117}},
                "record 1: first operand 117"},
        Inexact{"jump to nothing", {{22, 0, 0}}, "record 1: first operand 0"},
        Inexact{"jump past the end", {{22, 9, 0}}, "record 1: jump to record 9"},
        Inexact{"jump into an expansion",
                {{22, 3, 0}, {16, 117, 5}, {1, 0, 0}, {27, 3, 117}},
                "record 1: jump to record 3"},
        Inexact{
            "jump to an unwritable line", {{22, 2, 0}, {50, 0, 0}}, "record 1: jump to record 2"},
        Inexact{"value byte between ranges", {{16, 112, 105}}, "record 1: second operand 105"},
        Inexact{"object 13", {{12, 70, 13}}, "record 1: second operand 13"},
        Inexact{"direction Q", {{12, 'Q', 1}}, "record 1: first operand 81"}));

TEST(Disasm, UnwritableRecordsBecomeCommentsAndOrphanTheirJumps) {
  // Record 3 cannot be written; the jump to it is dropped, and so is the jump to the jump.
  std::vector<CodeRecord> records{{22, 2, 0}, {22, 3, 0}, {99, 1, 2}, {33, 0, 0}};
  Disassembly d = DisassembleProgram(records);
  // Dropping spreads backwards along the jumps, from 3 to 2 to 1. The comments keep record number
  // and bytes, so nothing is lost from view.
  EXPECT_EQ(d.lines, (std::vector<std::string>{"; 1: 22,2,0", "; 2: 22,3,0", "; 3: 99,1,2",
                                               "          RET"}));
  EXPECT_EQ(d.problems.size(), 3u);
}

TEST(Disasm, EveryInstructionComesBack) {
  // One line per mnemonic with typical operands, compiled, disassembled and compiled again.
  std::vector<std::string> lines{"T RET"};
  for (int op = 1; op <= kInstructionCount; ++op) {
    const InstructionInfo& info = InstructionTable[op];
    std::string line(info.mnemonic);
    // -7 lies outside -1 to 1, so a movement takes its three-record form. T is the label of the
    // first line and resolves to record 1.
    auto operand = [](OperandKind k) -> std::string {
      switch (k) {
        case OperandKind::Register:
          return "C";
        case OperandKind::Value:
          return "-7";
        case OperandKind::Direction:
          return "L";
        case OperandKind::Object:
          return "PUSTO";
        case OperandKind::Label:
          return "T";
        default:
          return "";
      }
    };
    std::string a = operand(info.firstOperand), b = operand(info.secondOperand);
    if (!a.empty()) line += " " + a;
    // FIRE has its only operand in the second slot, so the separator depends on the first: a blank
    // in FIRE -7, a comma in MOV C,-7.
    if (!b.empty()) line += (a.empty() ? " " : ",") + b;
    lines.push_back(line);
  }
  CompiledProgram first, second;
  ASSERT_EQ(CompileRecords(MakeText(lines), first), 0);
  Disassembly d = DisassembleProgram(std::span(first.records, size_t(first.count)));
  ASSERT_TRUE(d.problems.empty()) << d.problems[0];
  ASSERT_EQ(CompileRecords(MakeText(d.lines), second), 0);
  // Must come before std::equal, which reads first.count records from second without checking its
  // length. Records are compared, not text, because T comes back as L1.
  ASSERT_EQ(first.count, second.count);
  EXPECT_TRUE(std::equal(first.records, first.records + first.count, second.records));
}

}  // namespace
