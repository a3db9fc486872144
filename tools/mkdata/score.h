// Music scores: the small text format the game's pieces are written in, and its compiler into
// S3M modules with AdLib melodic instruments, laid out the way the game's player, AdPlug and
// OpenMPT all read them. The format is described at the top of score.cpp.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace mkdata {

// A score that does not compile: the message names the file and line.
struct ScoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One operator's settings, as the chip's registers hold them.
struct FmOperator {
  int mult = 1, tl = 0, ksl = 0, ar = 15, dr = 0, sl = 0, rr = 0, wave = 0;
  bool sus = false, vib = false, am = false, ksr = false;
};

struct FmInstrument {
  std::string name;
  FmOperator mod, car;
  int fb = 0;
  bool additive = false;
  int volume = 63;
};

// One cell of a module pattern, as the format packs it.
struct Cell {
  int note = 255;  // octave * 16 + semitone, 255 none
  int instrument = 0;
  int volume = 255;  // 0..63, 255 none
  int command = 0;   // 1 = A .. 26, 0 none
  int info = 0;
};

struct Pattern {
  std::string name;
  Cell cells[64][9];
};

// A compiled score: what the module holds, plus the place it takes in the data file.
struct Score {
  std::string file;
  std::string title;
  int group = 0, piece = 0;
  int speed = 6;
  int swing = 0;  // ticks of the odd rows when they differ from the even rows' speed
  int beat = 4;   // rows per beat, for the tempo the listening notes give
  std::vector<FmInstrument> instruments;
  int channels = 0;
  std::vector<Pattern> patterns;
  std::vector<int> orders;  // pattern numbers, without the end marker
  int loopOrder = 0;        // where the piece goes on after its last order
};

// Parses and compiles the score text; `file` names it in error messages.
Score CompileScore(const std::string& text, const std::string& file);
// The S3M module of a compiled score.
std::vector<uint8_t> WriteS3m(const Score& score);

}  // namespace mkdata
