// The FM music player: S3M modules with AdLib instruments, read from the data file and played
// on the OPL2's nine melodic voices at the timer's 50 Hz; the table of music groups the
// screens start by number, and the fade-out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// --- the music table (filled by LoadConfig) ---

inline constexpr int kMusicGroupCount = 8;
inline constexpr int kMaxGroupPieces = 5;

struct MusicPiece {
  uint32_t position;  // in the data file
  uint32_t size;      // bytes; the player reads up to a whole module buffer whatever it says
};
struct MusicGroup {
  uint8_t count;  // alternative pieces, 0..5
  uint8_t next;   // number of the piece to start next, 1..count
  std::array<MusicPiece, kMaxGroupPieces> pieces;
};
// Everything of the player that others see. [irq]: written by the timer interrupt's music work
// (MusicTimerWork), which runs on the game's thread from inside the machine's waits; [irq
// read]: read by it. The module in memory and the planned ticks are the unit's own.
struct MusicState {
  // Group g (1..8) is musicTable[g - 1]; the settings page lists the pieces group by group.
  std::array<MusicGroup, kMusicGroupCount> musicTable{};
  bool musicPlaying = false;  // [irq]
  // [irq] Set by any screen to let the music die away; StopMusic cancels it.
  bool musicFading = false;
  // [irq] Ticks per row, and the tick of the row being played (1..speed).
  uint8_t speed = 6;
  uint8_t tickInRow = 1;
  uint8_t rowPos = 0;             // [irq] 0..63
  int16_t orderPos = 0;           // [irq] index into the order list
  int16_t lastOrder = 0;          // index of the last order before the list's first marker or end
  uint8_t masterVolume = 64;      // [irq] 0..64, from the module; lowered by a fade-out
  uint8_t musicWorkVolume = 100;  // [irq read] percent, from musicVolume of the configuration
  // [irq] Position shown on the settings page: copied from orderPos and rowPos before each
  // tick.
  int16_t orderSnapshot = 0;
  uint8_t rowSnapshot = 0;
  // Data-file position of the piece started last.
  uint32_t musicPosition = 0;
  // The configuration's musicEnabled, which PlayMusicGroup obeys: the game points it at its
  // settings record when it loads them (the player sits below the settings). Null: enabled.
  const uint8_t* musicEnabledSwitch = nullptr;
  // [irq read] Status-port reads after an FM register index and after FM register data:
  // start-up tunables, given their defaults by the timer unit's start-up.
  uint16_t fmIndexDelay = 6;
  uint16_t fmDataDelay = 36;
  // [irq read] Sees every register write of the player (the register log and tests); null in
  // the game.
  void (*musicWriteTap)(uint8_t reg, uint8_t value) = nullptr;
};
extern MusicState musicState;
// Puts the fixed groups and pieces into musicTable, every piece's rotation back at 1.
void FillMusicTable();

// --- routines ---

// The player's start-up state: working volume 100, stopped, no fade, snapshot 0.
void InitMusicPlayer();
// One OPL register write through ports 388h/389h, with the chip's delays.
void WriteOpl(uint8_t reg, uint8_t value);
// Reads the module at `position` of the file into the module buffer and unpacks it.
void LoadModule(std::string_view fileName, uint32_t position);
// Loads a module and starts it from order 0, replacing any piece that plays.
void StartMusic(std::string_view fileName, uint32_t position);
// The same for a module already in memory (at most the module buffer's size is used).
void StartMusicFromMemory(const uint8_t* data, size_t size);
// Stops playing, cancels a fade-out and silences all nine voices.
void StopMusic();
// One 50 Hz step of the player: plays the planned tick and plans the next row when due.
void MusicTick();
// The timer's 50 Hz music work: the display snapshot, one MusicTick and the fade ramp,
// when music is playing.
void MusicTimerWork();
// Sends one voice's state to the chip.
void NoteOut(int channel, uint8_t instrument, uint8_t octave, uint8_t volume, double frequency,
             bool fullUpdate);
// Plans every tick of the row at rowPos of the current pattern.
void ProcessRow();
// Starts the next piece of group 1..8 in turn, when music is enabled.
void PlayMusicGroup(uint8_t group);
