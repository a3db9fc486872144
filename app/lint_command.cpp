// `korvanta lint`.
#include "app/lint_command.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "app/arena_inputs.h"
#include "app/scenario_lint.h"
#include "app/source_listing.h"
#include "app/source_warnings.h"
#include "app/user_files.h"
#include "host/common/safe_write.h"
#include "lang/program_check.h"
#include "lang/source_file.h"

int LintCommand(const std::vector<std::string>& args) {
  CLI::App app{
      "Every error of each program with its line, column and a \"did you mean\", and on a\n"
      "program that compiles the lints: unreachable code, a handler that leaves without\n"
      "IRET on some path, a label never used (a comment ;DOC after its instruction keeps\n"
      "it for the reader), defined twice or made one with another by the cut to 9\n"
      "characters, an instruction's name where a label was meant, a loop without an\n"
      "action, a PUSH/POP imbalance along a path, a CALL whose routine returns with IRET.\n"
      "Writes no file.\n"
      "Exit status: 0 clean, 1 errors or warnings, 2 a source that cannot be read."};
  std::vector<std::string> sources;
  bool json = false;
  app.add_option("programs", sources, "NAME, NAME.prg or PATH.prg; or a scenario NAME.scn")
      ->required();
  app.add_flag("--json", json, "print the findings as one JSON object");
  // Zero goes on to the sources. A negative result ends the command with the OK status, a positive
  // one is returned as it stands.
  if (const int r = ParseArenaCommand(app, "korvanta lint", args)) {
    return r < 0 ? kArenaExitOk : r;
  }
  int status = 0;
  nlohmann::ordered_json report = nlohmann::ordered_json::array();
  for (const std::string& arg : sources) {
    // The size test keeps the start given to substr above zero: "AB.scn" has 6 characters and is
    // cut at 2, while a bare ".scn" goes on as a program name.
    if (arg.size() > 4 && std::string_view(arg).substr(arg.size() - 4) == ".scn") {
      status = std::max(status, LintScenario(arg, json ? &report : nullptr));
      continue;
    }
    std::string error;
    const std::optional<NamedFile> file = ResolveNamedFile(arg, ".prg", error);
    ProgramText text;
    std::vector<std::string> loader;
    // An unresolved name turns `error` into a filled optional, so both kinds of failure take the
    // one branch below, and `file` is dereferenced only when it holds a value.
    const auto problem = file ? LoadSourceForTools(file->path, text, loader) : error;
    if (problem) {
      std::cerr << host::EscapeForTerminal(file ? file->name + ".prg: " + *problem : error) << '\n';
      status = 2;
      continue;
    }
    const std::string name = file->name + ".prg";
    const ProgramCheck check = CheckProgram(text, true);
    // A warning from the loader counts like a diagnostic, even when the check itself finds
    // nothing.
    if (!check.diagnostics.empty() || !loader.empty()) status = std::max(status, 1);
    if (json) {
      nlohmann::ordered_json entry = {{"file", name}, {"loader", loader}};
      entry["diagnostics"] = nlohmann::ordered_json::array();
      for (const SourceDiagnostic& d : check.diagnostics) {
        entry["diagnostics"].push_back({{"line", d.line},
                                        {"column", d.column},
                                        {"severity", d.error ? "error" : "warning"},
                                        {"message", d.message},
                                        {"hint", d.hint}});
      }
      report.push_back(entry);
    } else {
      for (const std::string& w : loader) std::printf("%s: warning: %s\n", name.c_str(), w.c_str());
      PrintDiagnostics(stdout, name, text, check);
    }
  }
  // Printed once, after the loop, so that stdout holds a single JSON value. A program that could
  // not be loaded has no entry in it, only its message on stderr.
  if (json) std::cout << report.dump() << '\n';
  std::fflush(stdout);
  return status;
}
