// The battle's sound: the rules' sound hooks on the effects bank and the sample output,
// and whether the series plays effects at all.
#pragma once

#include "rules/battle_state.h"

// Hands the configuration's effects volume, switch and rate to the sound unit; the battle
// and the farewell take them just before they play.
void TakeSoundSettings();
// A sound device is working and effects are switched on: the series runs in sample mode.
bool BattleSoundOn();
// Points the sound hooks of `h` at the effect mix; they do nothing while BattleSoundOn is
// false (the timer is then not in sample mode either).
void SetBattleSoundHooks(BattleHooks& h);
