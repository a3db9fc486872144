// Turns a player's document written in Markdown into the forms the build installs: a man page,
// or a C++ source that embeds the text for `korvanta help`. One source, so they never differ.
//   mkdoc man IN.md OUT NAME SECTION VERSION SUMMARY
//   mkdoc cpp IN.md OUT SYMBOL
// Only the Markdown the documents use is understood: headings, paragraphs, fenced blocks,
// lists, tables, `code`, **bold** and *italics*; <!-- ... --> lines are left out.
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Opened in binary mode, so CRLF endings arrive intact and the trailing '\r' is stripped here.
// `ok` reports only whether the file opened; an empty file gives no lines and still counts as
// read.
std::vector<std::string> ReadLines(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = bool(in);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Matches only at column 0, so a line with text before the marker is ordinary content.
bool IsComment(const std::string& line) { return line.rfind("<!--", 0) == 0; }

// Roff escapes for running text; at the start of a line a dot or an apostrophe is a request.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      // Roff may set a bare '-' as a typographic hyphen; "\-" keeps option names such as --help
      // copyable.
      out += "\\-";
    } else {
      out += c;
    }
  }
  // "\&" has no width: ".x" becomes "\&.x", which prints as .x but no longer begins with a control
  // character.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// Inline marks: `code` and **bold** in bold, *italics* in italics.
std::string Inline(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // Code spans are tried first, and their content goes through Escape alone, so asterisks
    // between backticks stay literal. A backtick with no partner falls through to the end of the
    // loop and is printed as it is.
    if (text[i] == '`') {
      const size_t end = text.find('`', i + 1);
      if (end != std::string::npos) {
        out += "\\fB" + Escape(text.substr(i + 1, end - i - 1)) + "\\fR";
        i = end + 1;
        continue;
      }
    }
    // Must come before the single '*' test, which would otherwise take the first half of a "**" as
    // the start of italics.
    if (text.compare(i, 2, "**") == 0) {
      const size_t end = text.find("**", i + 2);
      if (end != std::string::npos) {
        out += "\\fB" + Escape(text.substr(i + 2, end - i - 2)) + "\\fR";
        i = end + 2;
        continue;
      }
    }
    // An asterisk followed by a space, as in "2 * 3", is not a mark.
    if (text[i] == '*' && i + 1 < text.size() && text[i + 1] != ' ') {
      const size_t end = text.find('*', i + 1);
      if (end != std::string::npos) {
        out += "\\fI" + Escape(text.substr(i + 1, end - i - 1)) + "\\fR";
        i = end + 1;
        continue;
      }
    }
    out += Escape(std::string(1, text[i]));
    ++i;
  }
  if (out.rfind("\\&", 0) != 0 && !out.empty() && (out[0] == '.' || out[0] == '\'')) {
    out.insert(0, "\\&");
  }
  return out;
}

// Splits at each '|' outside backticks and trims spaces. Index 0 is the leading pipe, and a cell
// is stored only when its closing pipe is met: "| a | `x|y` |" gives "a" and "`x|y`". The
// backticks stay for Inline to turn into bold.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  bool inCode = false;
  for (size_t i = 1; i < row.size(); ++i) {
    const char c = row[i];
    if (c == '`') inCode = !inCode;
    if (c == '|' && !inCode) {
      const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
      cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
      cell.clear();
    } else {
      cell += c;
    }
  }
  return cells;
}

bool IsSeparatorRow(const std::string& row) {
  return row.find_first_not_of("|-: ") == std::string::npos;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int WriteMan(const std::vector<std::string>& lines, std::ostream& out, const std::string& name,
             const std::string& section, const std::string& version, const std::string& summary) {
  // This first line tells man to run the page through the tbl preprocessor, which the .TS blocks
  // below need.
  out << "'\\\" t\n";
  out << ".TH " << Upper(name) << ' ' << section << " \"\" \"" << version << "\" \"Korvanta\"\n";
  out << ".SH NAME\n" << Escape(name) << " \\- " << Escape(summary) << '\n';
  size_t i = 0;
  bool first = true;
  while (i < lines.size()) {
    const std::string& line = lines[i];
    if (line.empty() || IsComment(line)) {
      ++i;
      continue;
    }
    if (line.rfind("# ", 0) == 0) {
      // The document's own title: the man page has its NAME; what follows is the description.
      if (first) out << ".SH DESCRIPTION\n";
      first = false;
      ++i;
      continue;
    }
    if (line.rfind("### ", 0) == 0) {
      out << ".SS \"" << Inline(line.substr(4)) << "\"\n";
      ++i;
      continue;
    }
    if (line.rfind("## ", 0) == 0) {
      out << ".SH \"" << Upper(Inline(line.substr(3))) << "\"\n";
      ++i;
      continue;
    }
    if (line.rfind("```", 0) == 0) {
      out << ".PP\n.RS 4\n.nf\n";
      // Steps over the opening fence with whatever follows the backticks, then copies up to the
      // closing fence or the end of the document. Escape is used rather than Inline, so marks
      // inside the block stay literal.
      for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) {
        out << Escape(lines[i]) << '\n';
      }
      out << ".fi\n.RE\n";
      ++i;
      continue;
    }
    if (line[0] == '|') {
      std::vector<std::vector<std::string>> rows;
      for (; i < lines.size() && !lines[i].empty() && lines[i][0] == '|'; ++i) {
        if (!IsSeparatorRow(lines[i])) rows.push_back(Cells(lines[i]));
      }
      // The loop above has already moved `i` past these rows, so continuing cannot repeat them.
      if (rows.empty()) continue;
      // The header row in bold; cells are text blocks, so that long ones wrap.
      out << ".PP\n.TS\nallbox;\n";
      for (size_t c = 0; c < rows[0].size(); ++c) out << (c ? " " : "") << "lbx";
      out << '\n';
      // The second format line ends with a dot, which closes the tbl format, and applies to every
      // row after the header. Two columns give "lbx lbx" and then "lx lx."; the header row alone
      // sets the column count.
      for (size_t c = 0; c < rows[0].size(); ++c) out << (c ? " " : "") << "lx";
      out << ".\n";
      for (const std::vector<std::string>& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
          if (c) out << '\t';
          // tbl wants "T{" to end its line and "T}" to start one, hence the newlines around the
          // cell text. The tab written before later cells is tbl's default separator.
          out << "T{\n" << Inline(row[c]) << "\nT}";
        }
        out << '\n';
      }
      out << ".TE\n";
      continue;
    }
    const bool bullet = line.rfind("- ", 0) == 0;
    // One digit only: "1. Run" gives the tag "1." and the text from offset 3, while "10. Run" does
    // not match and is set as a paragraph.
    const bool numbered = line.size() > 2 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                          line.compare(1, 2, ". ") == 0;
    if (bullet || numbered) {
      out << (bullet ? ".IP \\(bu 2\n" : ".IP " + line.substr(0, 2) + " 4\n");
      out << Inline(line.substr(bullet ? 2 : 3)) << '\n';
      // Lines indented by at least two spaces continue the item; a blank line ends it.
      for (++i; i < lines.size() && lines[i].rfind("  ", 0) == 0; ++i) {
        out << Inline(lines[i].substr(lines[i].find_first_not_of(' '))) << '\n';
      }
      continue;
    }
    out << ".PP\n";
    // A numbered item does not end a paragraph, so a list like that needs a blank line before it,
    // while a "- " list does not.
    for (; i < lines.size() && !lines[i].empty() && !IsComment(lines[i]) && lines[i][0] != '#' &&
           lines[i][0] != '|' && lines[i].rfind("```", 0) != 0 && lines[i].rfind("- ", 0) != 0;
         ++i) {
      out << Inline(lines[i]) << '\n';
    }
  }
  return 0;
}

int WriteCpp(const std::vector<std::string>& lines, std::ostream& out, const std::string& symbol) {
  static const char kDelimiter[] = "KORVANTA_DOC";
  out << "// Generated by tools/mkdoc from the player's document; edit the document, not this.\n";
  // A const at namespace scope has internal linkage by default; this earlier extern declaration
  // lets other sources link to the symbol.
  out << "extern const char " << symbol << "[];\n";
  // In a raw string, quotes and backslashes from the document need no escaping; only the closing
  // delimiter is special, and the loop below checks for it.
  out << "const char " << symbol << "[] = R\"" << kDelimiter << "(";
  for (const std::string& line : lines) {
    if (line.find(std::string(")") + kDelimiter) != std::string::npos) {
      std::cerr << "mkdoc: the document holds the raw string's end\n";
      return 1;
    }
    out << line << '\n';
  }
  out << ")" << kDelimiter << "\";\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool man = args.size() == 7 && args[0] == "man";
  const bool cpp = args.size() == 4 && args[0] == "cpp";
  if (!man && !cpp) {
    std::cerr << "usage: mkdoc man IN.md OUT NAME SECTION VERSION SUMMARY\n"
                 "       mkdoc cpp IN.md OUT SYMBOL\n";
    return 2;
  }
  bool ok = false;
  const std::vector<std::string> lines = ReadLines(args[1], ok);
  if (!ok) {
    std::cerr << "mkdoc: cannot read " << args[1] << '\n';
    return 1;
  }
  // The result is built in memory first, so a failed conversion returns before the output file is
  // opened and truncated.
  std::ostringstream text;
  const int status = man ? WriteMan(lines, text, args[3], args[4], args[5], args[6])
                         : WriteCpp(lines, text, args[3]);
  if (status) return status;
  std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
  out << text.str();
  // Closing flushes the buffer, so the check after it also catches write errors that appear only
  // then, such as a full disk.
  out.close();
  if (!out) {
    std::cerr << "mkdoc: cannot write " << args[2] << '\n';
    return 1;
  }
  return 0;
}
