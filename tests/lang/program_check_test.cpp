// The checker beside the compiler: it must read programs exactly as the compiler does, find
// every error with its column, and lint what the compiler accepts.
#include "lang/program_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace {

ProgramText Text(const std::vector<std::string>& lines) {
  ProgramText text;
  ClearProgramText(text);
  for (size_t i = 0; i < lines.size(); ++i) SetProgramLine(text, static_cast<int>(i), lines[i]);
  return text;
}

// Random lines of real and wrong words: whatever the compiler says, the checker agrees on
// the records of a good program and on the error the compiler reports first.
TEST(ProgramCheck, AgreesWithTheCompiler) {
  // LONGLABEL12 and LONGLABEL13 share their first 9 characters, so after the cut they are one
  // label, and both sides must treat them so.
  static const char* const kWords[] = {
      "MOV", "FORWD", "fire", "JMP", "JZ", "LOOP", "CALL", "RET", "IRET", "PUSH", "POP", "SEEK",
      "IFSHT", "IFRAD", "OFF", "TOUCH", "LOOK", "WAIT", "RADAR", "A", "b", "X", "Q", "Z", "F",
      "R", "TANK", "ROCK", "WODA", "0", "1", "2", "-1", "-100", "101", "$1F", "$G", "+5", "L1",
      "L2", "LONGLABEL12", "LONGLABEL13", ";", "JUNK", "ALPHA"};
  // A fixed seed gives the same programs on each run, so a failure can be repeated and the totals
  // at the end do not waver.
  std::mt19937 random(7);
  auto program = std::make_unique<CompiledProgram>();
  int good = 0, bad = 0;
  for (int round = 0; round < 10000; ++round) {
    std::vector<std::string> lines;
    // One round in fifty may fill up to 250 lines; the others stay at 12 or fewer, short enough
    // for some to compile.
    const int count = 1 + random() % (round % 50 == 0 ? 250 : 12);
    for (int l = 0; l < count; ++l) {
      std::string line;
      // Zero to three words, so blank lines occur too.
      const int words = random() % 4;
      for (int w = 0; w < words; ++w) {
        line += kWords[random() % std::size(kWords)];
        line += random() % 3 ? " " : ",";
      }
      lines.push_back(line);
    }
    const ProgramText text = Text(lines);
    const CompileResult result = CompileRecords(text, *program);
    const ProgramCheck check = CheckProgram(text, false);
    if (result == 0) {
      ++good;
      // The streamed diagnostic is evaluated only when the assertion fails, which means that there
      // is at least one to show.
      ASSERT_EQ(check.errors, 0) << check.diagnostics[0].line << " " << check.diagnostics[0].code;
      ASSERT_EQ(check.records,
                std::vector<CodeRecord>(program->records, program->records + program->count));
      continue;
    }
    ++bad;
    ASSERT_GT(check.errors, 0);
    const int code = CompileResultError(result);
    const SourceDiagnostic* first = nullptr;
    for (const SourceDiagnostic& d : check.diagnostics) {
      if (d.error && (code == kUnknownLabel) == (d.code == kUnknownLabel)) {
        first = &d;
        break;
      }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->line, CompileResultLine(result));
    EXPECT_EQ(first->code, code);
  }
  // Without these floors a change to the word list could leave one of the two branches almost
  // untried while the test still passed.
  EXPECT_GT(good, 300);
  EXPECT_GT(bad, 200);
}

TEST(ProgramCheck, EveryErrorWithColumnAndSuggestion) {
  const ProgramCheck c = CheckProgram(Text({"START MOVV A,1",  // 1: misspelt mnemonic
                                            "  MOV Q,1",       // 2: no such register
                                            "  SEEK F,TANKK",  // 3: misspelt object
                                            "  JMP STRAT",     // 4: misspelt label
                                            "  ADD A",         // 5: missing operand
                                            "LONELY",          // 6: a label alone
                                            "  JMP START"}),
                                      false);
  struct Want {
    // Lines and columns count from 1: in "  SEEK F,TANKK" the object starts at column 10 and is 5
    // long.
    int line, column, length, code;
    const char* hint;
  };
  const Want want[] = {{1, 7, 4, kUnknownInstruction, "did you mean MOV?"},
                       {2, 7, 1, kBadOperand, "a register is X, Y, A, B, C, D or E"},
                       {3, 10, 5, kBadOperand, "did you mean TANK?"},
                       {4, 7, 5, kUnknownLabel, "did you mean START?"},
                       {5, 8, 1, kMissingOperand, ""},  // just after the last word
                       {6, 1, 6, kInstructionRequired, "a word alone is a label"}};
  // An assertion, not an expectation, because the loop below indexes the list by the size of the
  // table.
  ASSERT_EQ(c.diagnostics.size(), std::size(want));
  EXPECT_EQ(c.errors, 6);
  for (size_t i = 0; i < std::size(want); ++i) {
    const SourceDiagnostic& d = c.diagnostics[i];
    EXPECT_EQ(d.line, want[i].line) << i;
    EXPECT_EQ(d.column, want[i].column) << i;
    EXPECT_EQ(d.length, want[i].length) << i;
    EXPECT_EQ(d.code, want[i].code) << i;
    EXPECT_EQ(d.hint, want[i].hint) << i;
  }
  // One error is enough to leave the records empty, even with good lines in the program.
  EXPECT_TRUE(c.records.empty());
}

// Where the compiler's error would sit badly (under an operand, under the last word) or say
// too little, the checker points at what to mend and says why.
TEST(ProgramCheck, ErrorsPointAtWhatToMend) {
  struct Case {
    const char* line;
    int column, length, code;
    const char* hint;
  };
  // Ten blanks put the instruction at column 11. MOV A and FORWD both end at column 15, so the
  // missing operand is reported at 16, where it would have to be typed.
  const Case cases[] = {
      {"          FORWRD 1", 11, 6, kUnknownInstruction, "did you mean FORWD?"},
      {"          FIER 3", 11, 4, kUnknownInstruction, "did you mean FIRE?"},
      {"START MOVV A,1", 7, 4, kUnknownInstruction, "did you mean MOV?"},  // the second word
      {"          MOV A", 16, 1, kMissingOperand, ""},
      {"          FORWD", 16, 1, kMissingOperand, "a count: a register or a number"},
      {"FIRE MOV A,1", 6, 3, kBadOperand, "FIRE is an instruction, so it cannot be a label"},
  };
  for (const Case& c : cases) {
    const ProgramCheck check = CheckProgram(Text({c.line}), false);
    // Exactly one: a misspelt word must not bring further errors about the words after it.
    ASSERT_EQ(check.errors, 1) << c.line;
    const SourceDiagnostic& d = check.diagnostics[0];
    EXPECT_EQ(d.column, c.column) << c.line;
    EXPECT_EQ(d.length, c.length) << c.line;
    EXPECT_EQ(d.code, c.code) << c.line;
    EXPECT_EQ(d.hint, c.hint) << c.line;
  }
}

// A label named like an instruction: the line that was meant to define it runs the
// instruction, and the use says so instead of only "unknown label".
TEST(ProgramCheck, LabelNamedLikeAnInstruction) {
  const ProgramCheck c = CheckProgram(Text({"RADAR FIRE 1", "JMP RADAR", "JMP WAIT"}), false);
  ASSERT_EQ(c.errors, 2);
  EXPECT_EQ(c.diagnostics[0].code, kUnknownLabel);
  EXPECT_EQ(c.diagnostics[0].hint, "RADAR is an instruction, so line 1 runs it instead of defining a label");
  EXPECT_EQ(c.diagnostics[1].hint, "WAIT is an instruction, so no line can define it as a label");
}

// The programs the game ships are the ones players read first: they lint clean.
TEST(ProgramCheck, ShippedProgramsLintClean) {
  int checked = 0;
  for (const char* folder : {"data/demo", "data/scenarios"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(KORVANTA_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".prg") continue;
      // Binary, so that line ends and an end-of-file mark reach the decoder unchanged on any
      // platform.
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
      ProgramText text;
      DecodeSourceFile(bytes, text);
      // Lint is on, so a warning alone fails a program.
      const ProgramCheck check = CheckProgram(text, true);
      ++checked;
      for (const SourceDiagnostic& d : check.diagnostics) {
        // Does not stop the loop: one run lists the faults of all the programs.
        ADD_FAILURE() << entry.path().filename() << ":" << d.line << ": " << d.message;
      }
    }
  }
  // Keeps the test from passing on folders with no programs in them.
  EXPECT_GE(checked, 4);
}

TEST(ProgramCheck, RecordsMapToTheirLines) {
  const ProgramCheck c = CheckProgram(Text({"; comment", "L FORWD 3", "", "JMP L"}), false);
  ASSERT_EQ(c.errors, 0);
  EXPECT_EQ(c.recordLine, (std::vector<int>{2, 2, 2, 4}));
}

TEST(ProgramCheck, Lints) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int line;  // where the warning must be; 0: no warning at all
    // Part of the message, searched for within the whole text.
    const char* message;
  };
  const Case cases[] = {
      {"clean", {"S RADAR", "JMP S"}, 0, ""},
      {"clean handler", {"IFSHT H", "S WAIT", "JMP S", "H FIRE 1", "IRET"}, 0, ""},
      {"unreachable", {"S RADAR", "JMP S", "FIRE 1", "WAIT"}, 3, "unreachable code"},
      {"handler without IRET", {"IFRAD H", "S WAIT", "JMP S", "H FIRE 1", "JMP S"}, 1,
       "never returns with IRET"},
      {"unused label", {"S RADAR", "UNUSED WAIT", "JMP S"}, 2, "UNUSED is never used"},
      {"loop without action", {"S INC A", "CMP A,5", "JMP S"}, 1, "a loop without an action"},
      {"POP on an empty stack", {"S POP A", "WAIT", "JMP S"}, 1, "POP with nothing pushed"},
      {"PUSH in a loop", {"S PUSH A", "WAIT", "JMP S"}, 1, "reached with 0 and 1"},
      {"routine left with values", {"S CALL R", "JMP S", "R PUSH A", "WAIT", "RET"}, 5,
       "returns with 1 values still pushed"},
      {"CALL to an IRET", {"S CALL R", "JMP S", "R WAIT", "IRET"}, 1, "returns with IRET"},
      {"handler leaving on one path",
       {"MAIN IFSHT H1", "WAIT", "JMP MAIN", "H1 CMP X,0", "JZ H2", "IRET", "H2 FIRE 3",
        "JMP MAIN"},
       5, "leaves without IRET on a path from here"},
      {"handler leaving by RET", {"IFRAD H", "S WAIT", "JMP S", "H JC R", "IRET", "R RET"}, 4,
       "leaves without IRET"},
      {"handler returning on both paths",
       {"IFRAD H", "S WAIT", "JMP S", "H JZ H2", "IRET", "H2 FIRE 3", "IRET"}, 0, ""},
      {"bounded LOOP", {"MOV A,5", "L INC B", "LOOP L,A", "WAIT"}, 0, ""},
      {"LOOP whose count the loop resets", {"L MOV A,5", "LOOP L,A", "WAIT"}, 1,
       "a loop without an action"},
      {"label defined twice", {"L RADAR", "L WAIT", "JMP L"}, 2,
       "L is defined again; its uses go to line 1"},
      {"labels one after the cut", {"LONGLABEL1 RADAR", "LONGLABEL2 WAIT", "JMP LONGLABEL1"}, 2,
       "LONGLABEL2 is LONGLABEL1 of line 1 (labels are cut to 9 characters: LONGLABEL)"},
      {"a use spelt past the cut", {"LONGLABEL1 RADAR", "JMP LONGLABEL2"}, 2,
       "LONGLABEL2 goes to LONGLABEL1 of line 1"},
      {"an instruction where a label was meant", {"S RADAR", "WAIT FIRE 1", "JMP S"}, 2,
       "WAIT is an instruction, so it cannot be a label"},
      {"a label kept for the reader", {"S RADAR", "DOC1 WAIT ;DOC", "DOC2 WAIT ; DOC why", "JMP S"},
       0, ""},
      {"a comment that marks nothing", {"S RADAR", "UNUSED WAIT ; DOCS", "JMP S"}, 2,
       "UNUSED is never used"},
  };
  for (const Case& c : cases) {
    const ProgramCheck check = CheckProgram(Text(c.lines), true);
    // Each case has to compile, since warnings do not count as errors.
    ASSERT_EQ(check.errors, 0) << c.what;
    if (c.line == 0) {
      EXPECT_TRUE(check.diagnostics.empty()) << c.what << ": " << check.diagnostics[0].message;
      continue;
    }
    bool found = false;
    for (const SourceDiagnostic& d : check.diagnostics) {
      // Other warnings may stand beside the expected one; a single diagnostic must match in line,
      // kind and text together.
      found |= !d.error && d.line == c.line && d.message.find(c.message) != std::string::npos;
    }
    EXPECT_TRUE(found) << c.what;
  }
}

}  // namespace
