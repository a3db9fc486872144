// A checker's findings as a terminal shows them.
#include "app/source_listing.h"

// Writes each finding as a position with severity and message, then the source line, then a caret
// line. Lines and columns count from 1; a column of 0 or less drops both the column number and the
// caret line.
void PrintDiagnostics(std::FILE* out, const std::string& file, const ProgramText& text,
                      const ProgramCheck& check) {
  for (const SourceDiagnostic& d : check.diagnostics) {
    std::fprintf(out, "%s:%d:", file.c_str(), d.line);
    if (d.column > 0) std::fprintf(out, "%d:", d.column);
    std::fprintf(out, " %s: %s", d.error ? "error" : "warning", d.message.c_str());
    if (!d.hint.empty()) std::fprintf(out, " (%s)", d.hint.c_str());
    std::fprintf(out, "\n");
    std::string source = ProgramLineText(text, d.line - 1);
    for (char& c : source) {
      // One byte becomes one mark, so the columns below still fit.
      if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) >= 127) c = '?';
    }
    std::fprintf(out, "  %s\n", source.c_str());
    if (d.column > 0) {
      std::string caret(static_cast<size_t>(d.column - 1), ' ');
      caret += '^';
      caret.append(static_cast<size_t>(std::max(0, d.length - 1)), '~');
      std::fprintf(out, "  %s\n", caret.c_str());
    }
  }
}
