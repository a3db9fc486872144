/*
 * Turns the bytes of a program file into a grid of blank-padded lines and back. The decoder blanks
 * the grid when it is made, then Take stores characters and carries its line, column and last-CR
 * state from one chunk to the next, so loading never needs the whole file in memory. Finish has to
 * follow the last Take, and TooLong has to be asked before the text is used. Saving goes the other
 * way, through one buffer of encoded bytes.
 */
#include "lang/source_file.h"

#include <algorithm>

#include "base/fatal_exit.h"
#include "lang/user_file.h"

SourceTextDecoder::SourceTextDecoder(ProgramText& t) : text(t) { ClearProgramText(text); }

void SourceTextDecoder::EndLine() {
  ++line;
  column = 0;
}

bool SourceTextDecoder::Take(std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) {
    if (Done()) return false;
    ++taken;
    if (TooLong()) return false;
    // Kept in a member between calls, so a CR LF split over two chunks still ends one line, not
    // two.
    const bool afterCr = lastWasCr;
    lastWasCr = false;
    if (b == '\n') {
      // The LF of a CR LF: the CR has ended the line already.
      if (!afterCr) EndLine();
      continue;
    }
    if (b == '\r') {
      EndLine();
      lastWasCr = true;
      continue;
    }
    if (b == kEndOfFileMark) {
      ended = true;
      return false;
    }
    // The column goes on counting past the width: a line of 30 characters stores 26 and leaves
    // column at 30 until its end resets it.
    if (column < size_t(kProgramLineLength)) text[line][column] = char(b);
    ++column;
  }
  return !Done();
}

// Only the line count changes here, as the characters are stored already. After a final line end
// column is 0 and nothing is added.
void SourceTextDecoder::Finish() {
  // A last line without its end counts.
  if (line < kProgramLines && column > 0) EndLine();
}
void ClearProgramText(ProgramText& text) {
  for (ProgramLine& line : text) line.fill(' ');
}

void SetProgramLine(ProgramText& text, int index, std::string_view content) {
  if (index < 0 || index >= kProgramLines) return;
  ProgramLine& line = text[index];
  line.fill(' ');
  content = content.substr(0, kProgramLineLength);
  std::copy(content.begin(), content.end(), line.begin());
}

std::string ProgramLineText(const ProgramText& text, int index) {
  if (index < 0 || index >= kProgramLines) return {};
  const ProgramLine& line = text[index];
  size_t length = kProgramLineLength;
  while (length > 0 && line[length - 1] == ' ') --length;
  return std::string(line.data(), length);
}

void DecodeSourceFile(std::span<const uint8_t> bytes, ProgramText& text) {
  SourceTextDecoder decoder(text);
  decoder.Take(bytes);
  decoder.Finish();
}

std::vector<uint8_t> EncodeSourceFile(const ProgramText& text) {
  // A blank text takes this down to -1, and the result is an empty buffer.
  int last = kProgramLines - 1;
  while (last >= 0 && ProgramLineText(text, last).empty()) --last;
  std::vector<uint8_t> bytes;
  for (int i = 0; i <= last; ++i) {
    std::string line = ProgramLineText(text, i);
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  return bytes;
}

std::string SourceFileName(std::string_view programName) {
  return UserFileName(programName, ".prg");
}

bool LoadSourceFile(std::string_view programName, ProgramText& text) {
  SourceTextDecoder decoder(text);
  if (!ReadUserFileChunks(SourceFileName(programName),
                          [&](std::span<const uint8_t> chunk) { return decoder.Take(chunk); })) {
    return false;
  }
  // Needed because ReadUserFileChunks returns true as well when Take has stopped the reading
  // early.
  if (decoder.TooLong()) {
    FatalExit(6, SourceFileName(programName) + ": more than 16 MiB before its 250th line");
  }
  decoder.Finish();
  return true;
}

void SaveSourceFile(std::string_view programName, const ProgramText& text) {
  WriteUserFile(SourceFileName(programName), EncodeSourceFile(text));
}
