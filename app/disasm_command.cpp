// `korvanta disasm`: a code file listed as program text that compiles back to its bytes.
#include "app/disasm_command.h"

#include <cstdio>
#include <optional>

#include "app/user_files.h"
#include "host/common/safe_write.h"
#include "lang/code_file.h"
#include "lang/disasm.h"

// Reads a code file and prints it to stdout as program text, while everything that goes wrong is
// told on stderr. An unreadable or cut file ends the command with status 2 before any listing;
// otherwise the listing is printed first and the disassembler's problems follow, giving status 1
// if there are any.
int DisasmCommand(const std::vector<std::string>& args) {
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::printf(
        "usage: korvanta disasm NAME|PATH.cod\n"
        "Lists a code file as program text that compiles back to the same bytes.\n"
        "Exit status: 0 exact, 1 when some records cannot be written exactly, 2 when the\n"
        "file cannot be read.\n");
    return 0;
  }
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: korvanta disasm NAME|PATH.cod\n");
    return 2;
  }
  std::string error;
  std::optional<NamedFile> file = ResolveNamedFile(args[0], ".cod", error);
  if (!file) {
    std::fprintf(stderr, "%s\n", host::EscapeForTerminal(error).c_str());
    return 2;
  }
  // One byte more than the game takes tells whether anything lies beyond its 250 records.
  const std::optional<std::vector<uint8_t>> bytes =
      ReadHostPrefix(file->path, kMaxCodeRecords * 3 + 1);
  if (!bytes) {
    std::fprintf(stderr, "%s.cod: cannot read %s\n", file->name.c_str(),
                 host::EscapeForTerminal(file->path.string()).c_str());
    return 2;
  }
  CodeRecord area[kMaxCodeRecords];
  int count = DecodeCodeFile(*bytes, area);
  if (count < 0) {
    // A record takes three bytes: a file of 7 bytes holds two whole ones and ends inside record 7
    // / 3 + 1 = 3.
    std::fprintf(stderr, "%s.cod: the file ends inside record %zu\n", file->name.c_str(),
                 bytes->size() / 3 + 1);
    return 2;
  }
  Disassembly d = DisassembleProgram(std::span<const CodeRecord>(area, size_t(count)));
  for (const std::string& line : d.lines) std::printf("%s\n", line.c_str());
  // Flushed here so that the listing comes before the problems when stdout and stderr share a
  // terminal.
  std::fflush(stdout);
  // The read stops at byte 751, so a longer file still lists its first 250 records but ends with
  // status 1.
  if (bytes->size() > size_t(kMaxCodeRecords) * 3) {
    d.problems.push_back("records after the 250th are not loaded by the game");
  }
  for (const std::string& p : d.problems) {
    std::fprintf(stderr, "%s.cod: %s\n", file->name.c_str(), p.c_str());
  }
  return d.problems.empty() ? 0 : 1;
}
