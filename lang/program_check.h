// A checker beside the game's compiler for players who want more than its first error: it
// reads a program by the compiler's own rules but carries on after an error, so it reports
// every one with its column and a "did you mean", maps records to source lines, and lints
// the compiled records for mistakes the compiler accepts.
#pragma once

#include <string>
#include <vector>

#include "lang/compiler.h"

struct SourceDiagnostic {
  int line = 0;    // 1-based
  int column = 0;  // 1-based; 0 for the whole line
  int length = 1;  // of the token the caret marks
  bool error = true;
  int code = 0;         // CompileError for errors
  std::string message;  // for warnings; errors take the compiler's message
  std::string hint;     // "did you mean ...", empty when there is nothing to suggest
};

struct ProgramCheck {
  std::vector<SourceDiagnostic> diagnostics;  // errors and lints in line order
  std::vector<CodeRecord> records;            // what the compiler writes, when there is no error
  std::vector<int> recordLine;                // source line of each record
  // Each label by its first definition (the compiler's 9 characters): its line and record.
  struct Label {
    std::string name;
    int line = 0, record = 0;  // record 1-based
  };
  std::vector<Label> labels;
  int errors = 0;
};

// Every error of the program (the game's compiler stops at the first of them), and with
// `lints` the warnings on a program that compiles.
ProgramCheck CheckProgram(const ProgramText& text, bool lints);
