// `korvanta music-log FILE.s3m --ticks N`: loads the module as the player does, starts it and
// prints every register write of N ticks, one a line: TICK REG VAL (REG and VAL in two
// lowercase hex digits; TICK 0 before the first tick, N + 1 for the stop with --stop-at-end).
#include "app/music_log.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "app/arena_inputs.h"
#include "app/user_files.h"
#include "host/common/safe_write.h"
#include "pc/machine.h"
#include "sys/music.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr std::streamsize kModuleBufferSize = 40000;

uint32_t logTick = 0;
std::string logText;

void LogWrite(uint8_t reg, uint8_t value) {
  char line[32];
  const int n = std::snprintf(line, sizeof line, "%u %02x %02x\n", logTick, reg, value);
  logText.append(line, size_t(n));
  if (logText.size() >= (1u << 16)) {
    std::fwrite(logText.data(), 1, logText.size(), stdout);
    logText.clear();
  }
}

}  // namespace

int MusicLogCommand(const std::vector<std::string>& args) {
  CLI::App app{"The FM register writes of a music module, tick by tick (TICK REG VAL)."};
  std::string file;
  uint32_t ticks = 0;
  int workVolume = 100;
  uint32_t fadeFrom = 0;
  bool stopAtEnd = false;
  std::string position = "0";
  app.add_option("FILE", file, "module (.s3m); up to 40 000 bytes are read from --position")
      ->required();
  app.add_option("--ticks", ticks, "50 Hz ticks to play")->required();
  app.add_option("--work-volume", workVolume, "the player's working volume in percent")
      ->check(CLI::Range(0, 255))
      ->capture_default_str();
  app.add_option("--fade-from-tick", fadeFrom, "start the fade-out just before this tick")
      ->check(CLI::PositiveNumber);
  app.add_flag("--stop-at-end", stopAtEnd, "stop the music after the last tick");
  app.add_option("--position", position,
                 "where the module starts in FILE, decimal or 0x hex (a piece of the data file)")
      ->capture_default_str();
  if (const int s = ParseArenaCommand(app, "music-log", args)) return s < 0 ? kExitOk : s;

  size_t used = 0;
  unsigned long offset = 0;
  try {
    offset = std::stoul(position, &used, 0);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != position.size() || offset > 0xFFFFFFFFul) {
    std::cerr << "music-log: --position needs a byte offset, not "
              << host::EscapeForTerminal(position) << '\n';
    return kExitUsage;
  }
  // As the player's loader does: a position past the end gives an empty module. Only a
  // regular file: a FIFO or a device could block or never end.
  std::optional<std::vector<uint8_t>> read =
      ReadHostRange(file, offset, static_cast<size_t>(kModuleBufferSize));
  if (!read) {
    std::cerr << "music-log: cannot read " << host::EscapeForTerminal(file) << '\n';
    return kExitUsage;
  }
  std::vector<uint8_t> module = std::move(*read);

  // The player talks to the chip through the machine's ports; no window, no data file.
  pc::Machine machine;
  pc::SetTheMachine(&machine);
  InitMusicPlayer();
  musicState.musicWorkVolume = uint8_t(workVolume);
  musicState.musicWriteTap = LogWrite;
  logTick = 0;
  StartMusicFromMemory(module.data(), module.size());
  for (uint32_t t = 1; t <= ticks; ++t) {
    logTick = t;
    if (t == fadeFrom) musicState.musicFading = true;
    MusicTimerWork();
  }
  if (stopAtEnd) {
    logTick = ticks + 1;
    StopMusic();
  }
  musicState.musicWriteTap = nullptr;
  pc::SetTheMachine(nullptr);
  std::fwrite(logText.data(), 1, logText.size(), stdout);
  logText.clear();
  std::fflush(stdout);
  return kExitOk;
}
