// Standard output of the program.
#include "base/console.h"

#include <cstdio>

void WriteConsoleLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  // The program usually ends right after; the line must not wait in a buffer.
  std::fflush(stdout);
}
