// A scenario fought by the rules alone, prepared as the game's scenario selection prepares it:
// the opponent's program and the field the scenario names, and its start keys as the seven
// start values of the battle.
#pragma once

#include <string>

#include "app/arena_inputs.h"
#include "scenario/scenario_file.h"

struct ScenarioDuel {
  std::string name;    // the scenario, in capitals
  std::string folder;  // where its files were found
  Scenario scenario;
  ArenaProgram opponent;  // empty when the scenario's program is missing, as in the game
  bool opponentFound = false;
  ArenaField field;  // all grass when the scenario's field is missing
  bool fieldFound = false;
  // The program or the field is there but damaged, which stops the game with its fatal
  // message; empty when both load.
  std::string damage;
};

// NAME or NAME.scn of the current directory (else of the installed data folders), or
// PATH/NAME[.scn]; the program and field it names are looked for in the same folder, then in
// the installed data folders, as the game looks for them. Throws LoadError when the scenario
// cannot be read.
ScenarioDuel LoadScenarioDuel(const std::string& given);

// The start keys as the battle takes them: a key the scenario does not give is chosen as the
// game chooses it, and atoms it does not give are the player's own (`options.atoms`).
void ApplyScenarioStarts(const Scenario& scenario, ArenaOptions& options);
