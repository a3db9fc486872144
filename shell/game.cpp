// The game program itself: the start-up order, the main program and the way out.
#include "shell/game.h"

#include "battle/battle_sound.h"
#include "intro/credits.h"
#include "intro/intro_story.h"
#include "pc/machine.h"
#include "screen/pictures.h"
#include "settings/config.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "sys/effects.h"
#include "sys/music.h"
#include "sys/sound.h"
#include "sys/timer.h"

void RunGame(const std::vector<std::string>& arguments) {
  pc::Machine& m = pc::TheMachine();
  // An initialised global of the program: every run starts from it.
  idleLimit = 100;

  // The units, in the order they depend on each other.
  CheckMemory();
  InitTimerUnit();
  ResetSoundUnit();
  InitEffectsUnit();

  // The main program.
  CheckVga();
  ParseCommandLine(arguments);
  LoadConfig();
  // The game's share of loading the settings: the player's working volume and switch, and
  // the fixed table of music groups, which the file holds no part of.
  musicState.musicWorkVolume = config.musicVolume;
  musicState.musicEnabledSwitch = &config.musicEnabled;
  FillMusicTable();
  soundState.sampleDevice = config.soundDevice;
  soundState.samplePort = config.soundPort;
  InitSoundDevice();
  // A second window close ends at once, but not without the settings.
  m.SetForcedExitHandler([] { SaveConfig(); });
  // The chip is silenced once, whatever a previous program left playing.
  StopMusic();
  ShowTitlePicture();
  if (RunCredits()) RunIntroStory();

  PlayMusicGroup(3);
  RunMainMenu();

  SaveConfig();
  pc::Regs regs;
  regs.ax = 0x0003;
  m.Interrupt(0x10, regs);
  ShowExitNotice();
  // The notice stays on screen while the farewell plays.
  if (soundState.sampleDevice != kSoundNone) {
    TakeSoundSettings();
    PlayClosingSample();
  }
  RestoreTimer();
}
