// mkdata: builds korvanta.dat from source. `mkdata [--fonts DIR] [--music DIR] [--png DIR]
// [--s3m DIR] [--wav DIR] OUT` writes the data file; --png dumps every picture through its
// palette and every sheet enlarged, --s3m every music module as a file for trackers, with
// notes.txt, --wav every sound effect and the farewell as a WAV file.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/mkdata/build.h"
#include "tools/mkdata/music.h"
#include "tools/mkdata/sounds.h"

int main(int argc, char** argv) {
  std::string fonts = "data/fonts", music = "data/music", png, s3m, wav, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--fonts" || a == "--png" || a == "--music" || a == "--s3m" || a == "--wav") &&
        i + 1 < argc) {
      (a == "--fonts"   ? fonts
       : a == "--png"   ? png
       : a == "--music" ? music
       : a == "--s3m"   ? s3m
                        : wav) = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::printf(
          "usage: mkdata [--fonts DIR] [--music DIR] [--png DIR] [--s3m DIR] [--wav DIR] "
          "OUT.dat\n");
      return 0;
    } else if (out.empty() && a[0] != '-') {
      out = a;
    } else {
      std::fprintf(stderr, "mkdata: unexpected argument '%s'\n", a.c_str());
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(
        stderr,
        "usage: mkdata [--fonts DIR] [--music DIR] [--png DIR] [--s3m DIR] [--wav DIR] OUT.dat\n");
    return 2;
  }
  try {
    mkdata::Assets assets = mkdata::BuildAll(fonts);
    std::vector<mkdata::Score> scores = mkdata::LoadScores(music);
    assets.modules = mkdata::BuildMusic(scores);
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
    if (!s3m.empty()) mkdata::WriteS3mReview(scores, s3m);
    if (!wav.empty()) {
      std::filesystem::create_directories(wav);
      mkdata::WriteSoundReview(wav);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
