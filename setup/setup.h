// The setup program: finds the Sound Blaster by a DSP reset at each possible port, offers
// the sound devices the machine has on one screen, and stores the choice in korvanta.cfg.
#pragma once

#include <array>
#include <cstdint>

// Exit statuses: the choice stored, no VGA, or a file that could not be read or written
// (the configuration is then left as it was).
inline constexpr int kSetupSaved = 0;
inline constexpr int kSetupNoVga = 1;
inline constexpr int kSetupFileError = 2;

// The ports tried for the card, in steps of 10h. A card found only at the last one is not
// offered.
inline constexpr uint16_t kFirstScanPort = 0x1A0;
inline constexpr uint16_t kLastScanPort = 0x270;

struct SetupOption {
  uint8_t device;
  uint16_t port;
  bool available;
};
using SetupOptions = std::array<SetupOption, 4>;

// True when a DSP at `port` answers a reset with AAh within 99 reads.
bool TestDspPort(uint16_t port);
// The first port from 1A0h that passes, or 270h when none does.
uint16_t ScanSoundBlaster();
// The four options: the card at the scan's port, Covox on LPT1 and on LPT2, no sound.
SetupOptions MakeSetupOptions(uint16_t scanPort);
// The highlighted option (1..4) when Enter chose an available one: runs the menu's key loop
// on the drawn screen and returns the number of the option chosen.
int RunSetupMenu(const SetupOptions& options);

// The whole program on pc::TheMachine(); returns its exit status.
int RunSetup();
