// Any bytes as a music module: the player must neither crash nor read outside its buffers,
// whatever the counts, parapointers, packed rows and commands say, fading or not.
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"
#include "sys/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pc::Machine machine;
  pc::SetTheMachine(&machine);
  InitMusicPlayer();
  StartMusicFromMemory(data, size);
  for (int tick = 1; tick <= 400; ++tick) {
    if (tick == 300) musicFading = true;
    MusicTimerWork();
  }
  StopMusic();
  pc::SetTheMachine(nullptr);
  return 0;
}
