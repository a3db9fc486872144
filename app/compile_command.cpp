// `korvanta compile`: tank programs written in the player's own editor compiled into code
// files, exactly as the game's editor compiles and writes them.
#include "app/compile_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "app/user_files.h"
#include "lang/code_file.h"
#include "lang/compiler.h"
#include "lang/source_file.h"
#include "pc/machine.h"

namespace fs = std::filesystem;

namespace {

// Runs `work` on an emulated PC whose current directory is `folder`, so that files are
// written exactly as the game writes them. Returns false when the game would have ended
// with a fatal error.
template <typename Work>
bool RunInFolder(const fs::path& folder, Work&& work) {
  pc::MachineSettings settings;
  settings.directory = folder.empty() ? "." : folder.string();
  pc::Machine machine(settings);
  pc::SetTheMachine(&machine);
  bool ok = true;
  try {
    work();
  } catch (const pc::ProgramHalt&) {
    ok = false;
  }
  pc::SetTheMachine(nullptr);
  return ok;
}

int CompileOne(const std::string& arg) {
  std::string error;
  std::optional<NamedFile> file = ResolveNamedFile(arg, ".prg", error);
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
  decoder.Finish();

  CompiledProgram program;
  CompileResult result = CompileRecords(text, program);
  if (result != 0) {
    std::fprintf(stderr, "%s.prg:%d: %s\n", file->name.c_str(), CompileResultLine(result),
                 CompileErrorUtf8(CompileResultError(result)));
    return 1;
  }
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
  for (const std::string& arg : args) status = std::max(status, CompileOne(arg));
  std::fflush(stdout);
  return status;
}
