// The game's ways out on a failure it cannot recover from.
#include "base/fatal_exit.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "base/console.h"
#include "pc/machine.h"

namespace {

constexpr std::array<std::string_view, 6> kFatalMessages = {
    "Nie moge otworzyc pliku danych KORVANTA.DAT.",
    "Blad odczytu z pliku danych KORVANTA.DAT.",
    "Bez VGA ani rusz.",
    "Thanx for playing Vomb.",
    "Za malo wolnej pamieci.",
    "Blad przy otwarciu/odczycie/zapisie/zamknieciu pliku uzytkownika.",
};

// Exit statuses of the ends that are not the fatal codes themselves.
constexpr int kSoundFileExitStatus = 7;
constexpr int kUnknownFatalStatus = 255;

void (*exitRestore)() = nullptr;

void Restore() {
  if (exitRestore) exitRestore();
}

void SwitchToTextMode() {
  pc::Regs regs;
  regs.ax = 0x0003;
  pc::TheMachine().Interrupt(0x10, regs);
}

}  // namespace

void SetExitRestore(void (*restore)()) { exitRestore = restore; }

void FatalExit(uint8_t code) {
  pc::Machine& m = pc::TheMachine();
  Restore();
  // The mode switch clears the screen to light grey on black; only the characters are
  // written, from the second column of the top row, so they keep that colour.
  SwitchToTextMode();
  const bool known = code >= 1 && code <= kFatalMessages.size();
  if (known) {
    const std::string_view message = kFatalMessages[code - 1];
    const uint16_t textSegment = pc::kTextBuffer >> 4;
    for (size_t k = 1; k <= message.size(); ++k) {
      m.Poke8(textSegment, uint16_t(2 * k), uint8_t(message[k - 1]));
    }
  }
  // A failure is reported as one: the status is the message's code.
  m.Terminate(known ? code : kUnknownFatalStatus);
}

void SayReason(const std::string& reason) {
  if (!pc::TheMachine().HasHost()) return;
  std::fprintf(stderr, "%s: %s\n", pc::TheMachine().Settings().programName.c_str(), reason.c_str());
  std::fflush(stderr);
}

void FatalExit(uint8_t code, const std::string& reason) {
  SayReason(reason);
  FatalExit(code);
}

void SoundFileExit(bool restoreTimer, const std::string& reason) {
  SayReason(reason);
  SwitchToTextMode();
  WriteConsoleLine("Nieudana operacja odczytu pliku.");
  if (restoreTimer) Restore();
  pc::TheMachine().Terminate(kSoundFileExitStatus);
}
