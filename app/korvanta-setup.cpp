// The korvanta-setup program: the sound-device setup in its window or headless.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "app/launch.h"
#include "host/common/safe_write.h"
#include "pc/machine.h"
#include "setup/setup.h"

namespace {

// Starts the sound-device setup on the emulated machine that the command line describes. main puts
// the host options and its own hardware options into one CLI app, lets the shared launch code
// parse and check them, and turns them into machine settings. A bad port ends the program before
// any host starts. RunOnHost then picks the window or the headless host and runs the callback
// there.
constexpr int kUsageStatus = 2;

constexpr const char* kHelp =
    "Korvanta setup " KORVANTA_VERSION
    ": finds the sound devices and stores the choice in korvanta.cfg.\n"
    "\n"
    "Usage:\n"
    "  korvanta-setup [OPTIONS]\n"
    "\n"
    "Run it in the folder you play in (where korvanta.cfg lives). It looks for a Sound\n"
    "Blaster card and the printer ports, and shows the devices it found: choose one with\n"
    "Up and Down and press Enter. Only the sound device and its port are changed in\n"
    "korvanta.cfg; every other setting stays as it was.\n"
    "\n"
    "Options:\n"
    "  -h, --help              show this text and leave\n"
    "      --version           show the version and leave\n"
    "      --play-folder       work in $XDG_DATA_HOME/korvanta (~/.local/share/korvanta),\n"
    "                          where the game plays when started from the desktop menu\n"
    "Window:\n"
    "      --fullscreen        start in full screen (Alt+Enter switches at any time)\n"
    "      --scale N           start with a 320N x 240N window (1..16, default 3)\n"
    "Without a window (for tests; script commands as in korvanta --help):\n"
    "      --headless          run on a virtual clock that jumps from event to event\n"
    "      --script FILE       input to feed the program\n"
    "      --snap-dir DIR      where snap and dump write (default: the current directory)\n"
    "      --max-seconds S     stop after S seconds of emulated time with exit status 9\n"
    "The emulated machine (default: a Sound Blaster at 220h and LPT1 at 378h):\n"
    "      --sound-blaster P   the card's port: 220, 240, 260, 270 ... (hexadecimal)\n"
    "      --no-sound-blaster  no card in the machine\n"
    "      --no-lpt1           no printer port\n"
    "      --no-vga            an older display card than VGA\n"
    "\n"
    "Exit status: 0 when the choice was stored; 1 without VGA; 2 when a file could not\n"
    "be read or written (korvanta.cfg is then left as it was), or for a bad command line;\n"
    "9 when --max-seconds ran out.\n";

}  // namespace

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  CLI::App app{"korvanta-setup"};
  // Removes CLI11's built-in help flag, which would clash with the -h,--help that AddHostOptions
  // adds next.
  app.set_help_flag();
  HostOptions options;
  AddHostOptions(app, options, false);
  bool noCard = false, noLpt1 = false, noVga = false;
  std::string cardPort;
  auto* cardOpt = app.add_option("--sound-blaster", cardPort);
  // Giving both is a parse error, so a port from the command line never meets a machine without a
  // card.
  app.add_flag("--no-sound-blaster", noCard)->excludes(cardOpt);
  app.add_flag("--no-lpt1", noLpt1);
  app.add_flag("--no-vga", noVga);
  const auto help = [](std::ostream& out) { out << kHelp; };
  if (int status; !ParseHostCommandLine("korvanta-setup", app, options, argc, argv, help, status))
    return status;

  pc::MachineSettings settings;
  settings.readOnlyDirs = ReadOnlyFolders(argv[0]);
  settings.soundBlaster = !noCard;
  settings.lpt1 = !noLpt1;
  settings.vga = !noVga;
  if (!cardPort.empty()) {
    size_t used = 0;
    unsigned long port = 0;
    try {
      port = std::stoul(cardPort, &used, 16);
    } catch (const std::exception&) {
      used = 0;
    }
    // The whole text must be one hexadecimal number: "220" uses all 3 characters and gives 0x220,
    // while "22x" stops after 2 and is refused. When stoul throws, used is 0, which cannot equal
    // the size of a non-empty text. Ports go in steps of 0x10, so 225 fails, and the upper bound
    // keeps the cast to uint16_t lossless.
    if (used != cardPort.size() || port < 0x100 || port > 0x3F0 || port % 0x10 != 0) {
      std::cerr << "korvanta-setup: --sound-blaster needs a port such as 220 or 240 "
                   "(hexadecimal, 100..3F0, in steps of 10)\n";
      return kUsageStatus;
    }
    settings.soundBlasterPort = uint16_t(port);
  }
  return RunOnHost("korvanta-setup", "korvanta-setup --headless", options, settings, [] {
    const int status = RunSetup();
    // Any status but kSetupSaved has to leave through Terminate, because the callback itself
    // returns nothing.
    if (status != kSetupSaved) pc::TheMachine().Terminate(status);
  });
}
