#include "lang/disasm.h"

#include <string_view>
#include <vector>

#include "lang/operand_names.h"

namespace {

constexpr int kLabelField = 10;    // the instruction starts at the editor's second tab stop
constexpr int kMnemonicField = 6;  // and its operands at the third

bool IsNumberByte(uint8_t b) { return b <= kMaxNumber || b >= 256 + kMinNumber; }

std::string RegisterText(uint8_t b) { return std::string(1, RegisterLetter(b)); }

std::string NumberText(uint8_t b) { return std::to_string(int(int8_t(b))); }

// A Value operand as source text, or empty when the source cannot name it.
std::string ValueText(uint8_t b) {
  if (IsSourceRegister(b)) return RegisterText(b);
  if (IsNumberByte(b)) return NumberText(b);
  return {};
}

// The records i, i+1, i+2 (0-based) as the compiler expands a counted instruction.
bool IsExpansion(std::span<const CodeRecord> r, size_t i) {
  if (i + 2 >= r.size()) return false;
  const CodeRecord& mov = r[i];
  const CodeRecord& act = r[i + 1];
  const CodeRecord& loop = r[i + 2];
  if (mov.opcode != kOpMov || mov.operandA != kCountRegister) return false;
  uint8_t count = mov.operandB;
  // -1, 0 and 1 compile to a single record, and the count register has no name.
  if (!IsSourceRegister(count) && !(IsNumberByte(count) && count > 1 && count != 255)) return false;
  if (act.opcode < 1 || act.opcode > kInstructionCount || !InstructionTable[act.opcode].counted) {
    return false;
  }
  if (act.operandA != 0 || act.operandB != 0) return false;
  return loop.opcode == kOpLoop && loop.operandA == i + 2 && loop.operandB == kCountRegister;
}

std::string LabelName(int index) { return "L" + std::to_string(index); }

// One source line as it will be written.
struct Rendering {
  enum State { kExact, kLossy, kRaw } state = kExact;
  std::string_view mnemonic;
  std::string first, second;  // operand texts
  int labelTarget = 0;        // a label operand's record, named when the lines are known
  std::string why;            // set for kLossy and kRaw
  bool written() const { return state != kRaw; }
  // The worst thing wrong with the line decides; the first reason of that kind is kept.
  void Fail(State s, const std::string& reason) {
    if (s > state) {
      state = s;
      why = reason;
    }
  }
};

Rendering RenderExpansion(std::span<const CodeRecord> r, size_t i) {
  Rendering l;
  l.mnemonic = InstructionTable[r[i + 1].opcode].mnemonic;
  const uint8_t count = r[i].operandB;
  l.second = IsSourceRegister(count) ? RegisterText(count) : NumberText(count);
  return l;
}

Rendering Render(const CodeRecord& r) {
  Rendering l;
  if (r.opcode < 1 || r.opcode > kInstructionCount) {
    l.Fail(Rendering::kRaw, "no instruction has opcode " + std::to_string(r.opcode));
    return l;
  }
  const InstructionInfo& info = InstructionTable[r.opcode];
  l.mnemonic = info.mnemonic;
  if (info.counted) {
    // Alone, a counted instruction takes only -1, 0 or 1; others come with their loop.
    if (r.operandB <= 1 || r.operandB == 255) {
      l.second = NumberText(r.operandB);
    } else {
      l.Fail(Rendering::kRaw, "count " + std::to_string(r.operandB) + " outside its loop");
    }
    if (r.operandA != 0) l.Fail(Rendering::kLossy, "unused operand byte not 0");
    return l;
  }
  auto encode = [&](OperandKind kind, uint8_t b, const char* which) -> std::string {
    switch (kind) {
      case OperandKind::None:
        if (b != 0) l.Fail(Rendering::kLossy, "unused operand byte not 0");
        return {};
      case OperandKind::Register:
        if (IsSourceRegister(b)) return RegisterText(b);
        break;
      case OperandKind::Value:
        if (std::string v = ValueText(b); !v.empty()) return v;
        break;
      case OperandKind::Direction:
        if (const char d = DirectionLetter(b)) return std::string(1, d);
        break;
      case OperandKind::Object:
        if (b < kObjectConstantCount) return std::string(ObjectSpellings[b].english);
        break;
      case OperandKind::Label:
        if (b == 0 && (r.opcode == kOpIfsht || r.opcode == kOpIfrad)) return "OFF";
        if (b == 0) break;
        l.labelTarget = b;
        return {};
    }
    l.Fail(Rendering::kRaw, std::string(which) + " operand " + std::to_string(b) +
                                " cannot be written in a program");
    return {};
  };
  l.first = encode(info.firstOperand, r.operandA, "first");
  l.second = encode(info.secondOperand, r.operandB, "second");
  return l;
}

}  // namespace

Disassembly DisassembleProgram(std::span<const CodeRecord> records) {
  const size_t n = records.size();

  // Where source lines start: every record but the inner two of an expansion.
  std::vector<bool> lineStart(n, true), expansion(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (lineStart[i] && IsExpansion(records, i)) {
      expansion[i] = true;
      lineStart[i + 1] = lineStart[i + 2] = false;
    }
  }

  // Which lines can be written as an instruction at all, labels aside. A line that cannot
  // is shown as a comment with its bytes.
  std::vector<Rendering> lines(n);
  for (size_t i = 0; i < n; ++i) {
    if (lineStart[i]) lines[i] = expansion[i] ? RenderExpansion(records, i) : Render(records[i]);
  }
  // A jump can only name a line that is written as an instruction; dropping a jump may
  // orphan another, so repeat until nothing changes.
  auto labelOk = [&](size_t t) {
    return t >= 1 && t <= n && lineStart[t - 1] && lines[t - 1].written();
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < n; ++i) {
      if (!lines[i].written() || lines[i].labelTarget == 0 || labelOk(lines[i].labelTarget)) {
        continue;
      }
      lines[i].state = Rendering::kRaw;
      lines[i].why = "jump to record " + std::to_string(lines[i].labelTarget) +
                     ", which no instruction line starts";
      changed = true;
    }
  }
  std::vector<bool> target(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (lines[i].written() && lines[i].labelTarget != 0) target[lines[i].labelTarget - 1] = true;
  }

  Disassembly out;
  for (size_t i = 0; i < n; ++i) {
    if (!lineStart[i]) continue;
    const Rendering& l = lines[i];
    if (!l.why.empty()) out.problems.push_back("record " + std::to_string(i + 1) + ": " + l.why);
    if (!l.written()) {
      const CodeRecord& r = records[i];
      out.lines.push_back("; " + std::to_string(i + 1) + ": " + std::to_string(r.opcode) + "," +
                          std::to_string(r.operandA) + "," + std::to_string(r.operandB));
      continue;
    }
    std::string line = target[i] ? LabelName(int(i + 1)) : std::string();
    line.resize(kLabelField, ' ');
    line += l.mnemonic;
    std::string operands = l.first;
    if (l.labelTarget != 0) operands = LabelName(l.labelTarget);
    if (!l.second.empty()) operands += (operands.empty() ? "" : ",") + l.second;
    if (!operands.empty()) {
      line.resize(kLabelField + kMnemonicField, ' ');
      line += operands;
    }
    out.lines.push_back(line);
  }
  return out;
}
