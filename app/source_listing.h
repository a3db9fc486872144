// A checker's findings as a terminal shows them: file, line and column, the message, the
// source line and a caret under the token.
#pragma once

#include <cstdio>
#include <string>

#include "lang/program_check.h"

void PrintDiagnostics(std::FILE* out, const std::string& file, const ProgramText& text,
                      const ProgramCheck& check);
