// `korvanta compile`: tank programs written in the player's own editor compiled into code
// files, exactly as the game's editor compiles and writes them.
#include "app/compile_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "app/source_listing.h"
#include "app/source_warnings.h"
#include "app/user_files.h"
#include "host/common/safe_write.h"
#include "lang/code_file.h"
#include "lang/compiler.h"
#include "lang/program_check.h"
#include "lang/source_file.h"
#include "pc/machine.h"

namespace fs = std::filesystem;

namespace {

// Runs `work` on an emulated PC whose current directory is `folder`, so that files are
// written exactly as the game writes them. Returns false when the game would have ended
// with a fatal error.
template <typename Work>
bool RunInFolder(const fs::path& folder, Work&& work) {
  // The folder becomes the emulated PC's current directory, so `work` can name its files without
  // any path.
  pc::MachineSettings settings;
  // A source named without a folder has an empty parent path, which stands for the current
  // directory.
  settings.directory = folder.empty() ? "." : folder.string();
  pc::Machine machine(settings);
  pc::SetTheMachine(&machine);
  bool ok = true;
  try {
    work();
  } catch (const pc::ProgramHalt&) {
    ok = false;
  }
  // The global must not outlive `machine`, a local that is destroyed on return. This line is
  // reached after a halt too, because ProgramHalt is caught above.
  pc::SetTheMachine(nullptr);
  return ok;
}

constexpr const char* kUsage =
    "usage: korvanta compile [--all-errors] NAME|NAME.prg|PATH.prg ...\n"
    "Compiles each program as the game's editor does (F9) and writes NAME.cod beside it.\n"
    "  --all-errors  report every error with its column, not only the first\n"
    "Warnings on stderr name lines the game's loader cuts (past column 26), drops (past\n"
    "line 250) or that hold tabs, and names cut to 8 characters that collide.\n"
    "Exit status: 0 when every source compiled, 1 on a compile error, 2 when a source\n"
    "cannot be read.\n";

// Takes one source through resolving, loading, compiling and writing, and returns that source's
// exit status. Each failure prints its own message and returns at once, so the code file is
// written only after a compile without errors.
int CompileOne(const std::string& arg, bool allErrors) {
  std::string error;
  std::optional<NamedFile> file = ResolveNamedFile(arg, ".prg", error);
  if (!file) {
    std::fprintf(stderr, "%s\n", host::EscapeForTerminal(error).c_str());
    return 2;
  }
  ProgramText text;
  std::vector<std::string> warnings;
  // A returned value is the reason why the source cannot be used; no value means that `text` is
  // filled, perhaps with warnings.
  if (const auto problem = LoadSourceForTools(file->path, text, warnings)) {
    std::fprintf(stderr, "%s.prg: %s\n", file->name.c_str(),
                 host::EscapeForTerminal(*problem).c_str());
    return 2;
  }
  for (const std::string& w : warnings) {
    std::fprintf(stderr, "%s.prg: warning: %s\n", file->name.c_str(), w.c_str());
  }

  CompiledProgram program;
  CompileResult result = CompileRecords(text, program);
  // The compile above stops at one error, so the full list takes a second pass with CheckProgram.
  // A program that compiles never gets here, and --all-errors then changes nothing.
  if (result != 0 && allErrors) {
    const ProgramCheck check = CheckProgram(text, false);
    PrintDiagnostics(stderr, file->name + ".prg", text, check);
    return 1;
  }
  // The result packs the line and the error into one value, with 0 for success; the two helpers
  // take it apart.
  if (result != 0) {
    std::fprintf(stderr, "%s.prg:%d: %s\n", file->name.c_str(), CompileResultLine(result),
                 CompileErrorUtf8(CompileResultError(result)));
    return 1;
  }
  // An empty program counts as success, but a code file already there is left as it was.
  if (program.count == 0) {
    std::printf("%s: no records, nothing written\n", file->name.c_str());
    return 0;
  }
  bool written = RunInFolder(file->path.parent_path(), [&] {
    // WriteCodeFile gets the bare name; the folder comes from the machine that RunInFolder has set
    // up.
    WriteCodeFile(file->name, std::span(program.records, size_t(program.count)));
  });
  if (!written) {
    const fs::path folder = file->path.parent_path();
    // A folder that takes new files and no folder in the code file's place: the bytes
    // themselves did not fit.
    std::error_code ec;
    // This only chooses the wording of the message; the status is 2 either way. The error_code
    // overload keeps is_directory from throwing here.
    const bool roomless = ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0 &&
                          !fs::is_directory(folder / (file->name + ".cod"), ec);
    std::fprintf(
        stderr, "%s.cod: cannot write in %s%s\n", file->name.c_str(),
        folder.empty() ? "the current folder" : host::EscapeForTerminal(folder.string()).c_str(),
        roomless ? ": the disk is full or the file too large; the old file is kept" : "");
    return 2;
  }
  std::printf("%s.cod: %d records\n", file->name.c_str(), program.count);
  return 0;
}

// Says when a name is cut to 8 characters, and when two sources of one run would write the
// same code file.
void WarnShortenedNames(const std::vector<std::string>& sources) {
  std::vector<std::pair<fs::path, std::string>> targets;
  for (const std::string& arg : sources) {
    std::string error;
    const std::optional<NamedFile> file = ResolveNamedFile(arg, ".prg", error);
    // A source that cannot be resolved is passed over silently, since CompileOne reports it later.
    if (!file) continue;
    const std::string base = file->path.stem().string();
    if (base.size() > 8) {
      std::fprintf(stderr, "%s: warning: the name is cut to 8 characters: writes %s.cod\n",
                   host::EscapeForTerminal(file->path.filename().string()).c_str(),
                   file->name.c_str());
    }
    const fs::path target = file->path.parent_path() / file->name;
    for (const auto& [other, source] : targets) {
      // Sources collide when folder and shortened name agree: TANKMASTER1.prg and TANKMASTER2.prg
      // in one folder both write TANKMAST.cod. The same file name given twice brings no warning.
      // Each earlier source that collides gets a line of its own.
      if (other == target && source != file->path.filename().string()) {
        std::fprintf(stderr, "%s: warning: writes %s.cod as %s does; the later one is kept\n",
                     host::EscapeForTerminal(file->path.filename().string()).c_str(),
                     file->name.c_str(), host::EscapeForTerminal(source).c_str());
      }
    }
    targets.emplace_back(target, file->path.filename().string());
  }
}

}  // namespace

int CompileCommand(const std::vector<std::string>& args) {
  bool allErrors = false;
  std::vector<std::string> sources;
  for (const std::string& arg : args) {
    // Help wins as soon as it is met, even after sources were named, and nothing is compiled.
    if (arg == "-h" || arg == "--help") {
      std::printf("%s", kUsage);
      return 0;
    }
    if (arg == "--all-errors") {
      allErrors = true;
    } else {
      sources.push_back(arg);
    }
  }
  if (sources.empty()) {
    std::fprintf(stderr, "usage: korvanta compile NAME|NAME.prg|PATH.prg ...\n");
    return 2;
  }
  // All names are compared before the first compile, so the warnings appear before any code file
  // is overwritten.
  WarnShortenedNames(sources);
  int status = 0;
  // A failure does not stop the remaining sources, and the worst status is kept: results of 1, 0
  // and 2 give 2.
  for (const std::string& arg : sources) status = std::max(status, CompileOne(arg, allErrors));
  std::fflush(stdout);
  return status;
}
