/*
 * Converts between compiled records and their file form, three bytes each: the opcode, then
 * operands A and B. The buffer functions touch no files; the named ones add the .cod name and the
 * file access around them.
 */
#include "lang/code_file.h"

#include "base/fatal_exit.h"
#include "lang/user_file.h"

std::vector<uint8_t> EncodeCodeFile(std::span<const CodeRecord> records) {
  std::vector<uint8_t> bytes;
  bytes.reserve(records.size() * 3);
  for (const CodeRecord& r : records) {
    bytes.push_back(r.opcode);
    bytes.push_back(r.operandA);
    bytes.push_back(r.operandB);
  }
  return bytes;
}

int DecodeCodeFile(std::span<const uint8_t> bytes, std::span<CodeRecord, kMaxCodeRecords> area) {
  int count = 0;
  size_t at = 0;
  // The reader takes records until the end of the data or the 250th; only a record it
  // still has to take can be cut short.
  while (at < bytes.size() && count < kMaxCodeRecords) {
    // With 7 bytes, two records are taken and one byte is left, which gives -1; the two are
    // already in `area` by then.
    if (bytes.size() - at < 3) return -1;
    area[count++] = CodeRecord{bytes[at], bytes[at + 1], bytes[at + 2]};
    at += 3;
  }
  return count;
}

std::string CodeFileName(std::string_view programName) { return UserFileName(programName, ".cod"); }

int ReadCodeFile(std::string_view programName, std::span<CodeRecord, kMaxCodeRecords> area) {
  std::vector<uint8_t> bytes;
  // The limit is 250 * 3 = 750 bytes, a whole number of records.
  if (!ReadUserFile(CodeFileName(programName), bytes, kMaxCodeRecords * 3)) return 0;
  int count = DecodeCodeFile(bytes, area);
  if (count < 0) {
    FatalExit(6, CodeFileName(programName) + ": " + std::to_string(bytes.size()) +
                     " bytes, the last record cut short (a record is 3 bytes)");
  }
  return count;
}

void WriteCodeFile(std::string_view programName, std::span<const CodeRecord> records) {
  WriteUserFile(CodeFileName(programName), EncodeCodeFile(records));
}
