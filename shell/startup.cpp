// The start-up frame of the game.
#include "shell/startup.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "base/console.h"
#include "base/fatal_exit.h"
#include "pc/machine.h"
#include "sys/music.h"
#include "sys/timer.h"

// MenuInput compares this with a count that grows about every 2.4 s, so 100 starts a demo after
// roughly four minutes.
uint8_t idleLimit = 100;

namespace {

constexpr uint32_t kMemoryNeeded = 350000;
constexpr int kMemoryExitStatus = 8;
constexpr uint8_t kNoVga = 3;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

// A whole decimal number in 16 bits, with an optional sign, and nothing else.
bool ParseInt16(const std::string& text, int16_t& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars accepts a minus but no plus, so the plus is skipped by hand; without the second
  // test "+-5" would pass as -5.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return false;
  }
  const auto [end, error] = std::from_chars(first, last, value);
  // An empty text or 40000 gives an error, and "12x" stops before the end.
  return error == std::errc() && end == last;
}

struct Tunable {
  int16_t low, high;
  void (*store)(int16_t value);
};

// An entry's place is its argument's place on the command line. The limits also keep the casts
// from losing anything: 250 still fits the 8 bits of idleLimit.
const std::array<Tunable, 4> kTunables = {{
    {3, 250, [](int16_t v) { idleLimit = uint8_t(v); }},
    {1, 6, [](int16_t v) { musicState.fmIndexDelay = uint16_t(v); }},
    {1, 36, [](int16_t v) { musicState.fmDataDelay = uint16_t(v); }},
    {50, 250, [](int16_t v) { timerState.sampleDivisorBase = uint16_t(v); }},
}};

}  // namespace

void CheckMemory() {
  pc::Machine& m = pc::TheMachine();
  const uint32_t largest = m.DosLargestFreeBlock();
  if (largest >= kMemoryNeeded) {
    m.DosSetCtrlBreak(false);
    return;
  }
  // With 300000 bytes free the message asks for 50000 more.
  WriteConsoleLine("Potrzebujesz o " + std::to_string(kMemoryNeeded - largest) +
                   " bajtow wolnej pamieci wiecej.");
  m.Terminate(kMemoryExitStatus);
}

void CheckVga() {
  pc::Regs regs;
  // Function 1Ah of the video BIOS reads the display combination and returns the active display in
  // BL.
  regs.ax = 0x1A00;
  pc::TheMachine().Interrupt(0x10, regs);
  // Active display: 7 VGA with a monochrome monitor, 8 VGA with a colour one.
  if (regs.bl() != 7 && regs.bl() != 8) FatalExit(kNoVga);
}

void ParseCommandLine(const std::vector<std::string>& arguments) {
  // A bad or out-of-range argument is passed over without shifting the rest: "5 9 10" sets
  // idleLimit to 5, leaves fmIndexDelay alone and sets fmDataDelay to 10. Arguments past the
  // fourth are ignored.
  for (size_t k = 0; k < kTunables.size() && k < arguments.size(); ++k) {
    int16_t value = 0;
    const Tunable& t = kTunables[k];
    if (ParseInt16(arguments[k], value) && value >= t.low && value <= t.high) t.store(value);
  }
}

void ShowExitNotice() {
  static constexpr std::array<std::pair<uint8_t, std::string_view>, 13> kNotice = {{
      {0, "KORVANTA - pojedynki programowanych czolgow. Dziekujemy za wspolna gre!"},
      {2, " "},
      {3, ""},
      {4, ""},
      {5, " Malo nawet istotne jest to, iz bedziesz wowczas w zgodzie z prawem,"},
      {6, "ale dostaniesz kupe drobiazgow - od instrukcji po ladne pudelko,"},
      {7, "ktorymi bedziesz sie mogl pochwalic."},
      {8, " Jednak ponad wszystko dasz zarobic ludziom, ktorzy te gre napisali i"},
      {9, "wydali, a wiec umozliwisz im dalsza egzystencje (na czczo sie umiera),"},
      {10, "przekonasz, ze warto robic gry miast pluskiewek (warto = oplaca),"},
      {11, "umozliwisz robienie dalszych gier (sprzet uzywany przy produkcji gry"},
      {12, "kosztuje jakby wiecej niz podobny do grania)."},
      {13, "                                                   Dziekujemy."},
  }};
  // This goes straight into text memory, so RunGame sets text mode 3 first.
  for (const auto& [row, text] : kNotice) WriteTextRow(row, text);
}

void WriteTextRow(uint8_t row, std::string_view text) {
  if (row >= kTextRows) return;
  pc::Machine& m = pc::TheMachine();
  const uint16_t textSegment = pc::kTextBuffer >> 4;
  // Column i gets character i; whatever would run past the row's end is left out rather
  // than spilling into the next row.
  const size_t count = std::min<size_t>(text.size(), kTextColumns - 1);
  // Counting from 1 leaves column 0 untouched. A cell has two bytes, and only the character is
  // written, so the colours stay: row 2, column 1 is offset 322.
  for (size_t i = 1; i <= count; ++i) {
    m.Poke8(textSegment, uint16_t(row * kTextColumns * 2 + 2 * i), uint8_t(text[i - 1]));
  }
}
