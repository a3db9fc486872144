// Code files and program source files: the byte codecs and the game's routines on them.
#include <gtest/gtest.h>

#include "lang/code_file.h"
#include "lang/source_file.h"
#include "test_support.h"

namespace {

// Feeds byte strings to the two codecs and compares what comes out, first in memory and then
// through files of a scratch machine. A code file is a plain run of three-byte records decoded
// into a fixed area; a source file is text decoded into the numbered lines of a ProgramText. The
// decode tests cover lengths, line ends and cuts, the encode tests the bytes written. The machine
// tests add what the codecs alone cannot show: names, extensions, absent files and the halt code 6
// for a failure.
std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Bytes run 1, 8, 15 and so on modulo 256. Because 7 is odd, a value returns only after 256 bytes,
// and no two of the first 250 records are equal, so a skipped or shifted record cannot pass
// unseen.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 1);
  return b;
}

// --- code files ---

struct CodeCase {
  // In bytes, three to a record: 749 is one byte short of 250 records, 751 one byte over.
  size_t length;
  int records;  // -1: the reader fails
};

class CodeFileLength : public testing::TestWithParam<CodeCase> {};

TEST_P(CodeFileLength, RecordsTaken) {
  const CodeCase& c = GetParam();
  std::vector<uint8_t> bytes = Pattern(c.length);
  CodeRecord area[kMaxCodeRecords] = {};
  int n = DecodeCodeFile(bytes, area);
  ASSERT_EQ(n, c.records);
  // With -1 expected the loop does not run, so the area's contents after a failure are left open.
  for (int k = 0; k < n; ++k) {
    ASSERT_EQ(area[k], (CodeRecord{bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]}));
  }
}

// A partial record fails only where the reader still had to take it: past the 250th record
// nothing is read at all.
INSTANTIATE_TEST_SUITE_P(CodeFile, CodeFileLength,
                         testing::Values(CodeCase{0, 0}, CodeCase{3, 1}, CodeCase{9, 3},
                                         CodeCase{1, -1}, CodeCase{4, -1}, CodeCase{749, -1},
                                         CodeCase{750, 250}, CodeCase{751, 250},
                                         CodeCase{900, 250}));

TEST(CodeFile, EncodeIsTheRecordsInOrder) {
  std::vector<CodeRecord> records{{16, 117, 5}, {1, 0, 0}, {27, 2, 117}};
  EXPECT_EQ(EncodeCodeFile(records), (std::vector<uint8_t>{16, 117, 5, 1, 0, 0, 27, 2, 117}));
}

TEST(CodeFile, ReadThroughTheMachine) {
  ScratchMachine m("code-read");
  // Not initialised: only the records counted by the return value may be looked at.
  CodeRecord area[kMaxCodeRecords];
  m.Put("PROG.cod", std::vector<uint8_t>{33, 0, 0, 44, 1, 2});
  EXPECT_EQ(ReadCodeFile("PROG", area), 2);
  EXPECT_EQ(area[1], (CodeRecord{44, 1, 2}));
  // Names are cut to 8; lookups ignore case as DOS does.
  EXPECT_EQ(ReadCodeFile("PROGRAMMER", area), 0);
  // The same long name found nothing a line earlier; now its first 8 letters match this file.
  m.Put("PROGRAMM.cod", std::vector<uint8_t>{9, 0, 0});
  EXPECT_EQ(ReadCodeFile("PROGRAMMER", area), 1);
  EXPECT_EQ(ReadCodeFile("prog", area), 2);
}

TEST(CodeFile, MissingOrUnnamedIsAnEmptyProgram) {
  ScratchMachine m("code-missing");
  CodeRecord area[kMaxCodeRecords];
  EXPECT_EQ(ReadCodeFile("", area), 0);
  EXPECT_EQ(ReadCodeFile("NOSUCH", area), 0);
  // A name that cannot be a user file never reaches the folder.
  m.Put("x.cod", std::vector<uint8_t>{33, 0, 0});
  EXPECT_EQ(ReadCodeFile("../x", area), 0);
}

TEST(CodeFile, PartialRecordEndsTheGame) {
  ScratchMachine m("code-partial");
  CodeRecord area[kMaxCodeRecords];
  m.Put("BAD.cod", std::vector<uint8_t>{33, 0, 0, 44});
  // Four bytes are one record and a stray byte, the case DecodeCodeFile answers with -1; read by
  // name it halts the game instead of returning.
  EXPECT_EQ(HaltCode([&] { ReadCodeFile("BAD", area); }), 6);
}

TEST(CodeFile, WriteReplacesAndRefusesImpossibleNames) {
  ScratchMachine m("code-write");
  // Ten records stand here before the write of one, so bytes left over from the old file would
  // show.
  m.Put("PROG.cod", Pattern(30));
  std::vector<CodeRecord> records{{33, 0, 0}};
  WriteCodeFile("PROG", records);
  EXPECT_EQ(m.Get("PROG.cod"), (std::vector<uint8_t>{33, 0, 0}));
  // Reading an unnamed program gives 0 records, but writing one halts.
  EXPECT_EQ(HaltCode([&] { WriteCodeFile("", records); }), 6);
  EXPECT_EQ(HaltCode([&] { WriteCodeFile("A/B", records); }), 6);
}

// --- source files ---

struct SourceCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;  // expected lines, trailing blanks dropped
};

class SourceDecode : public testing::TestWithParam<SourceCase> {};

TEST_P(SourceDecode, Lines) {
  const SourceCase& c = GetParam();
  ProgramText text;
  DecodeSourceFile(Bytes(c.bytes), text);
  // All the lines are compared, not just the listed ones, so anything decoded after the
  // end-of-file mark would fail here.
  for (int i = 0; i < kProgramLines; ++i) {
    std::string want = size_t(i) < c.lines.size() ? c.lines[size_t(i)] : "";
    ASSERT_EQ(ProgramLineText(text, i), want) << "line " << i + 1;
  }
}

// CR LF, LF and CR each end a line, and only CR followed by LF counts as one end. In "A\r\r\nB"
// the first CR ends A and the CR LF ends an empty line. The end-of-file mark is split from the A
// after it because a hex escape would otherwise swallow that letter.
INSTANTIATE_TEST_SUITE_P(
    SourceFile, SourceDecode,
    testing::Values(
        SourceCase{"empty", "", {}}, SourceCase{"crlf", "MOV A,5\r\nRET\r\n", {"MOV A,5", "RET"}},
        SourceCase{"lf", "MOV A,5\nRET\n", {"MOV A,5", "RET"}},
        SourceCase{"no final end", "A\r\nB", {"A", "B"}},
        SourceCase{"blank lines kept", "\r\n\nX\r\n", {"", "", "X"}},
        SourceCase{"cut to 26", std::string(30, 'Q') + "\r\nNEXT", {std::string(26, 'Q'), "NEXT"}},
        SourceCase{"cr at 27 is past the line",
                   std::string(26, 'Q') + "\r\nN",
                   {std::string(26, 'Q'), "N"}},
        SourceCase{"lone cr ends a line", "A\rB\r\n", {"A", "B"}},
        SourceCase{"cr cr lf is two lines", "A\r\r\nB", {"A", "", "B"}},
        SourceCase{"lf cr is two ends", "A\n\rB", {"A", "", "B"}},
        SourceCase{"end-of-file mark", "A\r\nB\x1a\r\nC\r\n", {"A", "B"}},
        SourceCase{"end-of-file mark first",
                   "\x1a"
                   "A",
                   {}},
        SourceCase{"bytes kept as they are", "\x8C\t;\r\n", {"\x8C\t;"}}));

TEST(SourceFile, AtMost250LinesAreRead) {
  std::string bytes;
  // Fifty lines too many: L251 to L300 must be dropped without touching the last line, index 249.
  for (int i = 1; i <= 300; ++i) bytes += "L" + std::to_string(i) + " RET\r\n";
  ProgramText text;
  DecodeSourceFile(Bytes(bytes), text);
  EXPECT_EQ(ProgramLineText(text, 0), "L1 RET");
  EXPECT_EQ(ProgramLineText(text, 249), "L250 RET");
}

TEST(SourceFile, SavedWithoutTrailingBlanksOrLines) {
  ProgramText text = MakeText({"MOV A,5   ", "", "  RET"});
  // The blank line in the middle and the indent before RET stay; only blanks at a line's end and
  // blank lines at the text's end go.
  EXPECT_EQ(EncodeSourceFile(text), Bytes("MOV A,5\r\n\r\n  RET\r\n"));
  EXPECT_TRUE(EncodeSourceFile(MakeText({})).empty());
  ProgramText back;
  DecodeSourceFile(EncodeSourceFile(text), back);
  EXPECT_EQ(back, MakeText({"MOV A,5", "", "  RET"}));
}

TEST(SourceFile, FedInPiecesReadsTheSame) {
  std::string bytes = "AB\r\nCD\r\n" + std::string(40, 'Z') + "\r\nEF";
  ProgramText whole, pieces;
  DecodeSourceFile(Bytes(bytes), whole);
  SourceTextDecoder d(pieces);
  // CR and LF arrive in separate calls, so the decoder has to remember the CR. The span covers
  // only this pass's c and must not be kept.
  for (char c : bytes) d.Take(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&c), 1));
  // Needed because "EF" has no line end to close it.
  d.Finish();
  EXPECT_EQ(whole, pieces);
}

// However long a line, the lines after it are read as lines: no size of file changes the
// program.
TEST(SourceFile, LongLinesNeverShiftTheLinesAfterThem) {
  // With "; " in front the first line is 28, 65535 or 1048578 characters long: just past the cut,
  // at the top of a 16-bit count, and far beyond it.
  for (const size_t length : {size_t(26), size_t(65533), size_t(1) << 20}) {
    SCOPED_TRACE(length);
    const std::string bytes =
        "; " + std::string(length, 'X') + "\r\nFORWD 12\r\n" + std::string(200, 'Y') + "\nRET";
    ProgramText text;
    DecodeSourceFile(Bytes(bytes), text);
    EXPECT_EQ(ProgramLineText(text, 1), "FORWD 12");
    EXPECT_EQ(ProgramLineText(text, 2), std::string(26, 'Y'));
    EXPECT_EQ(ProgramLineText(text, 3), "RET");
  }
}

TEST(SourceFile, LoadAndSaveThroughTheMachine) {
  ScratchMachine m("source-files");
  ProgramText text = MakeText({"START FORWD 5", "JMP START"});
  SaveSourceFile("TANK", text);
  EXPECT_EQ(m.Get("TANK.prg"), Bytes("START FORWD 5\r\nJMP START\r\n"));
  // Starts with old text, so a load that failed to replace it would show.
  ProgramText loaded = MakeText({"OLD"});
  EXPECT_TRUE(LoadSourceFile("TANK", loaded));
  EXPECT_EQ(loaded, text);
  EXPECT_FALSE(LoadSourceFile("NOSUCH", loaded));
  EXPECT_EQ(loaded, MakeText({})) << "an absent file loads as a blank text";
}

}  // namespace
