/*
 * Turns program sources into .cod files and prints a .cod file back as source text, both from the
 * command line. Each command resolves its argument to a host file and a program name, then reads
 * that file in pieces directly from the host. Compiling decodes the pieces to text, makes records
 * and writes them through an emulated PC; disassembling decodes the bytes and needs no machine.
 * Errors go to stderr, and the exit status rises with severity from 0 to 2.
 */
#include "lang/commands.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>

#include "lang/code_file.h"
#include "lang/compiler.h"
#include "lang/disasm.h"
#include "lang/source_file.h"
#include "pc/machine.h"

namespace fs = std::filesystem;

namespace {

// A user file named on the command line: the host file, and the program's name (the base
// name in capitals, cut to 8).
struct NamedFile {
  fs::path path;
  std::string name;
};

bool EndsWithCaseless(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() &&
         strcasecmp(s.c_str() + s.size() - tail.size(), tail.c_str()) == 0;
}

// NAME, NAME.ext or PATH.ext. The file is looked up as the game looks up its files: the
// exact name first, then the first name that differs only in case.
std::optional<NamedFile> ResolveFile(const std::string& arg, const std::string& extension,
                                     std::string& error) {
  // The extension is added only when missing in any case, so "tank" and "tank.PRG" both work.
  std::string withExtension = EndsWithCaseless(arg, extension) ? arg : arg + extension;
  fs::path path(withExtension);
  std::string base = path.filename().string();
  // The name is sure to end with the extension by now, so the subtraction cannot go below zero; a
  // bare ".prg" leaves an empty base, refused below.
  base.resize(base.size() - extension.size());
  std::string name = base.substr(0, 8);
  for (char& c : name) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  bool valid = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
  if (!valid) {
    error = path.filename().string() + ": not a program name (letters and digits only)";
    return std::nullopt;
  }
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string wanted = path.filename().string(), best;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::string entry = it->path().filename().string();
      // Directory order is not fixed, so the smallest name in byte order wins: "TANK.PRG" is taken
      // before "Tank.prg".
      if (strcasecmp(entry.c_str(), wanted.c_str()) == 0 && (best.empty() || entry < best)) {
        best = entry;
      }
    }
    if (best.empty()) {
      error = name + extension + ": cannot open " + path.string();
      return std::nullopt;
    }
    path = folder / best;
  }
  return NamedFile{path, name};
}

// Reads a host file in pieces; `take` returns false when it has had enough.
template <typename Take>
bool ReadHostFile(const fs::path& path, Take&& take) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char buffer[4096];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last, short read sets the fail bit yet still delivers bytes, so the count decides, not
    // the stream state.
    std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (!take(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer), size_t(got)))) {
      return true;
    }
  }
  // Reaching the end also sets the fail bit; only the bad bit means a real read error.
  return !in.bad();
}

// Runs `work` on an emulated PC whose current directory is `folder`, so that files are
// written exactly as the game writes them. Returns false when the game would have ended
// with a fatal error.
template <typename Work>
bool RunInFolder(const fs::path& folder, Work&& work) {
  pc::MachineSettings settings;
  // A bare file name has an empty parent path, which stands for the current folder.
  settings.directory = folder.empty() ? "." : folder.string();
  pc::Machine machine(settings);
  pc::SetTheMachine(&machine);
  bool ok = true;
  try {
    work();
  } catch (const pc::ProgramHalt&) {
    ok = false;
  }
  // The machine is a local object, so the global pointer is cleared before it goes away, after a
  // halt as well.
  pc::SetTheMachine(nullptr);
  return ok;
}

int CompileOne(const std::string& arg) {
  std::string error;
  std::optional<NamedFile> file = ResolveFile(arg, ".prg", error);
  if (!file) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  ProgramText text;
  SourceTextDecoder decoder(text);
  if (!ReadHostFile(file->path, [&](std::span<const uint8_t> b) { return decoder.Take(b); })) {
    std::fprintf(stderr, "%s.prg: cannot read %s\n", file->name.c_str(), file->path.c_str());
    return 2;
  }
  // Needed after the last piece and before compiling, also when the decoder stopped the reading
  // early.
  decoder.Finish();

  CompiledProgram program;
  CompileResult result = CompileRecords(text, program);
  if (result != 0) {
    std::fprintf(stderr, "%s.prg:%d: %s\n", file->name.c_str(), CompileResultLine(result),
                 CompileErrorUtf8(CompileResultError(result)));
    return 1;
  }
  // An empty program counts as success, and a .cod file already there is left alone.
  if (program.count == 0) {
    std::printf("%s: no records, nothing written\n", file->name.c_str());
    return 0;
  }
  bool written = RunInFolder(file->path.parent_path(), [&] {
    WriteCodeFile(file->name, std::span(program.records, size_t(program.count)));
  });
  if (!written) {
    std::fprintf(stderr, "%s.cod: cannot write in %s\n", file->name.c_str(),
                 file->path.parent_path().c_str());
    return 2;
  }
  std::printf("%s.cod: %d records\n", file->name.c_str(), program.count);
  return 0;
}

}  // namespace

int CompileCommand(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: korvanta compile NAME|NAME.prg|PATH.prg ...\n");
    return 2;
  }
  int status = 0;
  // A failing source does not stop the rest, and the worst status is kept: 0, 2, 1 gives 2.
  for (const std::string& arg : args) status = std::max(status, CompileOne(arg));
  std::fflush(stdout);
  return status;
}

int DisasmCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: korvanta disasm NAME|PATH.cod\n");
    return 2;
  }
  std::string error;
  std::optional<NamedFile> file = ResolveFile(args[0], ".cod", error);
  if (!file) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // One byte more than the game takes tells whether anything lies beyond its 250 records.
  std::vector<uint8_t> bytes;
  const size_t limit = kMaxCodeRecords * 3 + 1;
  bool read = ReadHostFile(file->path, [&](std::span<const uint8_t> b) {
    // Each piece is clipped to the room left, so `bytes` never grows past 751 and the subtraction
    // cannot wrap.
    bytes.insert(bytes.end(), b.begin(), b.begin() + std::min(b.size(), limit - bytes.size()));
    return bytes.size() < limit;
  });
  if (!read) {
    std::fprintf(stderr, "%s.cod: cannot read %s\n", file->name.c_str(), file->path.c_str());
    return 2;
  }
  CodeRecord area[kMaxCodeRecords];
  // For 751 bytes the decoder stops after 250 records, so the extra byte is not taken for a cut
  // record.
  int count = DecodeCodeFile(bytes, area);
  if (count < 0) {
    // With 7 bytes, 7 / 3 + 1 names record 3 as the cut one.
    std::fprintf(stderr, "%s.cod: the file ends inside record %zu\n", file->name.c_str(),
                 bytes.size() / 3 + 1);
    return 2;
  }
  Disassembly d = DisassembleProgram(std::span<const CodeRecord>(area, size_t(count)));
  for (const std::string& line : d.lines) std::printf("%s\n", line.c_str());
  // Sends the listing out before the problems are printed to stderr, so the two keep their order
  // on a shared terminal.
  std::fflush(stdout);
  // Added to the list before the status is worked out, so surplus data alone makes it 1.
  if (bytes.size() > size_t(kMaxCodeRecords) * 3) {
    d.problems.push_back("records after the 250th are not loaded by the game");
  }
  for (const std::string& p : d.problems) {
    std::fprintf(stderr, "%s.cod: %s\n", file->name.c_str(), p.c_str());
  }
  return d.problems.empty() ? 0 : 1;
}
