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

// A use of a label, kept until the labels are known. The record field is the 0-based index of the
// record to patch, and length is that of the whole token, not of the cut label.
struct Reference {
  std::string label;
  int line, column, length, record;
};

// Reads the lines and holds what ResolveLabels and Lint need later. count numbers the records
// reserved so far, from 1, and it runs level with out.records until a line fails: that line has
// reserved its record but adds none. Label values are these 1-based numbers.
struct Checker {
  ProgramCheck out;
  std::map<std::string, int> labels;  // first definition: record
  std::map<std::string, int> labelLine;
  std::vector<Reference> references;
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
    // A semicolon opens a comment only as a token of its own; ;TEXT is handled like any other
    // first word.
    if (tokens.empty() || tokens[0].text == ";") return;
    if (!Room(line, &tokens[0])) return;
    // Room has just raised count, so this is the number of the line's first record, the one a
    // label here points to.
    const int current = count;
    size_t k = 0;
    int op = FindMnemonic(tokens[0].text.size() <= 5 ? tokens[0].text : "");
    if (op == 0) {
      const std::string name = Label(tokens[0].text);
      // The first definition wins and a later one is passed over. The label is entered before the
      // instruction is checked, so an error further along the line does not make its users report
      // an unknown label.
      if (!labels.count(name)) {
        labels[name] = current;
        labelLine[name] = line;
      }
      if (tokens.size() < 2) {
        const std::string n = Nearest(tokens[0].text, Mnemonics());
        Error(line, &tokens[0], kInstructionRequired,
              n.empty() ? "a word alone is a label" : "a word alone is a label; did you mean " + n + "?");
        return;
      }
      k = 1;
      op = FindMnemonic(tokens[1].text.size() <= 5 ? tokens[1].text : "");
      if (op == 0) {
        const std::string n = Nearest(tokens[1].text, Mnemonics());
        Error(line, &tokens[1], kUnknownInstruction, n.empty() ? "" : "did you mean " + n + "?");
        return;
      }
    }
    const InstructionInfo& info = InstructionTable[op];
    const Token* last = &tokens[k];
    // Steps to the next token, or gives null and leaves last where it was, so a missing operand is
    // marked at the final word present. Words after the last operand are not looked at.
    auto next = [&]() -> const Token* {
      if (k + 1 >= tokens.size()) return nullptr;
      last = &tokens[++k];
      return last;
    };
    CodeRecord record{uint8_t(op), 0, 0};
    if (info.counted) {
      const Token* t = next();
      if (!t) return Error(line, last, kMissingOperand, "a count: a register or a number");
      int repeat = -1;
      if (IsRegister(t->text)) {
        repeat = kRegisterByChar[uint8_t(t->text[0])];
      } else if (!Number(t->text)) {
        return Error(line, t, kBadOperand, "a count is a register or a number -100..100");
      } else {
        // Negative numbers wrap into the upper part of the byte: -1 becomes 255 and -100 becomes
        // 156. Registers have codes 110..117, so one operand byte can hold a register or a number
        // from -100 to 100 without confusion.
        const int v = uint8_t(NumberValue(t->text));
        // Counts 0, 1 and -1 need no loop and give a single record with the count in operandB.
        if (v <= 1 || v == 255) {
          record.operandB = uint8_t(v);
          return Add(record, line);
        }
        repeat = v;
      }
      // Other counts become three records: load the count register, the instruction, and a LOOP
      // back to it. The first record uses the room taken at the top of Line; the other two ask for
      // their own.
      Add(CodeRecord{kOpMov, kCountRegister, uint8_t(repeat)}, line);
      if (!Room(line, t)) return;
      Add(CodeRecord{uint8_t(op), 0, 0}, line);
      if (!Room(line, t)) return;
      // count is now the number of the LOOP itself, so count - 1 is the instruction before it. On
      // the first line of a program the records are 1, 2 and 3, and the LOOP goes to 2.
      Add(CodeRecord{kOpLoop, uint8_t(count - 1), kCountRegister}, line);
      return;
    }
    if (info.firstOperand != OperandKind::None) {
      const Token* t = next();
      if (!t) return Error(line, last, kMissingOperand);
      std::string hint;
      switch (info.firstOperand) {
        case OperandKind::Register:
          if (!IsRegister(t->text)) {
            OperandHint(*t, info.firstOperand, hint);
            return Error(line, t, kBadOperand, hint);
          }
          record.operandA = kRegisterByChar[uint8_t(t->text[0])];
          break;
        case OperandKind::Direction:
          // As with registers, only the first character counts, so FORWARD is the direction F.
          if (!DirectionLetter(uint8_t(t->text[0]))) {
            OperandHint(*t, info.firstOperand, hint);
            return Error(line, t, kBadOperand, hint);
          }
          record.operandA = uint8_t(t->text[0]);
          break;
        case OperandKind::Label:
          // operandA stays 0, which is no record number; Lint reads it as no handler being set.
          if ((op == kOpIfsht || op == kOpIfrad) && t->text == "OFF") break;
          // The record is not added yet, but the present size of out.records is the index it will
          // get at the end of Line.
          references.push_back({Label(t->text), line, t->column, int(t->text.size()),
                                static_cast<int>(out.records.size())});
          break;
        default:
          break;
      }
    }
    if (info.secondOperand != OperandKind::None) {
      const Token* t = next();
      if (!t) return Error(line, last, kMissingOperand);
      std::string hint;
      switch (info.secondOperand) {
        case OperandKind::Register:
          if (!IsRegister(t->text)) {
            OperandHint(*t, info.secondOperand, hint);
            return Error(line, t, kBadOperand, hint);
          }
          record.operandB = kRegisterByChar[uint8_t(t->text[0])];
          break;
        case OperandKind::Object:
          if (!IsObject(t->text)) {
            OperandHint(*t, info.secondOperand, hint);
            return Error(line, t, kBadOperand, hint);
          }
          for (int v = 0; v < kObjectConstantCount; ++v) {
            if (t->text == ObjectSpellings[v].english || t->text == ObjectSpellings[v].polish) {
              // Both spellings share an index: ROCK and SKALA give 1.
              record.operandB = uint8_t(v);
              break;
            }
          }
          break;
        case OperandKind::Value:
          // The register test comes first, so a word beginning with a register letter is never
          // tried as a number.
          if (IsRegister(t->text)) {
            record.operandB = kRegisterByChar[uint8_t(t->text[0])];
          } else if (Number(t->text)) {
            record.operandB = uint8_t(NumberValue(t->text));
          } else {
            OperandHint(*t, info.secondOperand, hint);
            return Error(line, t, kBadOperand, hint);
          }
          break;
        default:
          break;
      }
    }
    Add(record, line);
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
        // The label was cut to nine characters; the token gets its full length back so that the
        // mark covers the whole word.
        at.text.resize(r.length, ' ');
        Error(r.line, &at, kUnknownLabel, n.empty() ? "" : "did you mean " + n + "?");
      } else if (r.record < static_cast<int>(out.records.size())) {
        // A line that failed after its reference was noted has no record of its own, hence the
        // bounds test above.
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

// out is the same object as c.out; c serves for the label tables. The records must have their
// targets resolved.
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
    // Handlers are entered by an event and not by a jump, so each counts as a starting point.
    for (int i : Reach(code, code[h].operandA - 1, true)) live.insert(i);
  }
  for (int i = 0; i < n; ++i) {
    if (!live.count(i) && (i == 0 || live.count(i - 1) || lineOf(i - 1) != lineOf(i))) {
      if (i > 0 && !live.count(i - 1)) continue;  // one warning for a stretch
      Warn(out, lineOf(i), "unreachable code: no path from the start or a handler comes here");
    }
  }
  // A handler that never returns: no IRET on its way.
  for (int h : handlers) {
    bool returns = false;
    // Calls are stepped over: an IRET inside a called routine does not end the handler.
    for (int i : Reach(code, code[h].operandA - 1, false)) returns |= code[i].opcode == kOpIret;
    if (!returns) Warn(out, lineOf(h), "the handler set here never returns with IRET");
  }
  // A CALL whose routine ends with IRET.
  for (int i = 0; i < n; ++i) {
    if (!IsCall(code[i].opcode) || code[i].operandA < 1) continue;
    // The set is in record order, so the warning names the earliest IRET, and the break keeps it
    // to one warning for a call.
    for (int j : Reach(code, code[i].operandA - 1, false)) {
      if (code[j].opcode == kOpIret) {
        Warn(out, lineOf(i),
             "the routine called here returns with IRET (line " + std::to_string(lineOf(j)) + ")");
        break;
      }
    }
  }
  // Labels never used.
  for (const auto& [name, line] : c.labelLine) {
    // A use from the label's own line or from unreachable code counts as a use.
    if (!c.used.count(name)) Warn(out, line, "the label " + name + " is never used");
  }
  // A loop without an action: strongly connected parts of the flow with no action in them.
  {
    std::vector<int> index(n, -1), low(n, 0), stack;
    std::vector<bool> onStack(n, false);
    int counter = 0;
    // Tarjan's algorithm. index is the order of the first visit and low the smallest index found
    // to be reachable among records still on the stack. If record 1 jumps back to record 0, low[1]
    // becomes 0; record 0 then has low equal to index and takes both off as one part.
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
      // A part of one record is a loop only if that record leads to itself.
      const bool cycle = part.size() > 1 || std::count(successors.begin(), successors.end(), v);
      if (!cycle || !live.count(v)) return;
      bool acts = false;
      // A call counts as an action, because the routine behind it is not examined here.
      for (int i : part) acts |= IsAction(code[i].opcode) || IsCall(code[i].opcode);
      if (!acts) {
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
    // The start, the handlers and the called routines are walked separately, each from depth 0. A
    // call is stepped over as if its routine left the depth unchanged.
    std::vector<int> entries{0};
    for (int h : handlers) entries.push_back(code[h].operandA - 1);
    for (int i = 0; i < n; ++i) {
      if (IsCall(code[i].opcode) && code[i].operandA >= 1) entries.push_back(code[i].operandA - 1);
    }
    // Shared by all the walks and all three messages, so a source line gets at most one imbalance
    // warning.
    std::set<int> reported;
    for (int entry : entries) {
      std::map<int, int> depth;
      std::vector<std::pair<int, int>> work{{entry, 0}};
      while (!work.empty()) {
        auto [i, d] = work.back();
        work.pop_back();
        if (i < 0) continue;
        const auto known = depth.find(i);
        // The first depth to arrive is kept and the record is not expanded again, so a loop that
        // pushes on each round still ends the walk. Entered with 0 and again with 1, its first
        // record is reported.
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
        // Only the walk from the start treats a negative depth as an error; in routines and
        // handlers it is carried on and may be made good by a later PUSH.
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
  if (out.errors == 0 && lints) Lint(c, out);
  // The sort is stable, so diagnostics with the same line and column stay in the order they were
  // found.
  std::stable_sort(out.diagnostics.begin(), out.diagnostics.end(),
                   [](const SourceDiagnostic& a, const SourceDiagnostic& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  if (out.errors) {
    // Lines in error left gaps, so record numbers and label targets no longer fit; both vectors go
    // together because they run in parallel.
    out.records.clear();
    out.recordLine.clear();
  }
  // The result is a member of c, not a local variable, so without the move it would be copied.
  return std::move(c.out);
}
