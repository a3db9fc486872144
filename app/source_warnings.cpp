// What the game's loader does to a source file without a word.
#include "app/source_warnings.h"

#include "lang/source_file.h"

// Walks the bytes once, counting each line's length and noting tabs and content, and lets endLine
// judge and reset them at every line end. Reading stops at the end-of-file mark, so nothing behind
// it is reported. Lines past the limit yield one summary message after the others.
std::vector<std::string> SourceFileWarnings(std::span<const uint8_t> bytes) {
  std::vector<std::string> warnings;
  int line = 1, dropped = 0, firstDropped = 0;
  size_t length = 0;
  bool tab = false, content = false;
  auto endLine = [&] {
    if (line > kProgramLines) {
      // Blank lines past the limit lose nothing, so they are not counted.
      if (content) {
        if (!dropped) firstDropped = line;
        ++dropped;
      }
    } else {
      if (length > size_t(kProgramLineLength)) {
        warnings.push_back("line " + std::to_string(line) + ": cut after column 26 (" +
                           std::to_string(length) + " characters)");
      }
      if (tab) {
        warnings.push_back("line " + std::to_string(line) +
                           ": holds a tab, which does not separate words; use blanks");
      }
    }
    ++line;
    length = 0;
    tab = content = false;
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    if (b == kEndOfFileMark) break;
    if (b == '\r') {
      endLine();
      // CR LF is one line end; counting it twice would shift the later line numbers.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (b == '\n') {
      endLine();
    } else {
      ++length;
      tab |= b == '\t';
      content |= b != ' ' && b != '\t';
    }
  }
  // A last line without a line end is still judged.
  if (length > 0) endLine();
  if (dropped) {
    warnings.push_back("line " + std::to_string(firstDropped) + ": " + std::to_string(dropped) +
                       (dropped == 1 ? " line" : " lines") +
                       " past line 250 not read (a program holds 250 lines)");
  }
  return warnings;
}
