// The FM music player. A row's every tick is planned when the row starts (ProcessRow, all the
// real arithmetic); the 50 Hz tick only sends the planned voice states to the chip. Reals are
// doubles evaluated in the order the formulas are written (this unit is built without fused
// multiply-add), so a piece sends the same register writes on every machine.
#include "sys/music.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/data_file.h"
#include "base/fatal_exit.h"
#include "pc/machine.h"

MusicState musicState;

namespace {

constexpr const char* kMusicFile = "korvanta.dat";
constexpr size_t kModuleBufferSize = 40000;
constexpr int kMaxOrders = 100;
constexpr int kMaxInstruments = 99;
constexpr int kMaxPatterns = 30;
constexpr int kChannels = 9;
constexpr int kRows = 64;
constexpr int kCellBytes = 5;
constexpr int kRowBytes = kChannels * kCellBytes;
constexpr int kPatternBytes = kRows * kRowBytes;
constexpr int kPlanTicks = 32;
constexpr int kInstrumentBytes = 80;
constexpr int kHeaderBytes = 96;

// Module header and instrument fields.
constexpr size_t kOrderCountAt = 0x20, kInstrumentCountAt = 0x22, kPatternCountAt = 0x24;
constexpr size_t kGlobalVolumeAt = 0x30, kInitialSpeedAt = 0x31;
constexpr size_t kOrdersAt = 0x60;
constexpr size_t kOplBytesAt = 0x10, kDefaultVolumeAt = 0x1C, kC4SpeedAt = 0x20;
constexpr size_t kOctaveOffsetAt = 0x24;  // ours: the format leaves these bytes free

constexpr uint8_t kOrderMarker = 254, kOrderEnd = 255;
constexpr uint8_t kNoteOff = 254, kNoNote = 255, kNoVolume = 255, kNoCommand = 255;
enum Command : uint8_t {
  kSetSpeed = 1,       // A
  kJumpToOrder = 2,    // B
  kBreakPattern = 3,   // C
  kVolumeSlide = 4,    // D
  kPitchDown = 5,      // E
  kPitchUp = 6,        // F
  kPortamento = 7,     // G
  kVibrato = 8,        // H
  kVibratoSlide = 11,  // K
  kPortaSlide = 12,    // L
  kTremolo = 18,       // R
  kSpecial = 19,       // S
};
constexpr int kNoteDelay = 13;  // S, high nibble

// Hertz of octave 1, C..B.
constexpr double kNoteFrequency[12] = {32.703, 34.648, 36.708, 38.890, 41.203, 43.653,
                                       46.249, 48.999, 51.913, 55.000, 58.270, 61.735};
// Operator offsets (modulator, carrier) of the nine melodic channels.
constexpr uint8_t kModulator[kChannels] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr uint8_t kCarrier[kChannels] = {0x03, 0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x13, 0x14, 0x15};

struct ChannelState {
  double frequency;  // hertz of octave 1
  uint8_t octave;
  uint8_t volume;
  uint8_t instrument;
  bool fullUpdate;
  bool send;
  uint8_t lastCommand;
  uint8_t infoMemory;
};

// The unit's own state: the module in memory, and the player's planned ticks and effect
// memories. [irq]: written by the timer interrupt's music work.
struct ModuleState {
  // Bytes past what was read (a short file, or beyond the buffer) read as 0.
  uint8_t moduleBuffer[kModuleBufferSize];
  uint8_t header[kHeaderBytes];
  uint8_t orders[kMaxOrders];
  int orderCount = 0;
  uint8_t instruments[kMaxInstruments][kInstrumentBytes];
  uint8_t patterns[kMaxPatterns][kPatternBytes];
  uint8_t currentPattern = 0;  // [irq]

  ChannelState currentState[kChannels];  // [irq]
  // [irq] Ticks 1..32; entry 0 is unused so that tick numbers index directly.
  ChannelState tickPlan[kPlanTicks + 1][kChannels];
  ChannelState planTemplate[kPlanTicks + 1][kChannels];

  // [irq] Effect memories of each channel.
  double portamentoTarget[kChannels];
  int vibratoDirection[kChannels];
  uint8_t vibratoSpeed[kChannels], vibratoDepth[kChannels];
  double vibratoCentre[kChannels];
  int tremoloStep[kChannels];
  uint8_t tremoloCentre[kChannels];
};
ModuleState moduleState;

uint8_t Byte(size_t offset) {
  return offset < kModuleBufferSize ? moduleState.moduleBuffer[offset] : 0;
}
uint16_t Word(size_t offset) { return uint16_t(Byte(offset) | Byte(offset + 1) << 8); }

// An order past the list (or past what the player keeps of it) ends the list.
uint8_t OrderAt(int index) {
  return index >= 0 && index < moduleState.orderCount ? moduleState.orders[index] : kOrderEnd;
}

// An instrument the module does not have is all zeros: it never attacks, so it stays silent.
const uint8_t* Instrument(uint8_t number) {
  static const uint8_t kSilent[kInstrumentBytes] = {};
  return number >= 1 && number <= kMaxInstruments ? moduleState.instruments[number - 1] : kSilent;
}
int16_t OctaveOffset(const uint8_t* instrument) {
  return int16_t(instrument[kOctaveOffsetAt] | instrument[kOctaveOffsetAt + 1] << 8);
}

// A pattern the player does not hold plays as empty cells.
uint8_t* Cell(uint8_t pattern, int row, int channel) {
  static uint8_t scratch[kCellBytes];
  if (pattern >= kMaxPatterns) {
    const uint8_t empty[kCellBytes] = {kNoNote, 0, kNoVolume, kNoCommand, 0};
    std::memcpy(scratch, empty, sizeof scratch);
    return scratch;
  }
  return &moduleState.patterns[pattern][row * kRowBytes + channel * kCellBytes];
}

// Note bytes name a semitone 0..11; the rest of the low nibble has no pitch.
bool IsRealNote(uint8_t note) { return note < kNoteOff && (note & 0x0F) < 12; }

double Pow2(int n) { return std::ldexp(1.0, n); }

// Nearest integer, halves away from zero; NaN gives 0 and the far ranges are held at the
// ends of 32 bits, so a runaway slide cannot overflow the conversion.
int32_t NearestInteger(double value) {
  if (std::isnan(value)) return 0;
  const double r = std::round(value);
  if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(r);
}

void FillEmpty(uint8_t* pattern) {
  for (int k = 0; k < kRows * kChannels; ++k) {
    uint8_t* cell = pattern + k * kCellBytes;
    cell[0] = kNoNote;
    cell[1] = 0;
    cell[2] = kNoVolume;
    cell[3] = kNoCommand;
    cell[4] = 0;
  }
}

// Parses the module in moduleBuffer. Counts beyond the player's limits are cut to them; the
// tables after a cut list are still found where the module's own counts put them.
void ParseModule() {
  for (int k = 0; k < kHeaderBytes; ++k) moduleState.header[k] = Byte(size_t(k));
  const size_t ordNum = Word(kOrderCountAt);
  const size_t insNum = Word(kInstrumentCountAt);
  const size_t patNum = Word(kPatternCountAt);

  moduleState.orderCount = int(std::min<size_t>(ordNum, kMaxOrders));
  for (int k = 0; k < moduleState.orderCount; ++k)
    moduleState.orders[k] = Byte(kOrdersAt + size_t(k));
  const size_t instrumentTable = kOrdersAt + ordNum;
  const size_t patternTable = instrumentTable + 2 * insNum;

  std::memset(moduleState.instruments, 0, sizeof moduleState.instruments);
  const size_t instrumentsUsed = std::min<size_t>(insNum, kMaxInstruments);
  for (size_t i = 0; i < instrumentsUsed; ++i) {
    const size_t at = size_t(Word(instrumentTable + 2 * i)) * 16;
    uint8_t* instrument = moduleState.instruments[i];
    for (int k = 0; k < kInstrumentBytes; ++k) instrument[k] = Byte(at + size_t(k));
    uint16_t c4Speed = Word(at + kC4SpeedAt);
    // A C4 speed of 0 has no pitch; it is taken as the standard 8363.
    if (c4Speed == 0) c4Speed = 8363;
    const int16_t offset =
        int16_t(NearestInteger(std::log(double(c4Speed) / 8363.0) / std::log(2.0)));
    instrument[kOctaveOffsetAt] = uint8_t(uint16_t(offset) & 0xFF);
    instrument[kOctaveOffsetAt + 1] = uint8_t(uint16_t(offset) >> 8);
  }

  // A pattern left unloaded plays as empty cells, not as the last piece's.
  for (auto& pattern : moduleState.patterns) FillEmpty(pattern);
  const size_t patternsUsed = std::min<size_t>(patNum, kMaxPatterns);
  for (size_t p = 0; p < patternsUsed; ++p) {
    size_t at = size_t(Word(patternTable + 2 * p)) * 16;
    if (Word(at) == 0) continue;
    at += 2;
    // Past the buffer every byte is 0, which ends each remaining row at once.
    for (int row = 0; row < kRows; ++row) {
      for (;;) {
        const uint8_t flag = Byte(at++);
        if (flag == 0) break;
        const int channel = flag & 0x1F;
        uint8_t* cell = channel < kChannels
                            ? &moduleState.patterns[p][row * kRowBytes + channel * kCellBytes]
                            : nullptr;
        // Channels the player has no voice for are read past.
        if (flag & 0x20) {
          const uint8_t note = Byte(at++), instrument = Byte(at++);
          if (cell) cell[0] = note, cell[1] = instrument;
        }
        if (flag & 0x40) {
          const uint8_t volume = Byte(at++);
          if (cell) cell[2] = volume;
        }
        if (flag & 0x80) {
          const uint8_t command = Byte(at++), info = Byte(at++);
          if (cell) cell[3] = command, cell[4] = info;
        }
      }
    }
  }
}

// The start after the loading: channel states, the first row's plan, playing set last.
void BeginPlaying() {
  for (int c = 0; c < kChannels; ++c) {
    moduleState.currentState[c] = ChannelState{1.0, 0, 0, 1, false, false, 0, 0};
    moduleState.portamentoTarget[c] = 1.0;
    moduleState.vibratoDirection[c] = 1;
    moduleState.vibratoCentre[c] = 20.0;
    moduleState.vibratoSpeed[c] = moduleState.vibratoDepth[c] = 0;
    moduleState.tremoloStep[c] = 1;
    moduleState.tremoloCentre[c] = 0;
  }
  musicState.speed = moduleState.header[kInitialSpeedAt];
  musicState.masterVolume = moduleState.header[kGlobalVolumeAt];
  for (int t = 1; t <= kPlanTicks; ++t) {
    for (int c = 0; c < kChannels; ++c) {
      moduleState.planTemplate[t][c] = ChannelState{0.0, 127, 127, 0, false, false, 0, 0};
    }
  }
  musicState.orderPos = 0;
  musicState.rowPos = 0;
  musicState.tickInRow = 1;
  moduleState.currentPattern = OrderAt(0);
  ProcessRow();
  int first = 0;
  while (OrderAt(first) < kOrderMarker) ++first;
  musicState.lastOrder = int16_t(first - 1);
  musicState.musicFading = false;
  musicState.musicPlaying = true;
}

// Volume slides of K and L: their info slides the volume up by x, or else down by y.
uint8_t SlideVolume(uint8_t previous, int x, int y) {
  if (x != 0 && y != 0) return previous;
  if (x != 0) return uint8_t(std::min(previous + x, 64));
  return uint8_t(std::max(previous - y, 0));
}

void VibratoStep(int c, int t, int octave) {
  const int x = moduleState.vibratoSpeed[c], y = moduleState.vibratoDepth[c];
  const double centre = moduleState.vibratoCentre[c];
  const double f = moduleState.tickPlan[t - 1][c].frequency +
                   moduleState.vibratoDirection[c] * x * y * octave * centre / 8400;
  if (std::fabs(f - centre) >= y * octave * centre / 640)
    moduleState.vibratoDirection[c] = -moduleState.vibratoDirection[c];
  moduleState.tickPlan[t][c].frequency = f;
}

// Tone-portamento set-up of G and L; returns the step per tick.
double PortamentoSetUp(int c, uint8_t note, uint8_t info) {
  ChannelState& first = moduleState.tickPlan[1][c];
  if (IsRealNote(note)) moduleState.portamentoTarget[c] = kNoteFrequency[note & 0x0F];
  const double target = moduleState.portamentoTarget[c];
  first.frequency = moduleState.currentState[c].frequency *
                    Pow2(moduleState.currentState[c].octave - first.octave);
  const double step = first.frequency * Pow2(first.octave) * info / 8400;
  if (first.frequency < target) {
    first.frequency = std::min(first.frequency + step, target);
  } else if (first.frequency > target) {
    first.frequency = std::max(first.frequency - step, target);
  }
  return step;
}

// One portamento tick toward the target, decided by which side `from` lies on; level with it,
// the pitch holds.
double PortamentoTick(double previous, double from, double target, double step) {
  if (from < target) return std::min(previous + step, target);
  if (from > target) return std::max(previous - step, target);
  return previous;
}

void ApplyCommand(int c, uint8_t command, uint8_t note, uint8_t info, double u) {
  const int x = info >> 4, y = info & 0x0F;
  ChannelState* plan[kPlanTicks + 1];
  for (int t = 1; t <= kPlanTicks; ++t) plan[t] = &moduleState.tickPlan[t][c];
  ChannelState& first = *plan[1];
  const int octave = first.octave;
  // A row longer than the plan holds its voices still after the plan's last tick.
  const int last = std::min<int>(musicState.speed, kPlanTicks);
  switch (command) {
    case kVolumeSlide:
      if (x == 15) {
        first.volume = uint8_t(std::max(first.volume - y, 0));
        first.send = true;
      } else if (y == 15) {
        first.volume = uint8_t(std::min(first.volume + x, 64));
        first.send = true;
      } else if (x == 0 || y == 0) {
        for (int t = 2; t <= last; ++t) {
          plan[t]->volume = x == 0 ? uint8_t(std::max(plan[t - 1]->volume - y, 0))
                                   : uint8_t(std::min(plan[t - 1]->volume + x, 64));
          plan[t]->frequency = plan[t - 1]->frequency;
          plan[t]->send = true;
        }
      }
      break;
    case kPitchDown:
    case kPitchUp: {
      const double sign = command == kPitchDown ? -1.0 : 1.0;
      if (x == 14) break;
      if (x == 15) {
        first.frequency = command == kPitchDown ? first.frequency - y / u : first.frequency + y / u;
        first.send = true;
        break;
      }
      auto slide = [&](double f) {
        f = sign < 0 ? f - u : f + u;
        return sign < 0 && f < 1.0 ? 1.0 : f;
      };
      first.frequency = slide(first.frequency);
      first.send = true;
      for (int t = 2; t <= last; ++t) {
        plan[t]->frequency = slide(plan[t - 1]->frequency);
        plan[t]->volume = plan[t - 1]->volume;
        plan[t]->send = true;
      }
      break;
    }
    case kPortamento: {
      const double step = PortamentoSetUp(c, note, info);
      const double target = moduleState.portamentoTarget[c];
      first.fullUpdate = false;
      first.send = true;
      for (int t = 2; t <= last; ++t) {
        plan[t]->frequency = PortamentoTick(plan[t - 1]->frequency, first.frequency, target, step);
        plan[t]->volume = plan[t - 1]->volume;
        plan[t]->send = true;
      }
      break;
    }
    case kVibrato:
      moduleState.vibratoSpeed[c] = uint8_t(x);
      moduleState.vibratoDepth[c] = uint8_t(y);
      for (int t = 2; t <= last; ++t) {
        VibratoStep(c, t, octave);
        plan[t]->volume = plan[t - 1]->volume;
        plan[t]->send = true;
      }
      break;
    case kVibratoSlide:
      for (int t = 2; t <= last; ++t) {
        VibratoStep(c, t, octave);
        plan[t]->volume = SlideVolume(plan[t - 1]->volume, x, y);
        plan[t]->send = true;
      }
      break;
    case kPortaSlide: {
      const double step = PortamentoSetUp(c, note, info);
      const double target = moduleState.portamentoTarget[c];
      const double from = moduleState.currentState[c].frequency;
      first.frequency = from;
      first.fullUpdate = false;
      first.send = true;
      for (int t = 2; t <= last; ++t) {
        plan[t]->frequency = PortamentoTick(plan[t - 1]->frequency, from, target, step);
        plan[t]->volume = SlideVolume(plan[t - 1]->volume, x, y);
        plan[t]->send = true;
      }
      break;
    }
    case kTremolo: {
      // Ours: the volume swings by x a tick (at least 1) between centre - 4y and centre + 4y,
      // every tick sent, the swing carried on from row to row until the next note.
      const int rate = std::max(x, 1);
      const int centre = moduleState.tremoloCentre[c], depth = 4 * y;
      for (int t = 2; t <= last; ++t) {
        int v = plan[t - 1]->volume + moduleState.tremoloStep[c] * rate;
        if (v >= centre + depth) {
          v = centre + depth;
          moduleState.tremoloStep[c] = -1;
        } else if (v <= centre - depth) {
          v = centre - depth;
          moduleState.tremoloStep[c] = 1;
        }
        if (v > 64) {
          v = 64;
          moduleState.tremoloStep[c] = -1;
        } else if (v < 0) {
          v = 0;
          moduleState.tremoloStep[c] = 1;
        }
        plan[t]->volume = uint8_t(v);
        plan[t]->frequency = plan[t - 1]->frequency;
        plan[t]->send = true;
      }
      break;
    }
    default:
      break;  // A, B, C and S act on the row; the rest are not played
  }
}

void WriteTotalLevel(uint8_t reg, uint8_t level, int v) {
  WriteOpl(reg, uint8_t((level & 0xC0) | (63 - (v * (63 - (level & 0x3F))) / 64)));
}

}  // namespace

void FillMusicTable() {
  musicState.musicTable = {{
      {1, 1, {{{0x1444FC, 12434}}}},
      {1, 1, {{{0x1636FA, 13746}}}},
      {3, 1, {{{0x1549C2, 17618}, {0x166CAC, 17810}, {0x16B23E, 7714}}}},
      {0, 1, {}},
      {1, 1, {{{0x15BCB6, 15474}}}},
      {1, 1, {{{0x15F928, 15826}}}},
      {5,
       1,
       {{{0x14758E, 36002},
         {0x171BD4, 13970},
         {0x16FC52, 8066},
         {0x150230, 18322},
         {0x16D060, 11250}}}},
      {1, 1, {{{0x158E94, 11810}}}},
  }};
}

void InitMusicPlayer() {
  musicState.musicWorkVolume = 100;
  musicState.musicPlaying = false;
  musicState.musicFading = false;
  musicState.orderSnapshot = 0;
  musicState.rowSnapshot = 0;
  musicState.lastOrder = 0;
}

void WriteOpl(uint8_t reg, uint8_t value) {
  if (musicState.musicWriteTap) musicState.musicWriteTap(reg, value);
  pc::Machine& m = pc::TheMachine();
  m.Out(0x388, reg);
  for (int k = 0; k < musicState.fmIndexDelay; ++k) m.In(0x388);
  m.Out(0x389, value);
  for (int k = 0; k < musicState.fmDataDelay; ++k) m.In(0x389);
}

void LoadModule(std::string_view fileName, uint32_t position) {
  pc::Machine& m = pc::TheMachine();
  uint16_t handle = 0;
  if (m.DosOpen(fileName.substr(0, 12), pc::OpenMode::kRead, handle) != pc::kDosOk) {
    SoundFileExit(true, DataFileProblem("cannot be opened for the music", 0, 0));
  }
  std::memset(moduleState.moduleBuffer, 0, sizeof moduleState.moduleBuffer);
  uint32_t reached = 0, done = 0;
  // A module near the end of the file is read short; that is no error.
  bool ok = m.DosSeek(handle, int32_t(position), pc::SeekOrigin::kStart, reached) == pc::kDosOk &&
            m.DosRead(handle, moduleState.moduleBuffer, kModuleBufferSize, done) == pc::kDosOk;
  if (m.DosClose(handle) != pc::kDosOk) ok = false;
  if (!ok) {
    SoundFileExit(true,
                  DataFileProblem("cannot be read for the music", position, kModuleBufferSize));
  }
  ParseModule();
}

void StartMusic(std::string_view fileName, uint32_t position) {
  musicState.musicPlaying = false;  // the tick leaves the player alone while it is rebuilt
  musicState.musicPosition = position;
  LoadModule(fileName, position);
  BeginPlaying();
}

void StartMusicFromMemory(const uint8_t* data, size_t size) {
  musicState.musicPlaying = false;
  musicState.musicPosition = 0;
  std::memset(moduleState.moduleBuffer, 0, sizeof moduleState.moduleBuffer);
  if (size > 0) std::memcpy(moduleState.moduleBuffer, data, std::min(size, kModuleBufferSize));
  ParseModule();
  BeginPlaying();
}

void StopMusic() {
  musicState.musicPlaying = false;
  musicState.musicFading = false;
  for (int c = 0; c < kChannels; ++c) {
    NoteOut(c, 1, 4, 0, 0.0, false);
    WriteOpl(uint8_t(0xB0 + c), 0);
  }
}

void MusicTick() {
  for (int c = 0; c < kChannels && musicState.tickInRow <= kPlanTicks; ++c) {
    const ChannelState& entry = moduleState.tickPlan[musicState.tickInRow][c];
    if (!entry.send) continue;
    NoteOut(c, moduleState.tickPlan[1][c].instrument, moduleState.tickPlan[1][c].octave,
            entry.volume, entry.frequency, entry.fullUpdate);
    moduleState.currentState[c].volume = entry.volume;
    moduleState.currentState[c].frequency = entry.frequency;
  }
  if (musicState.tickInRow + 1 > musicState.speed) {
    musicState.tickInRow = 1;
    if (++musicState.rowPos > 63) {
      musicState.rowPos = 0;
      ++musicState.orderPos;
      while (OrderAt(musicState.orderPos) == kOrderMarker) ++musicState.orderPos;
      if (OrderAt(musicState.orderPos) == kOrderEnd) musicState.orderPos = 0;
    }
    moduleState.currentPattern = OrderAt(musicState.orderPos);
  } else {
    ++musicState.tickInRow;
  }
  if (musicState.tickInRow == 1) ProcessRow();
}

void MusicTimerWork() {
  if (!musicState.musicPlaying) return;
  musicState.orderSnapshot = musicState.orderPos;
  musicState.rowSnapshot = musicState.rowPos;
  MusicTick();
  if (musicState.musicFading && musicState.masterVolume > 0) --musicState.masterVolume;
}

void NoteOut(int channel, uint8_t instrument, uint8_t octave, uint8_t volume, double frequency,
             bool fullUpdate) {
  if (instrument == 0 || channel < 0 || channel >= kChannels) return;
  const uint8_t* ins = Instrument(instrument);
  const uint8_t* d = ins + kOplBytesAt;
  const uint8_t mod = kModulator[channel], car = kCarrier[channel];
  if (fullUpdate) {
    WriteOpl(0x01, 0x20);  // waveform select on
    WriteOpl(0xBD, 0);     // no rhythm mode
    WriteOpl(uint8_t(0xB0 + channel), 0);
    WriteOpl(uint8_t(0x20 + mod), d[0]);
  }
  const int v = (musicState.musicWorkVolume * ((musicState.masterVolume * volume) / 64)) / 100;
  // In additive mode the modulator sounds too, so it follows the volume as well.
  if (d[10] & 1) {
    WriteTotalLevel(uint8_t(0x40 + mod), d[2], v);
  } else {
    WriteOpl(uint8_t(0x40 + mod), d[2]);
  }
  if (fullUpdate) {
    WriteOpl(uint8_t(0x60 + mod), d[4]);
    WriteOpl(uint8_t(0x80 + mod), d[6]);
    WriteOpl(uint8_t(0xE0 + mod), d[8]);
    WriteOpl(uint8_t(0xC0 + channel), d[10]);
    WriteOpl(uint8_t(0x20 + car), d[1]);
  }
  WriteTotalLevel(uint8_t(0x40 + car), d[3], v);
  if (fullUpdate) {
    WriteOpl(uint8_t(0x60 + car), d[5]);
    WriteOpl(uint8_t(0x80 + car), d[7]);
    WriteOpl(uint8_t(0xE0 + car), d[9]);
  }
  const int32_t f = NearestInteger(frequency * 524288 / 49716);
  WriteOpl(uint8_t(0xA0 + channel), uint8_t(f & 0xFF));
  const int32_t block = (OctaveOffset(ins) + octave) * 4 + f / 256 + 0x20;
  WriteOpl(uint8_t(0xB0 + channel), uint8_t(block & 0xFF));  // key on
}

void ProcessRow() {
  std::memcpy(moduleState.tickPlan, moduleState.planTemplate, sizeof moduleState.tickPlan);
  bool jump = false;
  for (int c = 0; c < kChannels; ++c) {
    uint8_t* cell = Cell(moduleState.currentPattern, musicState.rowPos, c);
    // A fade turns every cell into a slow slide down, at most from the master volume; the
    // pattern keeps the change.
    if (musicState.musicFading) {
      const uint8_t defaultVolume =
          Instrument(moduleState.currentState[c].instrument)[kDefaultVolumeAt];
      if (musicState.masterVolume < cell[2] && musicState.masterVolume < defaultVolume)
        cell[2] = musicState.masterVolume;
      cell[3] = kVolumeSlide;
      cell[4] = 0x01;
    }
    const uint8_t note = cell[0], volume = cell[2], command = cell[3];
    uint8_t info = cell[4];
    int start = 1;
    if (info != 0) {
      moduleState.currentState[c].infoMemory = info;
    } else {
      info = moduleState.currentState[c].infoMemory;
    }
    const int x = info >> 4, y = info & 0x0F;
    switch (command) {
      case kSetSpeed:
        musicState.speed = info;
        break;
      case kJumpToOrder:
        jump = true;
        musicState.orderPos = int16_t(info - 1);
        break;
      case kBreakPattern:
        jump = true;
        break;
      case kSpecial:
        if (x == kNoteDelay) start = 1 + y;
        break;
      default:
        break;
    }

    ChannelState& first = moduleState.tickPlan[1][c];
    ChannelState& at = moduleState.tickPlan[start][c];
    first.instrument = cell[1] != 0 ? cell[1] : moduleState.currentState[c].instrument;
    if (IsRealNote(note)) {
      first.octave = note >> 4;
      at.frequency = kNoteFrequency[note & 0x0F];
      at.send = true;
      at.fullUpdate = true;
      at.volume = volume != kNoVolume ? volume : Instrument(first.instrument)[kDefaultVolumeAt];
      moduleState.vibratoDirection[c] = 1;
      moduleState.vibratoCentre[c] = at.frequency;
      moduleState.tremoloStep[c] = 1;
      moduleState.tremoloCentre[c] = at.volume;
    } else {
      // No note, and a note-off alike: the voice goes on sounding.
      first.octave = moduleState.currentState[c].octave;
      const uint8_t last = moduleState.currentState[c].lastCommand;
      const bool wasVibrato = last == kVibrato || last == kVibratoSlide;
      const bool isVibrato = command == kVibrato || command == kVibratoSlide;
      if (wasVibrato && !isVibrato) {
        at.frequency = moduleState.vibratoCentre[c];
        at.send = true;
      } else {
        at.frequency = moduleState.currentState[c].frequency;
      }
      if (volume == kNoVolume) {
        at.volume = moduleState.currentState[c].volume;
      } else {
        at.volume = volume;
        at.send = true;
      }
    }
    const double u = info / (2.5 * at.frequency * Pow2(2 - first.octave));
    ApplyCommand(c, command, note, info, u);
    moduleState.currentState[c].instrument = first.instrument;
    moduleState.currentState[c].octave = first.octave;
    moduleState.currentState[c].lastCommand = command;
  }
  if (jump) musicState.rowPos = 63;  // the next row is row 0 of the next order
}

void PlayMusicGroup(uint8_t group) {
  if (musicState.musicEnabledSwitch && !*musicState.musicEnabledSwitch) return;
  if (group < 1 || group > kMusicGroupCount) return;
  MusicGroup& g = musicState.musicTable[group - 1];
  if (g.count == 0) return;
  const uint8_t count = std::min<uint8_t>(g.count, kMaxGroupPieces);
  if (g.next < 1 || g.next > count) g.next = 1;
  const uint8_t piece = g.next;
  StartMusic(kMusicFile, g.pieces[piece - 1].position);
  g.next = uint8_t(piece % count + 1);
}
