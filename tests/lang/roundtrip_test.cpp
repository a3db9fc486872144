// Random programs: valid ones survive compile, disassemble, compile with identical bytes;
// broken ones report the first failing token in reading order.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

#include "lang/compiler.h"
#include "lang/disasm.h"
#include "lang/operand_names.h"
#include "pc/dos_files.h"
#include "test_support.h"

namespace {

// The label a generated line starts with (labels sit at position 1, before a blank), or "".
std::string LabelOf(const std::string& text) {
  size_t blank = text.find(' ');
  // A line that starts with a blank or holds a single word counts as unlabelled, so "RET" alone
  // gives "".
  if (text.empty() || text[0] == ' ' || blank == std::string::npos) return {};
  std::string first = text.substr(0, blank);
  // A first word that is a mnemonic is no label: "MOV A,5" gives "", "Q3 MOV A,5" gives "Q3". The
  // word is raised to capitals first because Cased may have lowered some letters.
  return FindMnemonic(pc::UpperName(first)) == 0 ? first : std::string();
}

// Every choice is drawn from one generator, so the seed printed by a failing test rebuilds its
// program. Adding, removing or reordering a draw changes whatever is generated after it.
class ProgramMaker {
 public:
  explicit ProgramMaker(uint32_t seed) : rng_(seed) {}

  // Gives 0 to n - 1. n must be at least 1, as the distribution is undefined for an empty range.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  std::string Cased(std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z' && Chance(20)) c = char(c - 'A' + 'a');
    }
    return s;
  }

  std::string Register() {
    static const char* names[] = {"A", "B", "C", "D", "E", "X", "Y", "AX", "EAST", "Y2"};
    return Cased(names[Pick(10)]);
  }

  // Draws -100 to 100. The sign goes in front of the magnitude in both notations, so -26 becomes
  // "-26" or "-$1A", and zero may come out as "+0".
  std::string Number() {
    int v = Pick(201) - 100;
    std::string sign = v < 0 ? "-" : (Chance(10) ? "+" : "");
    int a = v < 0 ? -v : v;
    if (Chance(25)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "$%X", a);
      return sign + Cased(hex);
    }
    return sign + std::to_string(a);
  }

  std::string Value() { return Chance(40) ? Register() : Number(); }

  std::string Direction() {
    static const char* names[] = {"F", "B", "L", "R", "FRONT", "BACK", "LEFT", "RIGHT"};
    return Cased(names[Pick(8)]);
  }

  std::string Object() {
    const ObjectSpelling& s = ObjectSpellings[Pick(kObjectConstantCount)];
    return Cased(std::string(Chance(50) ? s.english : s.polish));
  }

  std::string LabelName(int k) { return "Q" + std::to_string(k); }

  std::string Separator() {
    static const char* seps[] = {" ", ",", " ,", ", "};
    return seps[Pick(4)];
  }

  std::string Operand(OperandKind kind, int op) {
    switch (kind) {
      case OperandKind::Register:
        return Register();
      case OperandKind::Value:
        return Value();
      case OperandKind::Direction:
        return Direction();
      case OperandKind::Object:
        return Object();
      case OperandKind::Label:
        // These two instructions also take OFF in place of a label.
        if ((op == kOpIfsht || op == kOpIfrad) && Chance(20)) return Cased("OFF");
        // Valid sets labels_ before it asks for instructions, and later tries to define just these
        // names, Q0 up to labels_ - 1.
        return LabelName(Pick(labels_));
      default:
        return {};
    }
  }

  // Instruction text (no label) and the records it takes.
  std::pair<std::vector<std::string>, int> Instruction() {
    // Starts at 1 because 0 is FindMnemonic's answer for "not a mnemonic".
    int op = 1 + Pick(kInstructionCount);
    const InstructionInfo& info = InstructionTable[op];
    std::vector<std::string> tokens{Cased(std::string(info.mnemonic))};
    if (info.counted) {
      tokens.push_back(Value());
      // Charging the maximum keeps the running total an upper bound, so a program stays within its
      // record limit even if the instruction takes fewer.
      return {tokens, 3};  // at most
    }
    if (info.firstOperand != OperandKind::None) tokens.push_back(Operand(info.firstOperand, op));
    if (info.secondOperand != OperandKind::None) tokens.push_back(Operand(info.secondOperand, op));
    return {tokens, 1};
  }

  std::string Join(const std::vector<std::string>& tokens) {
    std::string line = Chance(20) ? std::string(size_t(Pick(3)), ' ') : "";
    for (size_t i = 0; i < tokens.size(); ++i) {
      // The mnemonic is followed by a plain blank, not a comma, because LabelOf finds the end of
      // the first word by its blank.
      if (i > 0) line += i == 1 ? " " : Separator();
      line += tokens[i];
    }
    if (Chance(10)) line += " ; note";
    return line.substr(0, std::min<size_t>(line.size(), kProgramLineLength));
  }

  // lines and instruction run in parallel, one entry each per program line; records may be higher
  // than what the compiler really emits.
  struct Program {
    std::vector<std::string> lines;
    std::vector<bool> instruction;  // lines that hold an instruction
    int records = 0;
  };

  // A valid program of at most `maxRecords` records; every label used is defined.
  Program Valid(int maxRecords) {
    Program p;
    labels_ = 1 + Pick(12);
    int lines = 1 + Pick(kProgramLines);
    std::vector<int> instructionLines;
    for (int i = 0; i < lines; ++i) {
      if (Chance(10)) {
        p.lines.push_back(Chance(50) ? "" : "; comment " + std::to_string(i));
        p.instruction.push_back(false);
        continue;
      }
      auto [tokens, records] = Instruction();
      // The instruction that would pass the limit is dropped and the program ends there. Until
      // then each turn adds exactly one line, which is why i can serve as the line's index below.
      if (p.records + records > maxRecords) break;
      p.records += records;
      p.lines.push_back(Join(tokens));
      p.instruction.push_back(true);
      instructionLines.push_back(i);
    }
    // With nothing but blank and comment lines, labels would have no place to go and Pick would be
    // called with 0.
    if (instructionLines.empty()) {
      p.lines.push_back("RET");
      p.instruction.push_back(true);
      instructionLines.push_back(int(p.lines.size()) - 1);
      ++p.records;
    }
    // Define every label, some twice (the first counts), on instruction lines.
    for (int k = 0; k < labels_; ++k) {
      for (int times = Chance(15) ? 2 : 1; times > 0; --times) {
        int line = instructionLines[size_t(Pick(int(instructionLines.size())))];
        std::string& text = p.lines[size_t(line)];
        // The attempt is used up, not repeated, so with more labels than instruction lines some
        // stay undefined. Both tests skip such a program if it fails to compile.
        if (!LabelOf(text).empty()) continue;  // already labelled
        // The definition may be in mixed case while operands use the capital form, so "q3" has to
        // satisfy a jump to "Q3".
        std::string labelled = Cased(LabelName(k)) + " " + text;
        if (labelled.size() <= size_t(kProgramLineLength)) text = labelled;
      }
    }
    return p;
  }

 private:
  std::mt19937 rng_;
  int labels_ = 1;
};

CompileResult Compile(const std::vector<std::string>& lines, std::vector<CodeRecord>& records) {
  CompiledProgram out;
  CompileResult r = CompileRecords(MakeText(lines), out);
  records.assign(out.records, out.records + out.count);
  return r;
}

TEST(RoundTrip, ValidProgramsSurviveDisassembly) {
  int compiled = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    ProgramMaker maker(seed);
    ProgramMaker::Program p = maker.Valid(kMaxCodeRecords);
    std::vector<CodeRecord> first, second;
    CompileResult r = Compile(p.lines, first);
    // A label may not have found a line to sit on; such programs are not valid after all.
    if (CompileResultError(r) == kUnknownLabel) continue;
    // Result lines count from 1, hence the - 1. The message is evaluated only on failure, so a
    // result of 0 does not index the list.
    ASSERT_EQ(r, 0) << "seed " << seed << " line " << CompileResultLine(r) << ": "
                    << p.lines[size_t(CompileResultLine(r) - 1)];
    ++compiled;
    Disassembly d = DisassembleProgram(first);
    ASSERT_TRUE(d.problems.empty()) << "seed " << seed << ": " << d.problems[0];
    ASSERT_LE(d.lines.size(), size_t(kProgramLines));
    for (const std::string& line : d.lines) ASSERT_LE(line.size(), size_t(kProgramLineLength));
    ASSERT_EQ(Compile(d.lines, second), 0) << "seed " << seed;
    ASSERT_EQ(first, second) << "seed " << seed;
  }
  // Keeps the skip above from hollowing out the test: more than 300 of the 400 seeds must get
  // through the whole round trip.
  EXPECT_GT(compiled, 300);
}

// The kinds of fault planted into a valid line, each with the error it must give.
struct Fault {
  CompileError error;
  // Returns the tokens that follow the line's label, if it has one.
  std::vector<std::string> (*make)(ProgramMaker&);
};

const Fault kFaults[] = {
    {kUnknownInstruction,
     [](ProgramMaker& m) {
       // Works with or without a label: alone, ZQ is read as the label and JUMP is the unknown
       // word; after a label, ZQ itself is.
       return std::vector<std::string>{"ZQ", "JUMP", m.Value()};
     }},
    {kInstructionRequired, [](ProgramMaker&) { return std::vector<std::string>{"ZQ"}; }},
    {kMissingOperand,
     [](ProgramMaker& m) {
       return std::vector<std::string>{"MOV", m.Register()};
     }},
    {kMissingOperand, [](ProgramMaker&) { return std::vector<std::string>{"FORWD"}; }},
    {kMissingOperand,
     [](ProgramMaker& m) {
       return std::vector<std::string>{"SEEK", m.Direction()};
     }},
    {kBadOperand,
     [](ProgramMaker& m) {
       return std::vector<std::string>{"MOV", "5", m.Value()};
     }},
    {kBadOperand,
     [](ProgramMaker&) {
       // Two faults in one line: the bad 5 comes before the missing second operand, so it is the
       // one reported.
       return std::vector<std::string>{"MOV", "5"};
     }},
    {kBadOperand,
     [](ProgramMaker& m) {
       // One above the largest value Number produces.
       return std::vector<std::string>{"ADD", m.Register(), "101"};
     }},
    {kBadOperand,
     [](ProgramMaker& m) {
       return std::vector<std::string>{"TOUCH", "Q", m.Object()};
     }},
    {kBadOperand,
     [](ProgramMaker& m) {
       return std::vector<std::string>{"SEEK", m.Direction(), "ROCKS"};
     }},
    {kBadOperand,
     [](ProgramMaker&) {
       return std::vector<std::string>{"TLFT", "$1G"};
     }},
    {kUnknownLabel,
     [](ProgramMaker&) {
       // Generated labels are Q and a number, so this name is not defined in any program.
       return std::vector<std::string>{"JMP", "NOWHERE"};
     }},
};

TEST(RoundTrip, BrokenProgramsReportTheFirstFault) {
  int checked = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    ProgramMaker maker(seed);
    // Few enough records that no line runs out of room.
    ProgramMaker::Program p = maker.Valid(200);
    std::vector<CodeRecord> records;
    if (Compile(p.lines, records) != 0) continue;
    std::map<int, CompileError> planted;  // by line number; a later plant replaces one
    // Plants one to three faults; a turn that hits a line without an instruction, or makes a line
    // too long, plants nothing.
    for (int f = 1 + maker.Pick(3); f > 0; --f) {
      size_t line = size_t(maker.Pick(int(p.lines.size())));
      if (!p.instruction[line]) continue;
      const Fault& fault = kFaults[maker.Pick(int(std::size(kFaults)))];
      // Keep the line's own label so that the other lines still find theirs.
      std::string& text = p.lines[line];
      std::string label = LabelOf(text);
      std::vector<std::string> tokens = fault.make(maker);
      // The label alone is already the fault. "Q3 ZQ" would give an unknown instruction instead.
      if (!label.empty() && fault.error == kInstructionRequired) tokens.clear();
      std::string joined = label;
      for (const std::string& t : tokens) joined += (joined.empty() ? "" : " ") + t;
      if (joined.size() > size_t(kProgramLineLength)) continue;
      text = joined;
      // The new text has replaced any earlier fault on this line, so its error must be replaced
      // too.
      planted[int(line) + 1] = fault.error;
    }
    if (planted.empty()) continue;
    // Line faults decide first, in line order; unknown labels only when no line failed.
    std::optional<int> lineFault, labelFault;
    for (auto [line, error] : planted) {
      auto& slot = error == kUnknownLabel ? labelFault : lineFault;
      // The map runs in rising line order, so the first to fill a slot is the lowest line.
      if (!slot) slot = line;
    }
    int line = lineFault ? *lineFault : *labelFault;
    CompileResult r = Compile(p.lines, records);
    EXPECT_EQ(r, MakeCompileResult(line, planted[line]))
        << "seed " << seed << " line " << line << ": " << p.lines[size_t(line - 1)] << " got line "
        << CompileResultLine(r) << " error " << CompileResultError(r);
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

}  // namespace
