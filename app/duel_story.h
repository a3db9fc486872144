// What happened in a duel, told from the rules' own hooks: the shots each tank fired and
// where they came down, the mines laid, the explosions and what set them off, who was
// destroyed by what, and the handlers entered. For `duel --explain` and `korvanta test`.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rules/arena.h"

struct StoryShot {
  int tank = 0;       // 1 or 2
  int turn = 0;       // the turn it was fired in
  bool fire = false;  // FIRE (over everything) or FILO (low)
  int fromX = 0, fromY = 0, dir = 0;
  // Where its flight ended: the cell it exploded on, struck, or came down on; -1 while in
  // the air when the duel ended.
  int endX = -1, endY = -1, endTurn = 0;
  int cells = 0;  // cells flown to where it ended
  enum Landing { kFlying, kExploded, kStruck, kSpent } landing = kFlying;
};

struct StoryMine {
  int tank = 0, turn = 0, x = 0, y = 0;
};

struct StoryBlast {
  int turn = 0, x = 0, y = 0;
  int shot = -1;        // index into shots, or -1
  bool onMine = false;  // the centre was a mine (driven onto, shot at, or set off otherwise)
  int mineLayer = 0;    // the tank that laid that mine, 0 for one of the field's
  bool barrel = false;  // the centre was a barrel
  int driver = 0;       // the tank that drove onto the mine, 0 if none
};

struct DuelStory {
  DuelEnd end = DuelEnd::kBrokenOff;
  int turns = 0;
  std::vector<StoryShot> shots;
  std::vector<StoryMine> mines;
  std::vector<StoryBlast> blasts;
  int destroyedTurn[2] = {0, 0};    // 0: survived
  int destroyedBy[2] = {-1, -1};    // index into blasts
  int handlerEntries[2][3] = {};    // by tank and event: 0 radar, 1 shot, 2 see
  int firstHandlerTurn[2][3] = {};  // 0: never
};

// Runs the series duel by duel with the story's hooks; the duels and their ends are those of
// RunArenaSeries with the same options.
std::vector<DuelStory> RunDuelStories(const ArenaField& field, const ArenaProgram& a,
                                      const ArenaProgram& b, const ArenaOptions& options);

// The story in a few lines: the end and its cause, then each tank's shots and where they
// landed, mines, hits and handlers.
std::string TellDuelStory(const DuelStory& story, int duel, const std::string& name1,
                          const std::string& name2);

// What destroyed tank `number` (1 or 2), in words, or "" if it survived.
std::string CauseOfDestruction(const DuelStory& story, int number, const std::string& name1,
                               const std::string& name2);

// The same story as one JSON object: shots, mines, the tanks destroyed and why, the handlers
// entered, and the text.
nlohmann::ordered_json DuelStoryJson(const DuelStory& story, int duel, const std::string& name1,
                                     const std::string& name2);
