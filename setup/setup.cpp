// The setup program.
#include "setup/setup.h"

#include <string_view>

#include "base/console.h"
#include "base/data_file.h"
#include "base/fatal_exit.h"
#include "pc/machine.h"
#include "screen/fonts.h"
#include "settings/config.h"
#include "sys/input.h"
#include "sys/keyboard.h"

namespace {

// A port that stays silent costs about a tenth of a second: 100 reads of at most 1 ms each.
constexpr int kDspReads = 100;
// A card that never raises its data-ready bit would keep a read waiting for ever; one
// millisecond is far longer than a DSP takes to answer.
constexpr uint64_t kDspReadWait = pc::kPitHz / 1000;

constexpr std::string_view kNoVgaMessage = "Bez VGA ani rusz.";
constexpr std::string_view kFileErrorMessage = "Blad przy odczycie/zapisie pliku.";

using namespace char_code;
constexpr uint8_t kUpScan = 72;
constexpr uint8_t kDownScan = 80;

// The highlight turns the texts' colour into a brighter one within the option's band.
constexpr uint8_t kTextColour = 235;
// Must differ from kTextColour, or RecolourBand could not undo the highlight.
constexpr uint8_t kHighlightColour = 237;
constexpr int kBandLeft = 97, kBandRight = 222;

// The frame: one row of corner, edge and corner glyphs of the interface sheet at column 9.
constexpr int kFrameColumn = 9;
// With its two corners a row is 14 cells, pixels 90 to 229; the band of 97 to 222 stays 7 pixels
// inside on either side.
constexpr int kFrameInner = 12;

// The text is in small-font codes, so some signs stand for other glyphs, and a space, being
// outside 48..100, draws the blank. dx centres each text on x = 161: 13 characters are 78 pixels
// wide and start at 107 + 15 = 122.
struct OptionText {
  std::string_view text;
  int row;
  int8_t dx;
};
constexpr OptionText kOptionTexts[4] = {
    {"KARTA SOUND BLASTER", 8, -3},
    {"COVOX NA LPT1", 9, 15},
    {"COVOX NA LPT2", 10, 15},
    {"cADNYCH HA^AS`W", 11, 9},
};
constexpr int kOptionColumn = 10;
// Puts a text's top at 10 row + 5, the first line of its band in RecolourBand; change the two
// together.
constexpr int8_t kOptionDy = -2;

// Where the palette is put for the BIOS's block write: free conventional memory.
constexpr uint16_t kPaletteSegment = 0x9000;

// The BIOS returns the active display's code in BL; 7 and 8 are VGA with a monochrome and a colour
// monitor.
bool HasVga() {
  pc::Regs regs;
  regs.ax = 0x1A00;
  pc::TheMachine().Interrupt(0x10, regs);
  return regs.bl() == 7 || regs.bl() == 8;
}

void SetVideoMode(uint16_t mode) {
  pc::Regs regs;
  regs.ax = mode;
  pc::TheMachine().Interrupt(0x10, regs);
}

// The BIOS takes the table from ES:DX, so the palette is first copied into the machine's memory,
// three bytes a register.
void SetAllColours(const Palette& palette) {
  pc::Machine& m = pc::TheMachine();
  for (size_t i = 0; i < palette.size(); ++i) m.Poke8(kPaletteSegment, uint16_t(i), palette[i]);
  pc::Regs regs;
  regs.ax = 0x1012;
  regs.bx = 0;
  regs.cx = 256;
  regs.es = kPaletteSegment;
  regs.dx = 0;
  m.Interrupt(0x10, regs);
}

void DrawFrameRow(int row, uint8_t left, uint8_t inner, uint8_t right) {
  std::string line(1, char(left));
  line.append(kFrameInner, char(inner));
  line.push_back(char(right));
  DrawCellText(kFrameColumn, row, line);
}

// Needs mode 13h and the interface sheet in SheetBuffer. The frame goes first because its cells
// are opaque and would cover the texts.
void DrawSetupScreen() {
  DrawFrameRow(4, 154, 155, 156);
  for (int row = 5; row <= 12; ++row) DrawFrameRow(row, 186, 187, 188);
  DrawFrameRow(13, 218, 219, 220);
  DrawSmallText(10, 4, "TORVEX", 5, 8);
  DrawSmallText(11, 5, "KONFIGURACJA", 7, 8);
  for (const OptionText& o : kOptionTexts) {
    DrawSmallText(kOptionColumn, o.row, o.text, o.dx, kOptionDy);
  }
}

void RecolourBand(int option, uint8_t from, uint8_t to) {
  uint8_t* vram = pc::TheMachine().Vram();
  for (int y = 75 + 10 * option; y <= 84 + 10 * option; ++y) {
    for (int x = kBandLeft; x <= kBandRight; ++x) {
      uint8_t& pixel = vram[y * 320 + x];
      if (pixel == from) pixel = to;
    }
  }
}

// One DSP read: waits (boundedly) for the data-ready bit, then reads the data port.
uint8_t ReadDspByte(uint16_t port) {
  pc::Machine& m = pc::TheMachine();
  const uint64_t deadline = m.Now() + kDspReadWait;
  while (!(m.In(port + 0x0E) & 0x80) && m.Now() < deadline) m.Idle();
  // After a timeout the port is read all the same; TestDspPort judges the byte by its value.
  return m.In(port + 0x0A);
}

}  // namespace

// Resets the DSP by writing 1 and then 0 to base + 6; a DSP that is present answers with AAh.
// Other bytes are skipped, and an answer that comes only on the last read does not count.
bool TestDspPort(uint16_t port) {
  pc::Machine& m = pc::TheMachine();
  m.Out(port + 6, 1);
  WaitFramesOrKey(1);
  m.Out(port + 6, 0);
  for (int read = 1; read <= kDspReads; ++read) {
    if (ReadDspByte(port) == 0xAA) return read < kDspReads;
  }
  return false;
}

// The first port that answers wins. kLastScanPort doubles as the result for no card found, which
// MakeSetupOptions turns into an unavailable option.
uint16_t ScanSoundBlaster() {
  for (uint16_t port = kFirstScanPort; port < kLastScanPort; port += 0x10) {
    if (TestDspPort(port)) return port;
  }
  // The last port is tested too, but the scan ends there whatever it answered.
  TestDspPort(kLastScanPort);
  return kLastScanPort;
}

// The order must match kOptionTexts, since the menu's number picks the entry. The BIOS data area
// holds 0 for a missing parallel port. The last option is available whatever the hardware, so the
// menu can always be left.
SetupOptions MakeSetupOptions(uint16_t scanPort) {
  pc::Machine& m = pc::TheMachine();
  const uint16_t lpt1 = m.Peek16(0x0040, pc::kLptBase1);
  const uint16_t lpt2 = m.Peek16(0x0040, pc::kLptBase2);
  return {{
      {kSoundBlaster, scanPort, scanPort < kLastScanPort},
      {kSoundCovox, lpt1, lpt1 != 0},
      {kSoundCovox, lpt2, lpt2 != 0},
      {kSoundNone, 0x220, true},
  }};
}

int RunSetupMenu(const SetupOptions& options) {
  // Options count from 1. The highlight may rest on an unavailable one, where Enter does nothing.
  int option = 2;
  for (;;) {
    RecolourBand(option, kTextColour, kHighlightColour);
    const uint8_t key = GetKey();
    RecolourBand(option, kHighlightColour, kTextColour);
    if (key == kEnter) {
      if (options[option - 1].available) return option;
    } else if (key == 0) {
      // GetKey's 0 announces an extended key, with its scan code in extendedScan. The highlight
      // stops at either end.
      if (extendedScan == kUpScan && option > 1) --option;
      if (extendedScan == kDownScan && option < 4) ++option;
    }
  }
}

// The checks and reads that may fail come before the graphics mode, so their messages appear on
// the text screen. Loading the settings first keeps every field but the sound device and port as
// it was.
int RunSetup() {
  if (!HasVga()) {
    WriteConsoleLine(kNoVgaMessage);
    return kSetupNoVga;
  }
  if (!TryLoadConfig()) {
    SayReason(ConfigProblem());
    WriteConsoleLine(kFileErrorMessage);
    return kSetupFileError;
  }
  const SetupOptions options = MakeSetupOptions(ScanSoundBlaster());

  Palette palette;
  if (const DataFileResult r =
          TryReadDataFile({{SlotPosition(kInterfaceSlot), SheetBuffer, kInterfaceSheetSize},
                           {SlotPalettePosition(kInterfaceSlot), palette.data(), palette.size()}});
      r != kDataOk) {
    SayReason(r == kDataOpenFailed ? DataFileProblem("cannot be opened", 0, 0)
                                   : DataFileProblem("cannot be read", SlotPosition(kInterfaceSlot),
                                                     kInterfaceSheetSize));
    WriteConsoleLine(kFileErrorMessage);
    return kSetupFileError;
  }
  SetVideoMode(0x0013);
  // Must follow the mode change, which loads the BIOS's own colours.
  SetAllColours(palette);
  DrawSetupScreen();
  const SetupOption& chosen = options[RunSetupMenu(options) - 1];
  config.soundDevice = chosen.device;
  config.soundPort = chosen.port;
  // Back to text before saving, so that a failure can be read on the console.
  SetVideoMode(0x0003);

  if (!TrySaveConfig()) {
    SayReason(ConfigProblem());
    WriteConsoleLine(kFileErrorMessage);
    return kSetupFileError;
  }
  return kSetupSaved;
}
