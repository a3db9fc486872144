// mkdata: builds korvanta.dat from source. `mkdata [--fonts DIR] [--png DIR] OUT` writes the
// data file, and with --png every picture through its palette and every sheet enlarged.
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/mkdata/build.h"

int main(int argc, char** argv) {
  std::string fonts = "data/fonts", png, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--fonts" || a == "--png") && i + 1 < argc) {
      (a == "--fonts" ? fonts : png) = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: mkdata [--fonts DIR] [--png DIR] OUT.dat\n");
      return 0;
    } else if (out.empty() && a[0] != '-') {
      out = a;
    } else {
      std::fprintf(stderr, "mkdata: unexpected argument '%s'\n", a.c_str());
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: mkdata [--fonts DIR] [--png DIR] OUT.dat\n");
    return 2;
  }
  try {
    mkdata::Assets assets = mkdata::BuildAll(fonts);
    std::vector<uint8_t> file = mkdata::AssembleDataFile(assets);
    // Write beside the target and rename, so a failed build never leaves half a file.
    std::string tmp = out + ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
      if (!f) throw std::runtime_error("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0)
      throw std::runtime_error("cannot rename " + tmp);
    if (!png.empty()) mkdata::WriteReview(assets, png);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
