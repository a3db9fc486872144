// Program source text: the editor's 250 lines of 26 characters, and the ".prg" file that
// holds it as plain text, one program line per text line.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kProgramLines = 250;
inline constexpr int kProgramLineLength = 26;

// Characters are the game's own codes, stored and compared byte for byte.
using ProgramLine = std::array<char, kProgramLineLength>;
using ProgramText = std::array<ProgramLine, kProgramLines>;

// Every line 26 blanks.
void ClearProgramText(ProgramText& text);
// Sets line `index` (0-based) from `content`: cut to 26 characters or padded with blanks.
void SetProgramLine(ProgramText& text, int index, std::string_view content);
// Line `index` (0-based) without its trailing blanks.
std::string ProgramLineText(const ProgramText& text, int index);

// --- byte buffers ---

// Fills `text` from a source file's bytes: at most 250 lines, each ended by CR LF, a lone CR
// or a lone LF (the last one may lack its end), cut to 26 characters or padded with blanks;
// the rest blank. A byte 1Ah ends the text. Other bytes are kept as they are.
void DecodeSourceFile(std::span<const uint8_t> bytes, ProgramText& text);

// A source longer than this before its 250th line ends is refused, never loaded in part:
// no program comes near it, and a file without line ends could otherwise be read for ever.
inline constexpr size_t kMaxSourceFileBytes = size_t(16) << 20;

// The same, fed in pieces: Take returns false once 250 lines or the end-of-file mark are
// read, and the text is complete after Finish. Lines of any length are read to their end
// (only their first 26 characters are kept), so no size of file changes the program; past
// kMaxSourceFileBytes the decoder stops and says TooLong, its text unusable.
struct SourceTextDecoder {
  explicit SourceTextDecoder(ProgramText& text);
  bool Take(std::span<const uint8_t> bytes);
  void Finish();
  bool Done() const { return ended || line >= kProgramLines || TooLong(); }
  bool TooLong() const { return taken > kMaxSourceFileBytes; }

 private:
  void EndLine();
  ProgramText& text;
  int line = 0;       // the line being read
  size_t column = 0;  // characters seen on it so far
  bool lastWasCr = false;
  bool ended = false;  // the end-of-file mark was read
  size_t taken = 0;    // bytes read so far
};

// DOS's end-of-file mark in a text file.
inline constexpr uint8_t kEndOfFileMark = 0x1A;

// The text as it is saved: each line without trailing blanks and ended by CR LF, nothing
// after the last line that holds a non-blank character.
std::vector<uint8_t> EncodeSourceFile(const ProgramText& text);

// --- the game's files ---

// "NAME.prg" for a program name, the name cut to 8 characters.
std::string SourceFileName(std::string_view programName);

// Clears `text` and loads programName + ".prg" into it. Returns false, leaving the text
// blank, when the file cannot be opened; a read or close failure, or a file too long for
// any program, ends with FatalExit(6).
bool LoadSourceFile(std::string_view programName, ProgramText& text);

// Creates programName + ".prg" anew with the text; a failure ends with FatalExit(6).
void SaveSourceFile(std::string_view programName, const ProgramText& text);
