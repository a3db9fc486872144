// The sound-device codes: what the configuration stores, what the setup program chooses and
// what the sound unit plays by.
#pragma once

#include <cstdint>

enum SoundDeviceCode : uint8_t { kSoundNone = 0, kSoundCovox = 1, kSoundBlaster = 2 };
