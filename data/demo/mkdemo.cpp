// Builds the demo files the main menu's idle battles read: each program source (.prg) is
// compiled by the game's own compiler into its code file (.cod) and copied as the game saves
// sources, and each field drawing (.fld.txt) becomes a field file (.fld).
//
//   mkdemo OUTDIR SOURCE...
//
// A field drawing has one text row per field row, the top row first, each cell two
// characters (ground, then what stands on it) and cells separated by one blank:
//   ground: "." grass, "s" sand, ":" gravel, "~" water
//   on it:  the ground character again for bare ground, "R" rock, "B" barrel, "T" tree,
//           "b" branch
// Lines starting with "#" and empty lines are skipped; the field must be square, 1..50 cells.
//
// A scenario text (.scn.txt) is the scenario file in UTF-8: the opponent's program, the field
// and up to eleven description lines, the Polish letters turned into the page font's codes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "field/field_file.h"
#include "lang/code_file.h"
#include "lang/compiler.h"
#include "lang/source_file.h"
#include "pc/dos_files.h"

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool ReadBytes(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

bool WriteBytes(const fs::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// The game's file name of a demo: the base name in capitals and the game's extension.
std::string GameName(const fs::path& source, const std::string& sourceExtension) {
  std::string base = source.filename().string();
  base.resize(base.size() - sourceExtension.size());
  return pc::UpperName(base);
}

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

int Fail(const fs::path& source, int line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", source.string().c_str(), line, message.c_str());
  return 1;
}

int BuildProgram(const fs::path& source, const fs::path& outDir) {
  const std::string name = GameName(source, ".prg");
  if (!ValidName(name)) return Fail(source, 0, "not a program name");
  std::vector<uint8_t> bytes;
  if (!ReadBytes(source, bytes)) return Fail(source, 0, "cannot read");

  // The editor holds 250 lines of 26 characters; a longer source would be cut silently.
  int line = 0;
  size_t column = 0;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      ++line;
      column = 0;
    } else if (b != '\r' && ++column > size_t(kProgramLineLength)) {
      return Fail(source, line + 1, "line longer than 26 characters");
    }
  }
  if (line + (column > 0) > kProgramLines) return Fail(source, line, "more than 250 lines");

  ProgramText text;
  DecodeSourceFile(bytes, text);
  static CompiledProgram program;
  const CompileResult result = CompileRecords(text, program);
  if (result != 0) {
    static const char* const kErrors[] = {"",
                                          "unknown instruction",
                                          "missing operand",
                                          "bad operand",
                                          "instruction required",
                                          "unknown label",
                                          "program too long"};
    const int error = CompileResultError(result);
    return Fail(source, CompileResultLine(result), error >= 1 && error <= 6 ? kErrors[error] : "?");
  }
  if (program.count == 0) return Fail(source, 0, "no instructions");
  const std::vector<uint8_t> code =
      EncodeCodeFile(std::span<const CodeRecord>(program.records, size_t(program.count)));
  if (!WriteBytes(outDir / (name + ".cod"), code) ||
      !WriteBytes(outDir / (name + ".prg"), EncodeSourceFile(text))) {
    return Fail(source, 0, "cannot write the output");
  }
  return 0;
}

// The cell code of a two-character cell, or -1.
int CellCodeOf(char ground, char thing) {
  int bare, base;
  switch (ground) {
    case '.':
      bare = kCellGrass, base = kCellOnGrass;
      break;
    case 's':
      bare = kCellSand, base = kCellOnSand;
      break;
    case ':':
      bare = kCellGravel, base = kCellOnGravel;
      break;
    case '~':
      bare = kCellWater, base = kCellInWater;
      break;
    default:
      return -1;
  }
  switch (thing) {
    case 'R':
      return base + kObstacleRock;
    case 'B':
      return base + kObstacleBarrel;
    case 'T':
      return base + kObstacleTree;
    case 'b':
      return base + kObstacleBranch;
    default:
      return thing == ground ? bare : -1;
  }
}

int BuildField(const fs::path& source, const fs::path& outDir) {
  const std::string name = GameName(source, ".fld.txt");
  if (!ValidName(name)) return Fail(source, 0, "not a field name");
  std::ifstream in(source);
  if (!in) return Fail(source, 0, "cannot read");
  std::vector<std::vector<int>> rows;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    std::vector<int> row;
    for (size_t k = 0; k < text.size(); k += 3) {
      if (k + 1 >= text.size() || (k + 2 < text.size() && text[k + 2] != ' ')) {
        return Fail(source, line, "cells are two characters, one blank apart");
      }
      const int code = CellCodeOf(text[k], text[k + 1]);
      if (code < 0) return Fail(source, line, "unknown cell \"" + text.substr(k, 2) + "\"");
      row.push_back(code);
    }
    rows.push_back(std::move(row));
  }
  const int side = int(rows.size());
  if (side < 1 || side > kFieldMaxSide) return Fail(source, 0, "the field needs 1..50 rows");
  FieldGrid grid{};
  for (int y = 0; y < side; ++y) {
    if (int(rows[size_t(y)].size()) != side) return Fail(source, 0, "the field is not square");
    for (int x = 0; x < side; ++x) grid.cell[x][y] = CellCode(rows[size_t(y)][size_t(x)]);
  }
  if (!WriteBytes(outDir / (name + ".fld"), EncodeFieldFile(grid, side))) {
    return Fail(source, 0, "cannot write the output");
  }
  return 0;
}

// The page font's codes of the Polish letters: capitals 128..136, small letters 137..145.
int PageCodeOf(char32_t c) {
  static const char32_t kLetters[] = U"ĄĆĘŁŃÓŚŹŻąćęłńóśźż";
  for (int i = 0; i < 18; ++i) {
    if (kLetters[i] == c) return 128 + i;
  }
  return c >= 32 && c <= 126 ? int(c) : -1;
}

int BuildScenario(const fs::path& source, const fs::path& outDir) {
  const std::string name = GameName(source, ".scn.txt");
  if (!ValidName(name)) return Fail(source, 0, "not a scenario name");
  std::ifstream in(source, std::ios::binary);
  if (!in) return Fail(source, 0, "cannot read");
  std::vector<uint8_t> out;
  std::string text;
  int line = 0;
  for (; std::getline(in, text); ++line) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (line >= 13) return Fail(source, line + 1, "more than 13 lines");
    std::string codes;
    for (size_t k = 0; k < text.size();) {
      const uint8_t b = uint8_t(text[k]);
      char32_t c = b;
      size_t n = 1;
      if (b >= 0xC0 && b < 0xE0 && k + 1 < text.size()) {
        c = char32_t((b & 0x1F) << 6 | (uint8_t(text[k + 1]) & 0x3F));
        n = 2;
      }
      const int code = PageCodeOf(c);
      if (code < 0) return Fail(source, line + 1, "a character the page font lacks");
      codes.push_back(char(code));
      k += n;
    }
    while (!codes.empty() && codes.back() == ' ') codes.pop_back();
    if (codes.size() > (line < 2 ? 8u : 28u)) return Fail(source, line + 1, "line too long");
    if (line < 2 && !ValidName(codes)) return Fail(source, line + 1, "not a file name");
    out.insert(out.end(), codes.begin(), codes.end());
    out.push_back('\r');
    out.push_back('\n');
  }
  for (; line < 13; ++line) {
    out.push_back('\r');
    out.push_back('\n');
  }
  if (!WriteBytes(outDir / (name + ".scn"), out)) return Fail(source, 0, "cannot write the output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mkdemo OUTDIR SOURCE.prg|SOURCE.fld.txt...\n");
    return 2;
  }
  const fs::path outDir = argv[1];
  std::error_code ec;
  fs::create_directories(outDir, ec);
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    const fs::path source = argv[i];
    const std::string file = source.filename().string();
    int result;
    if (EndsWith(file, ".prg")) {
      result = BuildProgram(source, outDir);
    } else if (EndsWith(file, ".fld.txt")) {
      result = BuildField(source, outDir);
    } else if (EndsWith(file, ".scn.txt")) {
      result = BuildScenario(source, outDir);
    } else {
      result = Fail(source, 0, "neither a .prg, a .fld.txt nor a .scn.txt");
    }
    if (result != 0) status = 1;
  }
  return status;
}
