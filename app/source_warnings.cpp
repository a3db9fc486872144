// What the game's loader does to a source file without a word.
#include "app/source_warnings.h"

#include "app/user_files.h"

// Follows a source file byte by byte to tell which lines are cut, dropped or hold tabs. Take sorts
// the bytes and calls EndLine at each line end; EndLine judges the finished line and clears the
// state for the next one; Finish closes a last line without a line end and reports the dropped
// lines together. LoadSourceForTools feeds the same pieces to this scanner and to the decoder.
void SourceWarningScanner::EndLine() {
  if (line_ > kProgramLines) {
    // Blank lines past the limit are not counted, so trailing empty lines cause no warning.
    if (content_) {
      if (!dropped_) firstDropped_ = line_;
      ++dropped_;
    }
  } else {
    if (length_ > size_t(kProgramLineLength)) {
      warnings_.push_back("line " + std::to_string(line_) + ": cut after column 26 (" +
                          std::to_string(length_) + " characters)");
    }
    if (tab_) {
      warnings_.push_back("line " + std::to_string(line_) +
                          ": holds a tab, which does not separate words; use blanks");
    }
  }
  ++line_;
  length_ = 0;
  tab_ = content_ = false;
}

bool SourceWarningScanner::Take(std::span<const uint8_t> bytes) {
  for (const uint8_t b : bytes) {
    if (ended_) return false;
    // The flag is a member, so a CR LF split between two pieces still ends one line.
    const bool afterCr = lastWasCr_;
    lastWasCr_ = false;
    if (b == kEndOfFileMark) {
      ended_ = true;
    } else if (b == '\r') {
      EndLine();
      lastWasCr_ = true;
    } else if (b == '\n') {
      // The LF of a CR LF: the CR has ended the line already.
      if (!afterCr) EndLine();
    } else {
      ++length_;
      tab_ |= b == '\t';
      content_ |= b != ' ' && b != '\t';
    }
  }
  return !ended_;
}

std::vector<std::string> SourceWarningScanner::Finish() {
  // After a final line end length_ is 0, so no extra line is counted.
  if (length_ > 0) EndLine();
  if (dropped_) {
    warnings_.push_back("line " + std::to_string(firstDropped_) + ": " + std::to_string(dropped_) +
                        (dropped_ == 1 ? " line" : " lines") +
                        " past line 250 not read (a program holds 250 lines)");
    dropped_ = 0;
  }
  // The messages are moved out, so Finish is meant to be called once.
  return std::move(warnings_);
}

std::vector<std::string> SourceFileWarnings(std::span<const uint8_t> bytes) {
  SourceWarningScanner scanner;
  scanner.Take(bytes);
  return scanner.Finish();
}

std::optional<std::string> LoadSourceForTools(const std::filesystem::path& path, ProgramText& text,
                                              std::vector<std::string>& warnings) {
  SourceTextDecoder decoder(text);
  SourceWarningScanner scanner;
  // The scanner reads on past line 250 to count what is dropped, as far as the decoder may.
  size_t taken = 0;
  if (!ReadHostFile(path, [&](std::span<const uint8_t> b) {
        decoder.Take(b);
        taken += b.size();
        return scanner.Take(b) && taken <= kMaxSourceFileBytes;
      })) {
    return "cannot read " + path.string();
  }
  if (decoder.TooLong()) return "more than 16 MiB before its 250th line: not a program source";
  decoder.Finish();
  warnings = scanner.Finish();
  return std::nullopt;
}
