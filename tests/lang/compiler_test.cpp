// The compiler: encodings, counted expansions, labels, and which error wins.
#include "lang/compiler.h"

#include <gtest/gtest.h>

#include "lang/code_file.h"
#include "test_support.h"

namespace {

using Records = std::vector<CodeRecord>;

// Returns only the first out.count records, so the rest of the array never reaches a comparison.
// The packed result goes back through the reference because the callers judge the two separately:
// FailsWith needs both, to see the error and to see that the count is 0.
std::vector<CodeRecord> Compiled(const std::vector<std::string>& lines, CompileResult& result) {
  CompiledProgram out;
  result = CompileRecords(MakeText(lines), out);
  return std::vector<CodeRecord>(out.records, out.records + out.count);
}

// A source text that must compile, with the records it must give. A record is opcode, first
// operand, second operand, and jump operands count records from 1, not source lines. FORWD 2, for
// example, becomes {16,117,2}, {1,0,0}, {27,2,117}: move 2 into register 117, one step, loop back
// to record 2. Negative numbers are stored as 256 plus the number, so -100 is 156.
struct GoodCase {
  const char* what;
  std::vector<std::string> lines;
  Records records;
};

class CompilesTo : public testing::TestWithParam<GoodCase> {};

TEST_P(CompilesTo, Records) {
  const GoodCase& c = GetParam();
  CompileResult result;
  Records got = Compiled(c.lines, result);
  // 0 means success; anything else packs line and error, which the message unpacks. ASSERT stops
  // here, since after an error the comparison below would only add a second, less useful failure.
  ASSERT_EQ(result, 0) << "line " << CompileResultLine(result) << " error "
                       << CompileResultError(result);
  // Number and order of the records count, and so does the operand slot: FIRE 5 is {7,0,5}, while
  // INC A is {17,112,0}.
  EXPECT_EQ(got, c.records);
}

// Unused operand bytes are 0 in every expectation: that is what the compiler writes.
INSTANTIATE_TEST_SUITE_P(
    Compiler, CompilesTo,
    testing::Values(
        GoodCase{"counts -1 0 1 stay single",
                 {"FORWD 1", "FORWD -1", "FORWD 0", "BACK +1", "RIGHT -0"},
                 {{1, 0, 1}, {1, 0, 255}, {1, 0, 0}, {2, 0, 1}, {3, 0, 0}}},
        GoodCase{"number count expands", {"FORWD 2"}, {{16, 117, 2}, {1, 0, 0}, {27, 2, 117}}},
        GoodCase{"register count expands",
                 {"RET", "TLFT C", "left east"},
                 {{33, 0, 0},
                  {16, 117, 114},
                  {6, 0, 0},
                  {27, 3, 117},
                  {16, 117, 116},
                  {4, 0, 0},
                  {27, 6, 117}}},
        GoodCase{"negative and hex counts",
                 {"TRGT -100", "RIGHT $2"},
                 {{16, 117, 156}, {5, 0, 0}, {27, 2, 117}, {16, 117, 2}, {3, 0, 0}, {27, 5, 117}}},
        GoodCase{"numbers and registers as values",
                 {"mov a,-100", "MOV A,$10", "MOV B,-$64", "MOV C,+$1f", "MOV A,XYZ", "ADD Y,E",
                  "SUB D , 100", "CMP X,,,0"},
                 {{16, 112, 156},
                  {16, 112, 16},
                  {16, 113, 156},
                  {16, 114, 31},
                  {16, 112, 110},
                  {19, 111, 116},
                  {20, 115, 100},
                  {21, 110, 0}}},
        GoodCase{"directions and objects",
                 {"SEEK FRONT,ROCK", "TOUCH L,ZAJETE", "SEEK B,MINE", "TOUCH RIGHT,ZASIEKI",
                  "SEEK F,trawa", "LOOK F,A", "LOOK RIGHT,-5"},
                 {{12, 70, 1},
                  {37, 76, 12},
                  {12, 66, 8},
                  {37, 82, 9},
                  {12, 70, 0},
                  {38, 70, 112},
                  {38, 82, 251}}},
        GoodCase{
            "single-operand and bare instructions",
            {"FIRE 5", "FILO A", "ISKEY 27", "INC A", "DEC B", "PUSH C", "POP D", "ATOM E",
             "TRDIR X", "ABS A,-5", "SGN B,Y", "MINE", "BLOCK", "RADAR", "WAIT", "RET", "IRET"},
            {{7, 0, 5},
             {8, 0, 112},
             {36, 0, 27},
             {17, 112, 0},
             {18, 113, 0},
             {34, 114, 0},
             {35, 115, 0},
             {42, 116, 0},
             {43, 110, 0},
             {39, 112, 251},
             {40, 113, 111},
             {9, 0, 0},
             {10, 0, 0},
             {11, 0, 0},
             {44, 0, 0},
             {33, 0, 0},
             {41, 0, 0}}},
        GoodCase{"handlers off", {"IFSHT OFF", "IFRAD off"}, {{13, 0, 0}, {14, 0, 0}}},
        GoodCase{"labels cut to nine characters",
                 {"LONGLABEL1 RET", "JMP LONGLABEL2"},
                 {{33, 0, 0}, {22, 1, 0}}},
        GoodCase{"labels before and after use, any case",
                 {"JZ END", "top WAIT", "CALL TOP", "END JMP top"},
                 {{23, 4, 0}, {44, 0, 0}, {28, 2, 0}, {22, 2, 0}}},
        GoodCase{"first definition wins",
                 {"A RET", "A WAIT", "JMP A"},
                 {{33, 0, 0}, {44, 0, 0}, {22, 1, 0}}},
        GoodCase{"label on a counted line is its MOV",
                 {"RET", "GO FORWD 5", "LOOP GO,B", "IFSEE GO"},
                 {{33, 0, 0}, {16, 117, 5}, {1, 0, 0}, {27, 3, 117}, {27, 2, 113}, {15, 2, 0}}},
        GoodCase{"blank, comment and separator lines take no record",
                 {"", "; comment", ",,,", "  ;  ", "X RET", ";", "JNZ X", "JNC X"},
                 {{33, 0, 0}, {24, 1, 0}, {26, 1, 0}}},
        GoodCase{"a semicolon against its text is a label",
                 {";NOTE RET", "CNZ ;NOTE", "CZ ;NOTE", "CC ;NOTE", "CNC ;NOTE", "JC ;NOTE"},
                 {{33, 0, 0}, {30, 1, 0}, {29, 1, 0}, {31, 1, 0}, {32, 1, 0}, {25, 1, 0}}},
        GoodCase{"OFF is an ordinary label for IFSEE",
                 {"OFF RET", "IFSEE OFF", "IFSHT OFF"},
                 {{33, 0, 0}, {15, 1, 0}, {13, 0, 0}}},
        GoodCase{"the rest of a line is ignored",
                 {"RET AND MORE", "MOV A,1 ; set", "FORWD 1 2 3", "INC A,B", "SEEK F,ROCK,X"},
                 {{33, 0, 0}, {16, 112, 1}, {1, 0, 1}, {17, 112, 0}, {12, 70, 1}}},
        GoodCase{"a token ends at position 26",
                 {std::string(23, ' ') + "RET", std::string(21, ' ') + "INC A" + "IGNORED"},
                 {{33, 0, 0}, {17, 112, 0}}}),
    [](const testing::TestParamInfo<GoodCase>& i) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so other
      // characters become '_': "counts -1 0 1 stay single" turns into counts__1_0_1_stay_single.
      // Two descriptions that differ only in punctuation would give the same name, which
      // GoogleTest refuses.
      std::string n = i.param.what;
      // Without the cast a char with a negative value would be undefined behaviour in isalnum.
      for (char& ch : n) ch = std::isalnum(uint8_t(ch)) ? ch : '_';
      return n;
    });

// A source text that must be refused. The line counts from 1 over the source, not over records,
// and one error is expected even where the text holds several.
struct BadCase {
  const char* what;
  std::vector<std::string> lines;
  int line;
  CompileError error;
};

class FailsWith : public testing::TestWithParam<BadCase> {};

// The packed result is split before comparing, so a right error on a wrong line, or the reverse,
// shows up as its own failure.
TEST_P(FailsWith, LineAndError) {
  const BadCase& c = GetParam();
  CompileResult result;
  Records got = Compiled(c.lines, result);
  EXPECT_EQ(CompileResultLine(result), c.line);
  EXPECT_EQ(CompileResultError(result), c.error);
  // In the first case the RET before the faulty START is good by itself, so an empty list here
  // means that records already made were dropped.
  EXPECT_TRUE(got.empty()) << "records are discarded on an error";
}

INSTANTIATE_TEST_SUITE_P(
    Compiler, FailsWith,
    testing::Values(
        BadCase{"label alone", {"RET", "START"}, 2, kInstructionRequired},
        BadCase{"label then no mnemonic", {"START JUMP X"}, 1, kUnknownInstruction},
        BadCase{"label then number", {"A 5"}, 1, kUnknownInstruction},
        BadCase{"second operand missing", {"MOV A"}, 1, kMissingOperand},
        BadCase{"second operand missing after comma", {"MOV A,"}, 1, kMissingOperand},
        BadCase{"first operand missing", {"INC"}, 1, kMissingOperand},
        BadCase{"count missing", {"FORWD"}, 1, kMissingOperand},
        BadCase{"label operand missing", {"JMP ,"}, 1, kMissingOperand},
        BadCase{"loop register missing", {"X LOOP X"}, 1, kMissingOperand},
        BadCase{"number as register", {"MOV 5,A"}, 1, kBadOperand},
        BadCase{"bad first beats missing second", {"MOV 5"}, 1, kBadOperand},
        BadCase{"out of range", {"MOV A,101"}, 1, kBadOperand},
        BadCase{"out of range below", {"MOV A,-101"}, 1, kBadOperand},
        BadCase{"hex out of range", {"MOV A,$65"}, 1, kBadOperand},
        BadCase{"huge number", {"MOV A,99999999999999999999"}, 1, kBadOperand},
        BadCase{"trailing junk", {"MOV A,5X"}, 1, kBadOperand},
        BadCase{"sign alone", {"MOV A,-"}, 1, kBadOperand},
        BadCase{"dollar alone", {"MOV A,$"}, 1, kBadOperand},
        BadCase{"not a hex digit", {"MOV A,$G"}, 1, kBadOperand},
        BadCase{"two signs", {"MOV A,--5"}, 1, kBadOperand},
        BadCase{"bad count", {"FORWD Q"}, 1, kBadOperand},
        BadCase{"count out of range", {"BACK 101"}, 1, kBadOperand},
        BadCase{"bad direction", {"SEEK Q,ROCK"}, 1, kBadOperand},
        BadCase{"bad direction before missing object", {"SEEK Q"}, 1, kBadOperand},
        BadCase{"object must match whole", {"SEEK F,ROCKS"}, 1, kBadOperand},
        BadCase{"object missing", {"TOUCH F"}, 1, kMissingOperand},
        BadCase{"loop register is a number", {"X LOOP X,5"}, 1, kBadOperand},
        BadCase{"bad value", {"FIRE Q"}, 1, kBadOperand},
        BadCase{"unknown label", {"RET", "RET", "JMP NOWHERE"}, 3, kUnknownLabel},
        BadCase{"IFSEE OFF needs a label", {"IFSEE OFF"}, 1, kUnknownLabel},
        BadCase{"label longer than nine differs early",
                {"LONGLABXL RET", "JMP LONGLABEL"},
                2,
                kUnknownLabel},
        BadCase{"first unresolved use in source order",
                {"JMP BBB", "JMP AAA", "AAA RET"},
                1,
                kUnknownLabel},
        BadCase{"line errors beat unknown labels", {"JMP NOWHERE", "MOV A"}, 2, kMissingOperand},
        BadCase{"lowest line wins", {"RET", "FORWD Q", "START"}, 2, kBadOperand}),
    [](const testing::TestParamInfo<BadCase>& i) {
      std::string n = i.param.what;
      for (char& ch : n) ch = std::isalnum(uint8_t(ch)) ? ch : '_';
      return n;
    });

TEST(Compiler, ResultEncodesLineTimes128PlusError) {
  CompileResult result;
  Compiled({"RET", "RET", "JMP NOWHERE"}, result);
  EXPECT_EQ(result, 389);
}

TEST(Compiler, ProgramTooLongAtTheLineOfRecord251) {
  CompileResult result;
  // FORWD 5 takes three records, so 83 lines fill 249 and still fit.
  Records got = Compiled(std::vector<std::string>(83, "FORWD 5"), result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(got.size(), 249u);

  Compiled(std::vector<std::string>(84, "FORWD 5"), result);
  EXPECT_EQ(result, MakeCompileResult(84, kProgramTooLong));

  // The record is counted before the line is looked at, so a label alone at record 251
  // is too long, not missing its instruction.
  std::vector<std::string> lines(83, "FORWD 5");
  lines.push_back("RET");
  lines.push_back("START");
  Compiled(lines, result);
  EXPECT_EQ(result, MakeCompileResult(85, kProgramTooLong));

  // Exactly 250 records fit.
  got = Compiled(std::vector<std::string>(250, "WAIT"), result);
  // WAIT takes one record, so 250 lines reach the limit exactly, which groups of three cannot.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(got.size(), 250u);
}

// A text without lines is a success, so result 0 alone does not promise that there are records.
TEST(Compiler, EmptyProgramHasNoRecords) {
  CompileResult result;
  EXPECT_TRUE(Compiled({}, result).empty());
  EXPECT_EQ(result, 0);
}

TEST(Compiler, EveryMnemonicIsFoundAndNothingElse) {
  // The position in InstructionTable is the opcode. The loop starts at 1 because 0 is what
  // FindMnemonic returns for no match.
  for (int op = 1; op <= kInstructionCount; ++op) {
    EXPECT_EQ(FindMnemonic(InstructionTable[op].mnemonic), op);
    // One letter more must spoil the match: the lookup compares whole words, not beginnings.
    std::string longer(InstructionTable[op].mnemonic);
    longer += 'X';
    EXPECT_EQ(FindMnemonic(longer), 0);
    // The compiler must agree: a mnemonic followed by a label-only token is an instruction.
    CompileResult result;
    // Alone on a line, a word like RETX has to be read as a label, which then lacks its
    // instruction. If the compiler matched only the beginning, RETX would pass as RET and give no
    // error.
    Compiled({std::string(InstructionTable[op].mnemonic) + "X"}, result);
    EXPECT_EQ(CompileResultError(result), kInstructionRequired) << longer;
  }
}

TEST(Compiler, ErrorTextsAreTheEditorsFontCodes) {
  // The escape in the literal ends at y, which is no hex digit, so \x8C is a single byte. The text
  // is not valid UTF-8 and must be handled as bytes.
  EXPECT_EQ(CompileErrorText(kBadOperand), "Z\x8Cy parametr");
  EXPECT_EQ(CompileErrorText(kUnknownLabel), "Nieznana etykieta");
  // This error has no text, so code that shows messages has to cope with an empty one.
  EXPECT_TRUE(CompileErrorText(kProgramTooLong).empty());
}

// --- the code file the compiler writes ---

TEST(CompileProgram, WritesTheCodeFile) {
  ScratchMachine m("compile-writes");
  // The file holds the records alone, three bytes each, with no header or count before them.
  EXPECT_EQ(CompileProgram(MakeText({"RET"}), "ONE"), 0);
  EXPECT_EQ(m.Get("ONE.cod"), (std::vector<uint8_t>{33, 0, 0}));

  // The file name keeps eight characters, so LONGNAME12 is stored as LONGNAME, and names alike up
  // to there share one file.
  EXPECT_EQ(CompileProgram(MakeText({"FORWD 5"}), "LONGNAME12"), 0);
  EXPECT_EQ(m.Get("LONGNAME.cod"), (std::vector<uint8_t>{16, 117, 5, 1, 0, 0, 27, 2, 117}));
}

// Result 0 does not mean that a file was written: a text without records gives 0 too and leaves
// the old file in place.
TEST(CompileProgram, NoRecordsOrAnErrorLeavesTheFileAlone) {
  ScratchMachine m("compile-keeps");
  // The record of WAIT, unlike the RET compiled below, so an unwanted write would show in the
  // bytes.
  m.Put("OLD.cod", std::vector<uint8_t>{44, 0, 0});
  EXPECT_EQ(CompileProgram(MakeText({"; only", "", ",,"}), "OLD"), 0);
  EXPECT_EQ(CompileProgram(MakeText({"RET", "MOV A"}), "OLD"),
            MakeCompileResult(2, kMissingOperand));
  EXPECT_EQ(m.Get("OLD.cod"), (std::vector<uint8_t>{44, 0, 0}));
  // With no file there beforehand, an empty text must not create an empty one either.
  EXPECT_EQ(CompileProgram(MakeText({}), "NEW"), 0);
  EXPECT_FALSE(m.Has("NEW.cod"));
}

}  // namespace
