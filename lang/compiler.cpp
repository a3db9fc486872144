#include "lang/compiler.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "lang/code_file.h"
#include "lang/operand_names.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Tokens are packed into words with their first character in the lowest byte.
static_assert(std::endian::native == std::endian::little);

namespace {

// Labels are compared on at most this many characters.
constexpr int kLabelLength = 9;

// A name cut to 9 characters as two words: the first 8 bytes, and the 9th byte with the
// length above it, so that names holding any byte value compare exactly.
struct NameKey {
  uint64_t lo;
  uint32_t hi;
  bool operator==(const NameKey&) const = default;
};

// Mnemonics are found through a perfect hash of their packed text; the multiplier is
// searched once so the table stays correct whatever the instruction set.
struct MnemonicHash {
  static constexpr int kBits = 7;
  uint64_t multiplier = 0;
  std::array<uint64_t, 1 << kBits> key{};
  std::array<uint8_t, 1 << kBits> opcode{};

  static uint64_t Pack(std::string_view s) {
    uint64_t k = 0;
    std::memcpy(&k, s.data(), s.size());
    return k | (uint64_t(s.size()) << 56);
  }
  int Slot(uint64_t k) const { return int((k * multiplier) >> (64 - kBits)); }

  MnemonicHash() {
    for (uint64_t m = 0x9E3779B97F4A7C15ull;; m += 0x632BE59BD9B4E019ull) {
      multiplier = m | 1;
      key.fill(0);
      opcode.fill(0);
      bool clash = false;
      for (int op = 1; op <= kInstructionCount && !clash; ++op) {
        uint64_t k = Pack(InstructionTable[op].mnemonic);
        int s = Slot(k);
        if (opcode[s] != 0) clash = true;
        key[s] = k;
        opcode[s] = uint8_t(op);
      }
      if (!clash) return;
    }
  }
};

const MnemonicHash& Mnemonics() {
  static const MnemonicHash hash;
  return hash;
}

constexpr uint64_t Pack8(std::string_view s) {
  uint64_t k = 0;
  for (size_t i = 0; i < s.size() && i < 8; ++i) k |= uint64_t(uint8_t(s[i])) << (8 * i);
  return k;
}

// Both spellings of each object constant packed with their length, English then Polish.
constexpr uint64_t PackObject(std::string_view s) { return Pack8(s) | (uint64_t(s.size()) << 56); }
constexpr std::array<uint64_t, 2 * kObjectConstantCount> kObjectKeys = [] {
  std::array<uint64_t, 2 * kObjectConstantCount> keys{};
  for (int v = 0; v < kObjectConstantCount; ++v) {
    keys[2 * v] = PackObject(ObjectSpellings[v].english);
    keys[2 * v + 1] = PackObject(ObjectSpellings[v].polish);
  }
  return keys;
}();
static_assert([] {
  for (const ObjectSpelling& o : ObjectSpellings) {
    if (o.english.size() > 7 || o.polish.size() > 7) return false;
  }
  return true;
}());

[[maybe_unused]] constexpr std::array<uint8_t, 256> kUpper = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return t;
}();

constexpr std::array<int8_t, 256> kDigitValue = [] {
  std::array<int8_t, 256> t{};
  t.fill(-1);
  for (int c = '0'; c <= '9'; ++c) t[c] = int8_t(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) t[c] = int8_t(c - 'A' + 10);
  return t;
}();

struct LabelReference {
  NameKey name;
  uint8_t record;  // whose operandA receives the label's value
  uint8_t line;
};

// Working state of one compilation. The label table keeps, per name, only its first
// definition: that is the one every use refers to.
struct Compiler {
  static constexpr int kSlotBits = 9;
  static constexpr int kSlots = 1 << kSlotBits;

  const MnemonicHash& mnemonics = Mnemonics();
  CodeRecord* records = nullptr;
  int count = 0;

  std::array<NameKey, kSlots> labelName;
  std::array<uint8_t, kSlots> labelIndex;  // 0: empty slot
  std::array<LabelReference, kMaxCodeRecords> references;
  int referenceCount = 0;

  int lineNumber = 0;
  int position = 0;  // 0-based index of the next character to look at
  // The current line, upper-cased, then blanks as a stop after position 26 and room for
  // reading eight bytes from any token start; and which of its characters separate tokens.
  alignas(16) uint8_t text[48];
  uint32_t separators = 0;
  // The current token, pointing into `text`, and its first nine characters packed.
  const uint8_t* token = text;
  int tokenLength = 0;
  uint64_t tokenLo = 0;  // characters 1..8, little-endian, zeros after the token
  uint8_t token9 = 0;    // character 9 or 0

  void StartLine(const ProgramLine& source) {
#if defined(__SSE2__)
    // Both halves straight from the line, so that nothing reads back fresh narrow stores:
    // characters 1..16, and 11..26 moved down to give 17..26 with blanks after them.
    const __m128i* src = reinterpret_cast<const __m128i*>(source.data());
    __m128i halves[2] = {
        _mm_loadu_si128(src),
        _mm_or_si128(_mm_srli_si128(
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.data() + 10)), 6),
                     _mm_set_epi8(' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))};
    uint32_t mask = 0;
    for (int half = 0; half < 2; ++half) {
      __m128i v = halves[half];
      // a..z to capitals: shifted so that the small letters are the lowest signed bytes.
      __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(char(128 - 'a')));
      __m128i small = _mm_cmplt_epi8(shifted, _mm_set1_epi8(char(-128 + 26)));
      v = _mm_sub_epi8(v, _mm_and_si128(small, _mm_set1_epi8(0x20)));
      _mm_store_si128(reinterpret_cast<__m128i*>(text + 16 * half), v);
      __m128i sep = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                 _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
      mask |= uint32_t(_mm_movemask_epi8(sep)) << (16 * half);
    }
    separators = mask;
#else
    std::memcpy(text, source.data(), kProgramLineLength);
    std::memset(text + kProgramLineLength, ' ', 32 - kProgramLineLength);
    separators = 0;
    for (int i = 0; i < 32; ++i) {
      text[i] = kUpper[text[i]];
      if (text[i] == ' ' || text[i] == ',') separators |= 1u << i;
    }
#endif
    position = 0;
  }

  static int Slot(const NameKey& k) {
    uint64_t h = (k.lo ^ (uint64_t(k.hi) * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
    return int(h >> (64 - kSlotBits));
  }

  // The current token cut to the label length.
  NameKey LabelKey() const {
    int length = tokenLength < kLabelLength ? tokenLength : kLabelLength;
    return NameKey{tokenLo, uint32_t(token9) | (uint32_t(length) << 8)};
  }

  void DefineLabel(const NameKey& k, int index) {
    for (int s = Slot(k);; s = (s + 1) & (kSlots - 1)) {
      if (labelIndex[s] == 0) {
        labelName[s] = k;
        labelIndex[s] = uint8_t(index);
        return;
      }
      if (labelName[s] == k) return;  // a later definition of a known name counts for nothing
    }
  }

  int FindLabel(const NameKey& k) const {
    for (int s = Slot(k);; s = (s + 1) & (kSlots - 1)) {
      if (labelIndex[s] == 0) return 0;
      if (labelName[s] == k) return labelIndex[s];
    }
  }

  // Skips blanks and commas; the token runs to the next blank or comma or the line's end.
  bool NextToken() {
    tokenLength = 0;
    tokenLo = 0;
    token9 = 0;
    if (position >= kProgramLineLength) return false;
    const uint32_t inLine = (1u << kProgramLineLength) - 1;
    const uint32_t from = ~0u << position;
    const uint32_t starts = ~separators & inLine & from;
    if (starts == 0) return false;
    const int start = std::countr_zero(starts);
    // The blanks after position 26 stop every token there.
    const int end = std::countr_zero(separators & (~0u << start));
    token = text + start;
    tokenLength = end - start;
    std::memcpy(&tokenLo, token, 8);
    if (tokenLength < 8) tokenLo &= (uint64_t(1) << (8 * tokenLength)) - 1;
    if (tokenLength > 8) token9 = token[8];
    position = end + 1;
    return true;
  }

  // Whether the token is exactly `s` (at most 8 characters).
  bool TokenIs(std::string_view s) const {
    return size_t(tokenLength) == s.size() && tokenLo == Pack8(s);
  }

  int TokenMnemonic() const {
    if (tokenLength > 5) return 0;
    uint64_t k = tokenLo | (uint64_t(tokenLength) << 56);
    int s = mnemonics.Slot(k);
    return mnemonics.key[s] == k ? mnemonics.opcode[s] : 0;
  }

  int TokenObject() const {
    if (tokenLength > 7) return -1;
    const uint64_t k = tokenLo | (uint64_t(tokenLength) << 56);
    for (int v = 0; v < 2 * kObjectConstantCount; ++v) {
      if (kObjectKeys[v] == k) return v >> 1;
    }
    return -1;
  }

  uint8_t TokenRegister() const { return kRegisterByChar[token[0]]; }

  // A number: optional sign, then decimal digits or "$" and hex digits, the whole token,
  // within -100..100 on its full value. Gives the signed byte.
  bool TokenNumber(uint8_t& byte) const {
    int i = 0;
    bool negative = false;
    if (i < tokenLength && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    int base = 10;
    if (i < tokenLength && token[i] == '$') {
      base = 16;
      ++i;
    }
    if (i == tokenLength) return false;
    int value = 0;
    for (; i < tokenLength; ++i) {
      int d = kDigitValue[token[i]];
      if (d < 0 || d >= base) return false;
      value = value * base + d;
      if (value > 1000) value = 1000;  // out of range already; keep checking the digits
    }
    if (value > kMaxNumber) return false;
    byte = uint8_t(negative ? -value : value);
    return true;
  }

  bool AddRecord() { return ++count <= kMaxCodeRecords; }

  // One source line; returns 0 or the CompileError.
  int CompileLine() {
    if (!NextToken() || TokenIs(";")) return 0;
    if (!AddRecord()) return kProgramTooLong;
    const int current = count;
    int op = TokenMnemonic();
    if (op == 0) {
      DefineLabel(LabelKey(), current);
      if (!NextToken()) return kInstructionRequired;
      op = TokenMnemonic();
      if (op == 0) return kUnknownInstruction;
    }
    const InstructionInfo& info = InstructionTable[op];
    CodeRecord& record = records[current - 1];
    record = CodeRecord{uint8_t(op), 0, 0};

    if (info.counted) {
      if (!NextToken()) return kMissingOperand;
      uint8_t repeat = TokenRegister();
      if (repeat == 0) {
        if (!TokenNumber(repeat)) return kBadOperand;
        if (repeat <= 1 || repeat == 255) {
          record.operandB = repeat;
          return 0;
        }
      }
      // Repeated through a LOOP on the count register; the action sees the count through
      // the MOV just before it.
      record = CodeRecord{kOpMov, kCountRegister, repeat};
      if (!AddRecord()) return kProgramTooLong;
      records[count - 1] = CodeRecord{uint8_t(op), 0, 0};
      if (!AddRecord()) return kProgramTooLong;
      records[count - 1] = CodeRecord{kOpLoop, uint8_t(count - 1), kCountRegister};
      return 0;
    }

    if (info.firstOperand != OperandKind::None) {
      if (!NextToken()) return kMissingOperand;
      switch (info.firstOperand) {
        case OperandKind::Register:
          if ((record.operandA = TokenRegister()) == 0) return kBadOperand;
          break;
        case OperandKind::Direction:
          switch (token[0]) {
            case 'B':
            case 'F':
            case 'L':
            case 'R':
              record.operandA = token[0];
              break;
            default:
              return kBadOperand;
          }
          break;
        case OperandKind::Label:
          if ((op == kOpIfsht || op == kOpIfrad) && TokenIs("OFF")) break;
          references[referenceCount++] =
              LabelReference{LabelKey(), uint8_t(current), uint8_t(lineNumber)};
          break;
        default:
          break;
      }
    }

    if (info.secondOperand != OperandKind::None) {
      if (!NextToken()) return kMissingOperand;
      switch (info.secondOperand) {
        case OperandKind::Register:
          if ((record.operandB = TokenRegister()) == 0) return kBadOperand;
          break;
        case OperandKind::Object: {
          int object = TokenObject();
          if (object < 0) return kBadOperand;
          record.operandB = uint8_t(object);
          break;
        }
        case OperandKind::Value:
          if ((record.operandB = TokenRegister()) == 0 && !TokenNumber(record.operandB)) {
            return kBadOperand;
          }
          break;
        default:
          break;
      }
    }
    return 0;  // whatever follows the operands is ignored
  }
};

}  // namespace

CompileResult CompileRecords(const ProgramText& text, CompiledProgram& out) {
  Compiler c;
  c.records = out.records;
  c.labelIndex.fill(0);
  std::memset(c.text + 32, ' ', sizeof c.text - 32);  // read past short tokens, masked off
  out.count = 0;
  for (int line = 1; line <= kProgramLines; ++line) {
    c.StartLine(text[line - 1]);
    c.lineNumber = line;
    if (int error = c.CompileLine()) return MakeCompileResult(line, CompileError(error));
  }
  for (int r = 0; r < c.referenceCount; ++r) {
    const LabelReference& ref = c.references[r];
    int index = c.FindLabel(ref.name);
    if (index == 0) return MakeCompileResult(ref.line, kUnknownLabel);
    out.records[ref.record - 1].operandA = uint8_t(index);
  }
  out.count = c.count;
  return 0;
}

CompileResult CompileProgram(const ProgramText& text, std::string_view programName) {
  CompiledProgram program;
  CompileResult result = CompileRecords(text, program);
  if (result == 0 && program.count > 0) {
    WriteCodeFile(programName.substr(0, 8), std::span(program.records, size_t(program.count)));
  }
  return result;
}

namespace {

// Each error's message in the game's font codes (the editor shows 6 its own way) and as a
// terminal shows it.
struct CompileErrorMessage {
  std::string_view fontCodes;
  const char* utf8;
};
constexpr CompileErrorMessage kCompileErrorMessages[] = {
    {{}, "?"},
    {"Nieznany rozkaz", "Nieznany rozkaz"},
    {"Brak parametru", "Brak parametru"},
    {"Z\x8Cy parametr", "Z\u0142y parametr"},  // 140: the font's Polish l with stroke
    {"Wymagany rozkaz", "Wymagany rozkaz"},
    {"Nieznana etykieta", "Nieznana etykieta"},
    {{}, "Program za d\u0142ugi"},
};

const CompileErrorMessage& MessageOf(int error) {
  const bool known = error >= kUnknownInstruction && error <= kProgramTooLong;
  return kCompileErrorMessages[known ? error : 0];
}

}  // namespace

std::string_view CompileErrorText(int error) { return MessageOf(error).fontCodes; }

const char* CompileErrorUtf8(int error) { return MessageOf(error).utf8; }
