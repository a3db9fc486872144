// A checker beside the game's compiler.
#include "lang/program_check.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "lang/operand_names.h"

namespace {

// Turns a tank program into records and diagnostics, then looks for suspicious flow in the
// records. Checker::Line splits a source line into tokens and appends its records or an error.
// ResolveLabels runs after the last line, since a jump may name a label defined further down. Lint
// then follows the records as a graph, which is why it needs resolved targets and a program
// without errors. CheckProgram keeps this order, sorts the diagnostics and gives out records only
// for a program without errors.
constexpr int kLabelLength = 9;

struct Token {
  std::string text;  // upper-cased
  int column = 0;    // 1-based
};

// Commas and blanks separate alike, and a blank line gives no tokens. "MOV A,5" gives MOV at
// column 1, A at 5 and 5 at 7.
std::vector<Token> Tokens(const ProgramLine& line) {
  std::vector<Token> tokens;
  int i = 0;
  while (i < kProgramLineLength) {
    auto separator = [&](int k) { return line[k] == ' ' || line[k] == ','; };
    while (i < kProgramLineLength && separator(i)) ++i;
    const int from = i;
    while (i < kProgramLineLength && !separator(i)) ++i;
    if (i > from) {
      Token t{std::string(line.data() + from, i - from), from + 1};
      for (char& c : t.text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      tokens.push_back(t);
    }
  }
  return tokens;
}

// The edit distance of a and b, or `limit` as soon as it cannot be below it (a source full
// of unknown labels would otherwise cost every label against every other in full).
int Distance(const std::string& a, const std::string& b, int limit) {
  const size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  // The lengths alone force that many insertions or deletions, so the table need not be built.
  if (gap >= size_t(limit)) return limit;
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    int least = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      // The row is overwritten in place: up keeps the value of the previous row, which is the
      // diagonal neighbour of the next column.
      const int up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = up;
      least = std::min(least, row[j]);
    }
    // The least value of a row never falls in later rows, so the result cannot come below the
    // limit any more.
    if (least >= limit) return limit;
  }
  return std::min(row[b.size()], limit);
}

// The nearest of `words` within an edit (two for words past three letters), or "".
std::string Nearest(const std::string& word, const std::vector<std::string>& words) {
  std::string best;
  if (word.size() < 3) return best;  // every short word is near every other
  // The limit is exclusive: 2 admits one edit and 3 admits two. It shrinks with each better word,
  // so Distance gives up sooner, and among equally near words the first one stays.
  int bestDistance = word.size() <= 3 ? 2 : 3;
  for (const std::string& w : words) {
    const int d = Distance(word, w, bestDistance);
    if (d < bestDistance) {
      bestDistance = d;
      best = w;
    }
  }
  return best;
}

const std::vector<std::string>& Mnemonics() {
  static const std::vector<std::string> mnemonics = [] {
    std::vector<std::string> m;
    // Starts at 1 because opcode 0 stands for "no such mnemonic" in Line.
    for (int op = 1; op <= kInstructionCount; ++op) m.emplace_back(InstructionTable[op].mnemonic);
    return m;
  }();
  return mnemonics;
}

// Accepts an optional sign, an optional $ for hexadecimal and at least one digit, up to kMaxNumber
// in size. "-$1F" passes, while "1A" fails because its A is no decimal digit.
bool Number(const std::string& t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == t.size()) return false;
  int value = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    if (d >= base) return false;
    // The cap keeps a long row of digits from overflowing; once at 1000 the value stays there, as
    // the base is at least 10.
    value = std::min(1000, value * base + d);
  }
  return value <= kMaxNumber;
}

// Checks nothing itself, so call it only on text that Number has accepted. "-$1F" gives 1 * 16 +
// 15 = 31, then -31.
int NumberValue(const std::string& t) {
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  }
  int value = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    value = value * base + (c >= '0' && c <= '9' ? c - '0' : c - 'A' + 10);
  }
  return negative ? -value : value;
}

// The first character alone decides, so ALFA reads as register A. Tokens are never empty, which
// makes t[0] a real character.
bool IsRegister(const std::string& t) { return kRegisterByChar[static_cast<uint8_t>(t[0])] != 0; }

bool IsObject(const std::string& t) {
  for (const ObjectSpelling& o : ObjectSpellings) {
    if (t == o.english || t == o.polish) return true;
  }
  return false;
}

// Definitions and references are both cut here, so LONGLABEL1 and LONGLABEL2 are one label,
// LONGLABEL.
std::string Label(const std::string& t) { return t.substr(0, kLabelLength); }

struct Reference {
  std::string label;     // cut to 9 characters, as the compiler keeps it
  std::string spelling;  // as written
  int line, column, length, record;
};

struct LabelDefinition {
  std::string label, spelling;
  int line;
  bool documentation;  // the line's comment says the label is kept for the reader
};

// The rest of a line is a comment beginning with the word DOC (";DOC", "; DOC ..."): it
// marks the line's label as one kept for the reader, so lint does not call it unused.
bool DocumentationComment(const std::vector<Token>& tokens, size_t from) {
  if (from >= tokens.size() || tokens[from].text[0] != ';') return false;
  const std::string first = tokens[from].text.size() > 1 ? tokens[from].text.substr(1)
                            : from + 1 < tokens.size()    ? tokens[from + 1].text
                                                          : "";
  return first == "DOC";
}

bool IsMnemonic(const std::string& t) { return t.size() <= 5 && FindMnemonic(t) != 0; }

struct Checker {
  ProgramCheck out;
  std::map<std::string, int> labels;  // first definition: record
  std::vector<LabelDefinition> definitions;  // every definition in source order
  std::vector<Reference> references;
  // Lines that begin with an instruction whose ignored rest begins with another one: the
  // first word was meant as a label, perhaps.
  std::vector<std::pair<int, std::string>> mnemonicFirst;
  std::map<std::string, int> startsWith;  // the first line that begins with each mnemonic
  std::set<std::string> used;
  int count = 0;
  bool tooLong = false;

  void Error(int line, const Token* at, int code, std::string hint = {}) {
    SourceDiagnostic d;
    d.line = line;
    d.column = at ? at->column : 0;
    d.length = at ? static_cast<int>(at->text.size()) : 1;
    d.code = code;
    d.message = CompileErrorUtf8(code);
    d.hint = std::move(hint);
    out.diagnostics.push_back(d);
    // This count decides in CheckProgram whether the lints run and whether the records are kept.
    // Warn leaves it alone.
    ++out.errors;
  }

  void Add(CodeRecord r, int line) {
    out.records.push_back(r);
    out.recordLine.push_back(line);
  }

  // The operand that is missing belongs just after the last word of the line.
  void MissingOperand(int line, const Token& last, std::string hint) {
    Token after{" ", last.column + static_cast<int>(last.text.size())};
    Error(line, &after, kMissingOperand, std::move(hint));
  }

  // A bad operand that is an instruction's name: the line's first word was perhaps meant as
  // a label, which cannot be named like an instruction.
  void BadOperand(int line, const std::vector<Token>& tokens, const Token& t, std::string hint) {
    if (IsMnemonic(t.text) && IsMnemonic(tokens[0].text)) {
      hint = tokens[0].text + " is an instruction, so it cannot be a label";
    }
    Error(line, &t, kBadOperand, std::move(hint));
  }

  // Pushes one record, false (with the error) when the program is full.
  bool Room(int line, const Token* at) {
    if (count < kMaxCodeRecords) {
      ++count;
      return true;
    }
    Error(line, at, kProgramTooLong);
    // Makes CheckProgram stop reading lines, so the error is reported once and not for the whole
    // rest of the source.
    tooLong = true;
    return false;
  }

  void OperandHint(const Token& t, OperandKind kind, std::string& hint) {
    switch (kind) {
      case OperandKind::Register:
        hint = "a register is X, Y, A, B, C, D or E";
        break;
      case OperandKind::Value:
        hint = "a register (X, Y, A..E) or a number -100..100";
        break;
      case OperandKind::Direction:
        hint = "a direction is F, B, L or R";
        break;
      case OperandKind::Object: {
        std::vector<std::string> names;
        for (const ObjectSpelling& o : ObjectSpellings) {
          names.emplace_back(o.english);
          names.emplace_back(o.polish);
        }
        const std::string n = Nearest(t.text, names);
        if (!n.empty()) hint = "did you mean " + n + "?";
        break;
      }
      default:
        break;
    }
  }

  // One line by the compiler's rules; gives its records or reports the line's error.
  void Line(const ProgramLine& source, int line) {
    const std::vector<Token> tokens = Tokens(source);
    if (tokens.empty() || tokens[0].text == ";") return;
    if (!Room(line, &tokens[0])) return;
    const int current = count;
    size_t k = 0;
    int op = FindMnemonic(tokens[0].text.size() <= 5 ? tokens[0].text : "");
    size_t labelAt = 0;  // index of the definition of this line's label + 1, 0 for none
    if (op != 0) startsWith.emplace(tokens[0].text, line);
    if (op == 0) {
      const std::string name = Label(tokens[0].text);
      if (!labels.count(name)) labels[name] = current;
      definitions.push_back({name, tokens[0].text, line, false});
      labelAt = definitions.size();
      if (tokens.size() < 2) {
        const std::string n = Nearest(tokens[0].text, Mnemonics());
        Error(line, &tokens[0], kInstructionRequired,
              n.empty() ? "a word alone is a label" : "a word alone is a label; did you mean " + n + "?");
        return;
      }
      k = 1;
      op = FindMnemonic(tokens[1].text.size() <= 5 ? tokens[1].text : "");
      if (op == 0) {
        // Two words, neither an instruction: the second is the compiler's error, but when it
        // suggests nothing and the first is a near miss of a mnemonic (FORWRD 1, FIER 3: the
        // commonest slip, in column 11), the first word is the one to mend.
        std::string n = Nearest(tokens[1].text, Mnemonics());
        const Token* at = &tokens[1];
        if (n.empty()) {
          n = Nearest(tokens[0].text, Mnemonics());
          if (!n.empty()) at = &tokens[0];
        }
        Error(line, at, kUnknownInstruction, n.empty() ? "" : "did you mean " + n + "?");
        return;
      }
    }
    const InstructionInfo& info = InstructionTable[op];
    const Token* last = &tokens[k];
    auto next = [&]() -> const Token* {
      if (k + 1 >= tokens.size()) return nullptr;
      last = &tokens[++k];
      return last;
    };
    CodeRecord record{uint8_t(op), 0, 0};
    if (info.counted) {
      const Token* t = next();
      if (!t) return MissingOperand(line, *last, "a count: a register or a number");
      int repeat = -1;
      if (IsRegister(t->text)) {
        repeat = kRegisterByChar[uint8_t(t->text[0])];
      } else if (!Number(t->text)) {
        return BadOperand(line, tokens, *t, "a count is a register or a number -100..100");
      } else {
        const int v = uint8_t(NumberValue(t->text));
        if (v <= 1 || v == 255) {
          record.operandB = uint8_t(v);
          Add(record, line);
          return Rest(tokens, k + 1, labelAt, line);
        }
        repeat = v;
      }
      Add(CodeRecord{kOpMov, kCountRegister, uint8_t(repeat)}, line);
      if (!Room(line, t)) return;
      Add(CodeRecord{uint8_t(op), 0, 0}, line);
      if (!Room(line, t)) return;
      Add(CodeRecord{kOpLoop, uint8_t(count - 1), kCountRegister}, line);
      return Rest(tokens, k + 1, labelAt, line);
    }
    if (info.firstOperand != OperandKind::None) {
      const Token* t = next();
      if (!t) return MissingOperand(line, *last, "");
      std::string hint;
      switch (info.firstOperand) {
        case OperandKind::Register:
          if (!IsRegister(t->text)) {
            OperandHint(*t, info.firstOperand, hint);
            return BadOperand(line, tokens, *t, hint);
          }
          record.operandA = kRegisterByChar[uint8_t(t->text[0])];
          break;
        case OperandKind::Direction:
          if (!DirectionLetter(uint8_t(t->text[0]))) {
            OperandHint(*t, info.firstOperand, hint);
            return BadOperand(line, tokens, *t, hint);
          }
          record.operandA = uint8_t(t->text[0]);
          break;
        case OperandKind::Label:
          if ((op == kOpIfsht || op == kOpIfrad) && t->text == "OFF") break;
          references.push_back({Label(t->text), t->text, line, t->column, int(t->text.size()),
                                static_cast<int>(out.records.size())});
          break;
        default:
          break;
      }
    }
    if (info.secondOperand != OperandKind::None) {
      const Token* t = next();
      if (!t) return MissingOperand(line, *last, "");
      std::string hint;
      switch (info.secondOperand) {
        case OperandKind::Register:
          if (!IsRegister(t->text)) {
            OperandHint(*t, info.secondOperand, hint);
            return BadOperand(line, tokens, *t, hint);
          }
          record.operandB = kRegisterByChar[uint8_t(t->text[0])];
          break;
        case OperandKind::Object:
          if (!IsObject(t->text)) {
            OperandHint(*t, info.secondOperand, hint);
            return BadOperand(line, tokens, *t, hint);
          }
          for (int v = 0; v < kObjectConstantCount; ++v) {
            if (t->text == ObjectSpellings[v].english || t->text == ObjectSpellings[v].polish) {
              record.operandB = uint8_t(v);
              break;
            }
          }
          break;
        case OperandKind::Value:
          if (IsRegister(t->text)) {
            record.operandB = kRegisterByChar[uint8_t(t->text[0])];
          } else if (Number(t->text)) {
            record.operandB = uint8_t(NumberValue(t->text));
          } else {
            OperandHint(*t, info.secondOperand, hint);
            return BadOperand(line, tokens, *t, hint);
          }
          break;
        default:
          break;
      }
    }
    Add(record, line);
    Rest(tokens, k + 1, labelAt, line);
  }

  // What the compiler ignores after the operands: a comment that marks the label, or an
  // instruction's name, which says the line's first word was meant as a label.
  void Rest(const std::vector<Token>& tokens, size_t from, size_t labelAt, int line) {
    if (labelAt && DocumentationComment(tokens, from)) definitions[labelAt - 1].documentation = true;
    if (!labelAt && from < tokens.size() && IsMnemonic(tokens[from].text)) {
      mnemonicFirst.emplace_back(line, tokens[0].text);
    }
  }

  void ResolveLabels() {
    std::vector<std::string> names;
    for (const auto& [name, record] : labels) names.push_back(name);
    for (const Reference& r : references) {
      const auto found = labels.find(r.label);
      used.insert(r.label);
      if (found == labels.end()) {
        SourceDiagnostic d;
        const std::string n = Nearest(r.label, names);
        Token at{r.label, r.column};
        at.text.resize(r.length, ' ');
        std::string hint = n.empty() ? "" : "did you mean " + n + "?";
        if (IsMnemonic(r.spelling)) {
          const auto begins = startsWith.find(r.spelling);
          hint = r.spelling + " is an instruction, so " +
                 (begins == startsWith.end()
                      ? std::string("no line can define it as a label")
                      : "line " + std::to_string(begins->second) +
                            " runs it instead of defining a label");
        }
        Error(r.line, &at, kUnknownLabel, hint);
      } else if (r.record < static_cast<int>(out.records.size())) {
        out.records[r.record].operandA = uint8_t(found->second);
      }
    }
  }
};

// --- lints on the records of a program that compiled ---

bool IsAction(uint8_t op) { return op <= kOpRadar || op >= kOpWait; }
// These classes are ranges of opcodes, so a new or moved opcode must keep its group together.
bool IsConditionalJump(uint8_t op) { return op >= kOpJz && op <= kOpJnc; }
bool IsCall(uint8_t op) { return op >= kOpCall && op <= kOpCnc; }

// Records reached from record `from` (0-based): the next one and any jump target; a call
// goes on after it (its target is a routine of its own). -1 stands for the program's end.
// Whether record r writes register `reg`.
bool Writes(const CodeRecord& r, uint8_t reg) {
  const InstructionInfo& info = InstructionTable[r.opcode];
  if (r.opcode == kOpLoop) return r.operandB == reg;
  if (r.opcode == kOpSeek || r.opcode == kOpLook) return reg == kRegX;
  return info.firstOperand == OperandKind::Register && r.opcode != kOpCmp &&
         r.opcode != kOpPush && r.operandA == reg;
}

// A loop that a LOOP counts down on a register nothing else in the loop writes: it ends.
bool CountedDown(const std::vector<CodeRecord>& code, const std::vector<int>& part) {
  for (int i : part) {
    if (code[i].opcode != kOpLoop) continue;
    bool alone = true;
    for (int j : part) alone &= j == i || !Writes(code[j], code[i].operandB);
    if (alone) return true;
  }
  return false;
}

// Records reached from record `from` (0-based): the next one and any jump target; a call
// goes on after it (its target is a routine of its own). -1 stands for the program's end.
std::vector<int> Successors(const std::vector<CodeRecord>& code, int i, bool intoCalls) {
  const CodeRecord& r = code[i];
  const int next = i + 1 < static_cast<int>(code.size()) ? i + 1 : -1;
  // Operands number records from 1 and the vector from 0: operand 5 is index 4. An operand of 0 or
  // one past the last record becomes -1.
  const int target = r.operandA >= 1 && r.operandA <= code.size() ? r.operandA - 1 : -1;
  switch (r.opcode) {
    case kOpJmp:
      return {target};
    case kOpRet:
    case kOpIret:
      return {};
    case kOpLoop:
      return {target, next};
    default:
      if (IsConditionalJump(r.opcode)) return {target, next};
      // With intoCalls the routine counts as reached too; without it the walk stays inside one
      // routine and steps over the call.
      if (IsCall(r.opcode)) return intoCalls ? std::vector<int>{target, next} : std::vector<int>{next};
      return {next};
  }
}

std::set<int> Reach(const std::vector<CodeRecord>& code, int entry, bool intoCalls) {
  std::set<int> seen;
  std::vector<int> work{entry};
  while (!work.empty()) {
    const int i = work.back();
    work.pop_back();
    // A record already seen is not expanded again, which ends the walk in a program that loops; -1
    // is dropped here as well.
    if (i < 0 || !seen.insert(i).second) continue;
    for (int s : Successors(code, i, intoCalls)) work.push_back(s);
  }
  return seen;
}

void Warn(ProgramCheck& out, int line, std::string message) {
  SourceDiagnostic d;
  d.line = line;
  d.error = false;
  d.message = std::move(message);
  out.diagnostics.push_back(d);
}

void Lint(const Checker& c, ProgramCheck& out) {
  const std::vector<CodeRecord>& code = out.records;
  const int n = static_cast<int>(code.size());
  if (n == 0) return;
  auto lineOf = [&](int i) { return out.recordLine[i]; };
  std::vector<int> handlers;
  for (int i = 0; i < n; ++i) {
    if ((code[i].opcode == kOpIfsht || code[i].opcode == kOpIfrad || code[i].opcode == kOpIfsee) &&
        code[i].operandA >= 1) {
      handlers.push_back(i);
    }
  }
  // Unreachable code: from the start and from every handler, calls followed.
  std::set<int> live = Reach(code, 0, true);
  for (int h : handlers) {
    for (int i : Reach(code, code[h].operandA - 1, true)) live.insert(i);
  }
  for (int i = 0; i < n; ++i) {
    if (!live.count(i) && (i == 0 || live.count(i - 1) || lineOf(i - 1) != lineOf(i))) {
      if (i > 0 && !live.count(i - 1)) continue;  // one warning for a stretch
      Warn(out, lineOf(i), "unreachable code: no path from the start or a handler comes here");
    }
  }
  // A handler that never returns, or that leaves without IRET on one of its paths: a record
  // of the handler from which no IRET can be reached (a RET, the program's end, a jump back
  // into the main loop).
  std::set<int> leftAt;
  for (int h : handlers) {
    const std::set<int> reach = Reach(code, code[h].operandA - 1, false);
    std::set<int> returns;  // records from which an IRET is reached
    for (bool grew = true; grew;) {
      grew = false;
      for (int i : reach) {
        if (returns.count(i)) continue;
        bool yes = code[i].opcode == kOpIret;
        for (int s : Successors(code, i, false)) yes |= s >= 0 && returns.count(s);
        if (yes) grew = returns.insert(i).second;
      }
    }
    if (returns.empty()) {
      Warn(out, lineOf(h), "the handler set here never returns with IRET");
      continue;
    }
    // The first record where a path turns away from every IRET: one of them reached from a
    // record that still had an IRET ahead, or the program's end reached from one.
    for (int i : reach) {
      bool turns = false;
      for (int s : Successors(code, i, false)) {
        turns |= s < 0 ? returns.count(i) > 0 : returns.count(i) && !returns.count(s);
      }
      if (!turns) continue;
      if (leftAt.insert(i).second) {
        Warn(out, lineOf(i),
             "the handler set on line " + std::to_string(lineOf(h)) +
                 " leaves without IRET on a path from here");
      }
      break;
    }
  }
  // A CALL whose routine ends with IRET.
  for (int i = 0; i < n; ++i) {
    if (!IsCall(code[i].opcode) || code[i].operandA < 1) continue;
    for (int j : Reach(code, code[i].operandA - 1, false)) {
      if (code[j].opcode == kOpIret) {
        Warn(out, lineOf(i),
             "the routine called here returns with IRET (line " + std::to_string(lineOf(j)) + ")");
        break;
      }
    }
  }
  // Labels: defined twice (by their first 9 characters, as the compiler knows them), never
  // used, or used by a spelling that only the cut makes the same.
  std::map<std::string, const LabelDefinition*> first;
  for (const LabelDefinition& d : c.definitions) {
    const auto [at, fresh] = first.emplace(d.label, &d);
    if (fresh) continue;
    const LabelDefinition& f = *at->second;
    Warn(out, d.line,
         f.spelling == d.spelling
             ? "the label " + d.spelling + " is defined again; its uses go to line " +
                   std::to_string(f.line)
             : "the label " + d.spelling + " is " + f.spelling + " of line " +
                   std::to_string(f.line) + " (labels are cut to 9 characters: " + d.label +
                   "); its uses go there");
  }
  for (const auto& [name, d] : first) {
    if (!c.used.count(name) && !d->documentation) {
      Warn(out, d->line,
           "the label " + name + " is never used (a comment ;DOC after it keeps it for the reader)");
    }
  }
  for (const Reference& r : c.references) {
    const auto f = first.find(r.label);
    if (f != first.end() && r.spelling != f->second->spelling && r.spelling.size() > size_t(kLabelLength)) {
      Warn(out, r.line,
           r.spelling + " goes to " + f->second->spelling + " of line " +
               std::to_string(f->second->line) + ": labels are cut to 9 characters (" + r.label +
               ")");
    }
  }
  // An instruction's name first and another after it: the first was meant as a label.
  for (const auto& [line, word] : c.mnemonicFirst) {
    Warn(out, line,
         word + " is an instruction, so it cannot be a label; the rest of the line is ignored");
  }
  // A loop without an action: strongly connected parts of the flow with no action in them.
  {
    std::vector<int> index(n, -1), low(n, 0), stack;
    std::vector<bool> onStack(n, false);
    int counter = 0;
    std::function<void(int)> strong = [&](int v) {
      index[v] = low[v] = counter++;
      stack.push_back(v);
      onStack[v] = true;
      for (int w : Successors(code, v, false)) {
        if (w < 0) continue;
        if (index[w] < 0) {
          strong(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
      }
      if (low[v] != index[v]) return;
      std::vector<int> part;
      int w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        part.push_back(w);
      } while (w != v);
      const auto successors = Successors(code, v, false);
      const bool cycle = part.size() > 1 || std::count(successors.begin(), successors.end(), v);
      if (!cycle || !live.count(v)) return;
      bool acts = false;
      for (int i : part) acts |= IsAction(code[i].opcode) || IsCall(code[i].opcode);
      if (!acts && !CountedDown(code, part)) {
        Warn(out, lineOf(*std::min_element(part.begin(), part.end())),
             "a loop without an action: it never ends a turn of its own");
      }
    };
    for (int v = 0; v < n; ++v) {
      if (index[v] < 0) strong(v);
    }
  }
  // PUSH/POP balance: each record should be reached with one depth of the data stack.
  {
    std::vector<int> entries{0};
    for (int h : handlers) entries.push_back(code[h].operandA - 1);
    for (int i = 0; i < n; ++i) {
      if (IsCall(code[i].opcode) && code[i].operandA >= 1) entries.push_back(code[i].operandA - 1);
    }
    std::set<int> reported;
    for (int entry : entries) {
      std::map<int, int> depth;
      std::vector<std::pair<int, int>> work{{entry, 0}};
      while (!work.empty()) {
        auto [i, d] = work.back();
        work.pop_back();
        if (i < 0) continue;
        const auto known = depth.find(i);
        if (known != depth.end()) {
          if (known->second != d && reported.insert(lineOf(i)).second) {
            Warn(out, lineOf(i),
                 "PUSH/POP imbalance: reached with " + std::to_string(known->second) + " and " +
                     std::to_string(d) + " values pushed");
          }
          continue;
        }
        depth[i] = d;
        const uint8_t op = code[i].opcode;
        if ((op == kOpRet || op == kOpIret) && d != 0 && entry != 0 &&
            reported.insert(lineOf(i)).second) {
          Warn(out, lineOf(i), "PUSH/POP imbalance: returns with " + std::to_string(d) +
                                   " values still pushed");
        }
        const int next = op == kOpPush ? d + 1 : op == kOpPop ? d - 1 : d;
        if (next < 0 && entry == 0 && reported.insert(lineOf(i)).second) {
          Warn(out, lineOf(i), "PUSH/POP imbalance: POP with nothing pushed on this path");
          continue;
        }
        if (std::abs(next) > kMaxCodeRecords) continue;
        for (int s : Successors(code, i, false)) work.push_back({s, next});
      }
    }
  }
}

}  // namespace

ProgramCheck CheckProgram(const ProgramText& text, bool lints) {
  Checker c;
  for (int line = 1; line <= kProgramLines && !c.tooLong; ++line) c.Line(text[line - 1], line);
  c.ResolveLabels();
  ProgramCheck& out = c.out;
  for (const LabelDefinition& d : c.definitions) {
    const auto seen = std::find_if(out.labels.begin(), out.labels.end(),
                                   [&](const ProgramCheck::Label& l) { return l.name == d.label; });
    if (seen == out.labels.end()) out.labels.push_back({d.label, d.line, c.labels.at(d.label)});
  }
  if (out.errors == 0 && lints) Lint(c, out);
  std::stable_sort(out.diagnostics.begin(), out.diagnostics.end(),
                   [](const SourceDiagnostic& a, const SourceDiagnostic& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  if (out.errors) {
    out.records.clear();
    out.recordLine.clear();
  }
  return std::move(c.out);
}
