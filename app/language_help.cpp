// The language reference for the terminal, from the document embedded at build time.
#include "app/language_help.h"

#include <cctype>
#include <sstream>
#include <vector>

extern const char kLanguageDocument[];

namespace {

struct Section {
  int level;
  std::string title;
  size_t first, last;  // lines [first, last), the heading included
};

std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  std::istringstream in(kLanguageDocument);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

int HeadingLevel(const std::string& line) {
  size_t n = 0;
  while (n < line.size() && line[n] == '#') ++n;
  return n > 0 && n < line.size() && line[n] == ' ' ? int(n) : 0;
}

std::vector<Section> Sections(const std::vector<std::string>& lines) {
  std::vector<Section> sections;
  bool inFence = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("```", 0) == 0) inFence = !inFence;
    const int level = inFence ? 0 : HeadingLevel(lines[i]);
    if (!level) continue;
    for (Section& s : sections) {
      if (s.last == lines.size() && s.level >= level) s.last = i;
    }
    sections.push_back({level, lines[i].substr(size_t(level) + 1), i, lines.size()});
  }
  return sections;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The words of a heading as written.
std::vector<std::string> Words(const std::string& title) {
  std::vector<std::string> words;
  std::string word;
  for (char c : title + ' ') {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Markdown made plain: headings without their marks, examples indented, no notes for the
// test that runs the examples, no backticks.
std::string Plain(const std::vector<std::string>& lines, size_t first, size_t last) {
  std::string out;
  bool inFence = false;
  for (size_t i = first; i < last; ++i) {
    const std::string& line = lines[i];
    if (line.rfind("```", 0) == 0) {
      inFence = !inFence;
      continue;
    }
    if (inFence) {
      out += "    " + line + '\n';
      continue;
    }
    if (line.rfind("<!--", 0) == 0) continue;
    std::string text = line;
    if (const int level = HeadingLevel(line)) {
      text = line.substr(size_t(level) + 1);
      if (level <= 2) text = Upper(text);
    }
    std::string shown;
    for (char c : text) {
      if (c != '`') shown += c;
    }
    out += shown + '\n';
  }
  while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') {
    out.pop_back();
  }
  return out;
}

}  // namespace

std::string LanguageReference() {
  const std::vector<std::string> lines = Lines();
  return Plain(lines, 0, lines.size());
}

std::string LanguageEntry(std::string_view topic) {
  const std::string wanted = Upper(topic);
  if (wanted.empty()) return {};
  const std::vector<std::string> lines = Lines();
  const std::vector<Section> sections = Sections(lines);
  // An instruction's own entry first (its name in capitals in the heading, its operands in
  // small letters), then any section whose title holds the word.
  for (const Section& s : sections) {
    if (s.level != 3) continue;
    for (const std::string& word : Words(s.title)) {
      if (word == wanted) return Plain(lines, s.first, s.last);
    }
  }
  if (wanted.size() < 3) return {};
  // A name of a table's first two columns (an object constant, English or Polish): the
  // table's heading row and that row.
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& row = lines[i];
    if (row.rfind("| ", 0) != 0) continue;
    const size_t second = row.find('|', 2);
    const size_t third = second == std::string::npos ? second : row.find('|', second + 1);
    const auto names = [&](size_t from, size_t to) {
      const std::vector<std::string> words = Words(row.substr(from, to - from));
      return words.size() == 1 && words[0] == wanted;
    };
    if (!names(0, second) && (third == std::string::npos || !names(second, third))) continue;
    size_t head = i;
    while (head > 0 && lines[head - 1].rfind("|", 0) == 0) --head;
    return Plain(lines, head, head + 1) + Plain(lines, i, i + 1);
  }
  for (const Section& s : sections) {
    if (s.level == 1) continue;
    for (const std::string& word : Words(s.title)) {
      if (Upper(word) == wanted) return Plain(lines, s.first, s.last);
    }
  }
  return {};
}
