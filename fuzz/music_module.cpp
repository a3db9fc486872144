// Any bytes as a music module: the player must neither crash nor read outside its buffers,
// whatever the counts, parapointers, packed rows and commands say, fading or not.
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"
#include "sys/music.h"
#include "sys/timer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pc::Machine machine;
  pc::SetTheMachine(&machine);
  // The card's settling reads are timing, not what is explored here.
  musicState.fmIndexDelay = 0;
  musicState.fmDataDelay = 0;
  InitMusicPlayer();
  StartMusicFromMemory(data, size);
  // 160 ticks: some rows of every speed, and at speed 1 past the end of most patterns.
  for (int tick = 1; tick <= 160; ++tick) {
    if (tick == 120) musicState.musicFading = true;
    MusicTimerWork();
  }
  StopMusic();
  pc::SetTheMachine(nullptr);
  return 0;
}
