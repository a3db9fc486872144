// What happened in a duel.
#include "app/duel_story.h"

#include <sstream>

namespace {

// Fights duels with hooks attached and turns what they see into a story, told as text or JSON. For
// each duel a fresh Watch hangs on the battle's hookContext. The explosion hook ties a blast to
// the shell, mine or tank behind it, the turn-end hook settles landings and new mines, and the
// handler hook counts entries. Shots and blasts refer to one another by their index in the story's
// lists, so these lists may grow but must not be reordered. The tellers work from the finished
// story alone and never look at the battle.
struct Watch {
  DuelStory story;
  int slotShot[kShellSlots];    // the shot each slot carries, -1 for none
  int slotX[kShellSlots] = {};  // where each shell stood when the turn began
  int slotY[kShellSlots] = {};
  bool told[kShellSlots][kFramesPerTurn] = {};  // explosions of this turn already matched
  // Indexed by tank number less one, as are the story's own pairs; a flag goes false once the
  // tank's destruction has been noted.
  bool wasAlive[2] = {true, true};
  // Whether the tank's cell held a mine at the last turn's end, so that a mine it stays on is
  // recorded once.
  bool mineUnder[2] = {false, false};
  // Index of the latest blast in the story, -1 before the first one.
  int lastBlast = -1;
  Watch() {
    // Filled in a loop because an initializer of {-1} would set the first slot and leave the
    // others 0, which is a valid shot index.
    for (int& s : slotShot) s = -1;
  }
};

// The cast is unchecked: these hooks may run only in a battle whose hookContext points to a Watch,
// as RunDuelStories arranges.
Watch& WatchOf(const BattleState& s) { return *static_cast<Watch*>(s.hookContext); }

const TankState& Tank(const BattleState& s, int number) { return number == 1 ? s.tank1 : s.tank2; }

// Tanks destroyed since the last look were destroyed by the last explosion.
void NoteDestroyed(const BattleState& s, Watch& w, int turn) {
  // Runs when an explosion starts and when a turn ends. A tank killed by blast 4 is thus noticed
  // when blast 5 starts or the turn is over, while lastBlast still says 4. Clearing wasAlive keeps
  // a later blast from claiming the same tank.
  for (int k = 0; k < 2; ++k) {
    if (w.wasAlive[k] && !Tank(s, k + 1).alive) {
      w.wasAlive[k] = false;
      w.story.destroyedTurn[k] = turn;
      w.story.destroyedBy[k] = w.lastBlast;
    }
  }
}

// Shells fired this turn: a shell starts on its tank's cell, which a firing tank keeps.
void AdoptNewShells(const BattleState& s, Watch& w, int turn) {
  for (int i = 0; i < kShellSlots; ++i) {
    const ShellSlot& sl = s.shells[i];
    // Both hooks call this, so a slot that already has its shot is passed over. Only a shell in
    // its first turn is new.
    if (!sl.active || w.slotShot[i] >= 0 || sl.turnNo != 1) continue;
    StoryShot shot;
    shot.tank = s.tank1.x == sl.startX && s.tank1.y == sl.startY ? 1 : 2;
    shot.turn = turn;
    shot.fire = sl.kind == kShellFire;
    shot.fromX = sl.startX;
    shot.fromY = sl.startY;
    shot.dir = sl.dir;
    // Taken before the push, so it is the index the shot is about to get: 0 for the first.
    w.slotShot[i] = static_cast<int>(w.story.shots.size());
    // A new shell has no earlier turn end to take its position from, so its flight is measured
    // from the start cell.
    w.slotX[i] = sl.startX;
    w.slotY[i] = sl.startY;
    w.story.shots.push_back(shot);
  }
}

void ExplosionStarted(BattleState& s, int x, int y) {
  Watch& w = WatchOf(s);
  // During a turn the counter still shows the turns completed: with turnCount 4 the fifth turn is
  // being fought. TurnEnded finds it already raised and adds nothing.
  const int turn = s.turnCount + 1;
  // Earlier victims must be noted before lastBlast moves on to this blast. New shells are adopted
  // next because a shell can explode in the turn it was fired, before TurnEnded has seen it.
  NoteDestroyed(s, w, turn);
  AdoptNewShells(s, w, turn);
  StoryBlast b;
  b.turn = turn;
  b.x = x;
  b.y = y;
  // Looks for a shell with a frame that explodes on this very cell and stops at the first one
  // found.
  for (int i = 0; i < kShellSlots && b.shot < 0; ++i) {
    const ShellSlot& sl = s.shells[i];
    if (!sl.active || w.slotShot[i] < 0) continue;
    for (int f = 0; f < kFramesPerTurn; ++f) {
      const ShellFrame& fr = sl.frames[f];
      // A matched frame is marked as told, so a second explosion on the same cell in this turn
      // goes to another shell or frame.
      if (fr.explodes && !w.told[i][f] && fr.blastX == x && fr.blastY == y) {
        w.told[i][f] = true;
        b.shot = w.slotShot[i];
        break;
      }
    }
  }
  const CellCode c = CellAt(s, x, y);  // the centre before the blast changes it
  b.onMine = IsMine(c);
  b.barrel = IsBarrel(c);
  if (b.onMine) {
    // No break on purpose: mines are listed in the order they were laid, and the last match wins
    // when a cell was mined more than once.
    for (const StoryMine& m : w.story.mines) {
      if (m.x == x && m.y == y) b.mineLayer = m.tank;  // the latest laid there
    }
    // With no shell to blame, a tank that moved onto the mine's cell this turn is taken as the one
    // that set it off.
    if (b.shot < 0) {
      for (int k = 1; k <= 2; ++k) {
        if (Tank(s, k).x == x && Tank(s, k).y == y && Tank(s, k).moved) b.driver = k;
      }
    }
  }
  w.lastBlast = static_cast<int>(w.story.blasts.size());
  w.story.blasts.push_back(b);
}

void TurnEnded(BattleState& s) {
  Watch& w = WatchOf(s);
  const int turn = s.turnCount;
  // Catches the victims of the turn's last explosion, which no later blast would report. Adopting
  // shells before the loop gives one that was fired and landed in this same turn its shot record.
  NoteDestroyed(s, w, turn);
  AdoptNewShells(s, w, turn);
  for (int i = 0; i < kShellSlots; ++i) {
    const ShellSlot& sl = s.shells[i];
    // The test is on the shot and not on sl.active, since a shell that has just come down may be
    // inactive and still needs its landing settled below.
    if (w.slotShot[i] < 0) continue;
    StoryShot& shot = w.story.shots[w.slotShot[i]];
    // Settled once, in the shell's last turn; after that the landing is no longer kFlying.
    if (shot.landing == StoryShot::kFlying && sl.turnNo == sl.lastTurn) {
      // The flight ends on the cell it enters at its end frame (or leaves, for frame 0).
      const int ahead = sl.endFrame >= 19 ? 3 : sl.endFrame >= 13 ? 2 : sl.endFrame >= 6 ? 1 : 0;
      int x = w.slotX[i], y = w.slotY[i];
      StepCell(s, sl.dir, ahead, x, y);
      shot.endX = x;
      shot.endY = y;
      shot.endTurn = turn;
      // A full turn of flight is three cells. A shell ending in its third turn at frame 14 is two
      // cells into that turn, so it flew 3 * 2 + 2 = 8.
      shot.cells = 3 * (sl.turnNo - 1) + ahead;
      // A first answer from the shell alone. It becomes kExploded below if a blast of this shot
      // was recorded this turn on the very cell where the flight ended.
      shot.landing = sl.hit ? StoryShot::kStruck : StoryShot::kSpent;
      for (const StoryBlast& b : w.story.blasts) {
        if (b.shot == w.slotShot[i] && b.turn == turn && b.x == x && b.y == y) {
          shot.landing = StoryShot::kExploded;
        }
      }
    }
    // Released only after the landing is settled, so the next shell in this slot gets a shot of
    // its own. A shell still flying leaves its position for the next turn.
    if (!sl.active) {
      w.slotShot[i] = -1;
    } else {
      w.slotX[i] = sl.curX;
      w.slotY[i] = sl.curY;
    }
  }
  // The marks belong to this turn's frames; left standing, they would hide explosions of the next
  // turn from the match.
  for (auto& row : w.told) {
    for (bool& t : row) t = false;
  }
  for (int k = 0; k < 2; ++k) {
    const TankState& t = Tank(s, k + 1);
    // A mine laid in turn 7 is new then. If the tank still stands on it in turn 8, mineUnder is
    // already true and nothing is added.
    const bool mine = IsMine(CellAt(s, t.x, t.y));
    // A mine appears under a tank only when it lays one: driving onto one sets it off.
    if (mine && !w.mineUnder[k] && t.alive) w.story.mines.push_back({k + 1, turn, t.x, t.y});
    w.mineUnder[k] = mine;
  }
}

void HandlerStarted(const BattleState& s, const TankState& t, int event) {
  Watch& w = WatchOf(s);
  // The tank is told by its address, so `t` must be one of the state's own two tanks and not a
  // copy.
  const int k = &t == &s.tank1 ? 0 : 1;
  // The story has room for events 0 to 2, the ones kHandlerNames lists; others are not counted.
  if (event < 0 || event > 2) return;
  // The count is compared before it is raised, so the turn is stored at the first entry and kept
  // afterwards.
  if (w.story.handlerEntries[k][event]++ == 0) w.story.firstHandlerTurn[k][event] = s.turnCount + 1;
}

const BattleHooks kStoryHooks = [] {
  BattleHooks h;
  h.explosionStarted = ExplosionStarted;
  h.turnEnded = TurnEnded;
  h.handlerStarted = HandlerStarted;
  return h;
}();

// Limits the text alone. Of 12 shots it tells 8 and adds "and 4 more", while the JSON lists them
// all.
constexpr int kShotsTold = 8;
const char* const kDirNames[4] = {"north", "east", "south", "west"};
const char* const kHandlerNames[3] = {"radar", "shot", "see"};

std::string Cell(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

std::string Turns(int n) { return std::to_string(n) + (n == 1 ? " turn" : " turns"); }

// Whether shot i destroyed the other tank.
bool ShotHit(const DuelStory& story, size_t i) {
  // A tank destroyed by its own shell is no hit. As a hit means the other tank's destruction, a
  // tank has at most one per duel, however many shells exploded near its target.
  for (int k = 0; k < 2; ++k) {
    const int b = story.destroyedBy[k];
    if (b >= 0 && story.blasts[b].shot == static_cast<int>(i) && k + 1 != story.shots[i].tank) {
      return true;
    }
  }
  return false;
}

// The turn a laid mine went off in, 0 if it did not.
int MineWentOff(const DuelStory& story, const StoryMine& m) {
  // Blasts are kept in order, so the first match is the earliest. The turn test matters when a
  // cell is mined twice: for a mine laid in turn 10, a blast there in turn 8 belongs to an older
  // one.
  for (const StoryBlast& b : story.blasts) {
    if (b.onMine && b.x == m.x && b.y == m.y && b.turn >= m.turn) return b.turn;
  }
  return 0;
}

// Indexed by the landing's value in DuelStoryJson, so the order must follow that of the StoryShot
// landings.
const char* const kLandings[4] = {"flying", "exploded", "struck", "came down"};

}  // namespace

std::vector<DuelStory> RunDuelStories(const ArenaField& field, const ArenaProgram& a,
                                      const ArenaProgram& b, const ArenaOptions& options) {
  // One seed per duel. Duel 3 is run alone from seeds[2], which lets each duel have its own Watch.
  const std::vector<uint32_t> seeds = ArenaDuelSeeds(field, options);
  std::vector<DuelStory> stories;
  for (int duel = 1; duel <= static_cast<int>(seeds.size()); ++duel) {
    Watch w;
    const ArenaObserver observer{&kStoryHooks, &w};
    const ArenaSeries one =
        RunArenaDuels(field, a, b, options, duel, 1, seeds[duel - 1], nullptr, &observer);
    // The hooks do not record how the duel ended or how long it was; both come from the result.
    w.story.end = one.duels[0].end;
    w.story.turns = one.duels[0].turns;
    stories.push_back(std::move(w.story));
  }
  return stories;
}

std::string CauseOfDestruction(const DuelStory& story, int number, const std::string& name1,
                               const std::string& name2) {
  const int k = number - 1;
  if (story.destroyedTurn[k] == 0) return "";
  // The empty first entry lets tank numbers 1 and 2 index the names directly.
  const std::string names[3] = {"", name1, name2};
  const int b = story.destroyedBy[k];
  if (b < 0) return "an explosion";
  const StoryBlast& blast = story.blasts[b];
  std::string cause;
  // The shell comes before the mine, so a mine set off by a shell is put down to the shot: "B's
  // FILO shell fired in turn 12, which set off a mine at 9,4". A mine without a shell is told by
  // its layer and by who drove onto it.
  if (blast.shot >= 0) {
    const StoryShot& shot = story.shots[blast.shot];
    cause = (shot.tank == number ? std::string("its own ") : names[shot.tank] + "'s ") +
            (shot.fire ? "FIRE" : "FILO") + " shell fired in turn " + std::to_string(shot.turn);
    if (blast.onMine) cause += ", which set off a mine at " + Cell(blast.x, blast.y);
    if (blast.barrel) cause += ", which blew up a barrel at " + Cell(blast.x, blast.y);
  } else if (blast.onMine) {
    cause = std::string("a mine") +
            (blast.mineLayer ? " laid by " + names[blast.mineLayer] : " of the field") + " at " +
            Cell(blast.x, blast.y) +
            (blast.driver ? ", which " + names[blast.driver] + " drove onto" : "");
  } else {
    cause = "an explosion at " + Cell(blast.x, blast.y);
  }
  return cause;
}

std::string TellDuelStory(const DuelStory& story, int duel, const std::string& name1,
                          const std::string& name2) {
  std::ostringstream out;
  const std::string names[3] = {"", name1, name2};
  out << "duel " << duel << ": ";
  switch (story.end) {
    case DuelEnd::kTank1Won:
      out << name1 << " (tank 1) won in " << Turns(story.turns) << ": " << name2
          << " was destroyed in turn " << story.destroyedTurn[1] << " by "
          << CauseOfDestruction(story, 2, name1, name2);
      break;
    case DuelEnd::kTank2Won:
      out << name2 << " (tank 2) won in " << Turns(story.turns) << ": " << name1
          << " was destroyed in turn " << story.destroyedTurn[0] << " by "
          << CauseOfDestruction(story, 1, name1, name2);
      break;
    case DuelEnd::kDraw:
      out << "draw in " << Turns(story.turns) << ": both were destroyed in turn "
          << story.destroyedTurn[0] << ", " << name1 << " by "
          << CauseOfDestruction(story, 1, name1, name2) << ", " << name2 << " by "
          << CauseOfDestruction(story, 2, name1, name2);
      break;
    case DuelEnd::kBrokenOff:
      out << "broken off after " << Turns(story.turns) << " with both tanks standing";
      break;
  }
  out << '\n';
  for (int number = 1; number <= 2; ++number) {
    int count = 0, hits = 0, fires = 0;
    // Gathered aside because the line with the counts is printed first, and these are known only
    // after all shots have been seen.
    std::ostringstream list;
    for (size_t i = 0; i < story.shots.size(); ++i) {
      const StoryShot& s = story.shots[i];
      if (s.tank != number) continue;
      ++count;
      fires += s.fire;
      const bool hit = ShotHit(story, i);
      hits += hit;
      // A long duel's shots are told up to a point; the count above has them all.
      if (count > kShotsTold) continue;
      list << (count > 1 ? "; " : "") << "turn " << s.turn << ' ' << (s.fire ? "FIRE" : "FILO")
           << ' ' << kDirNames[s.dir & 3] << " from " << Cell(s.fromX, s.fromY) << ' ';
      switch (s.landing) {
        case StoryShot::kExploded:
          list << "exploded at " << Cell(s.endX, s.endY);
          break;
        case StoryShot::kStruck:
          list << "struck an obstacle at " << Cell(s.endX, s.endY) << " (" << s.cells
               << (s.cells == 1 ? " cell on)" : " cells on)");
          break;
        case StoryShot::kSpent:
          list << "came down at " << Cell(s.endX, s.endY) << " (" << s.cells
               << (s.cells == 1 ? " cell on)" : " cells on)");
          break;
        case StoryShot::kFlying:
          list << "still in the air";
          break;
      }
      if (hit) list << ", the hit";
    }
    if (count > kShotsTold) list << "; and " << count - kShotsTold << " more";
    out << "  " << names[number] << " (tank " << number << "): ";
    if (count == 0) {
      out << "no shots";
    } else {
      out << count << (count == 1 ? " shot" : " shots") << " (" << fires << " FIRE, "
          << count - fires << " FILO), " << hits << (hits == 1 ? " hit" : " hits");
    }
    // The count also places the commas: it is 0 at the first mine, which therefore gets none.
    int mines = 0;
    std::ostringstream mineList;
    for (const StoryMine& m : story.mines) {
      if (m.tank != number) continue;
      mineList << (mines++ ? ", " : "") << Cell(m.x, m.y) << " (turn " << m.turn;
      // A mine that never went off gives 0 and is listed with its laying turn alone.
      if (const int off = MineWentOff(story, m)) mineList << ", went off in turn " << off;
      mineList << ')';
    }
    if (mines)
      out << "; " << mines << (mines == 1 ? " mine" : " mines") << " laid: " << mineList.str();
    for (int e = 0; e < 3; ++e) {
      const int n = story.handlerEntries[number - 1][e];
      if (n) {
        out << "; " << kHandlerNames[e] << " handler entered " << n << (n == 1 ? " time" : " times")
            << " (first in turn " << story.firstHandlerTurn[number - 1][e] << ')';
      }
    }
    out << '\n';
    if (count) out << "    shots: " << list.str() << '\n';
  }
  return out.str();
}

nlohmann::ordered_json DuelStoryJson(const DuelStory& story, int duel, const std::string& name1,
                                     const std::string& name2) {
  using Json = nlohmann::ordered_json;
  // A negative x marks a cell that was never set and becomes null. Json::array is spelled out for
  // a plain list of two numbers.
  auto cell = [](int x, int y) { return x < 0 ? Json(nullptr) : Json::array({x, y}); };
  Json j;
  // Set up before the loop so that a duel without shots still has an empty list; the other lists
  // are made the same way.
  j["shots"] = Json::array();
  for (size_t i = 0; i < story.shots.size(); ++i) {
    const StoryShot& s = story.shots[i];
    // A braced list of pairs that begin with a string is taken by the JSON library as an object,
    // with its keys in this order.
    j["shots"].push_back({{"tank", s.tank},
                          {"turn", s.turn},
                          {"kind", s.fire ? "FIRE" : "FILO"},
                          {"from", cell(s.fromX, s.fromY)},
                          {"dir", kDirNames[s.dir & 3]},
                          {"landed", kLandings[s.landing]},
                          {"at", cell(s.endX, s.endY)},
                          {"cells", s.cells},
                          {"hit", ShotHit(story, i)}});
  }
  j["mines"] = Json::array();
  for (const StoryMine& m : story.mines) {
    const int off = MineWentOff(story, m);
    j["mines"].push_back({{"tank", m.tank},
                          {"turn", m.turn},
                          {"at", cell(m.x, m.y)},
                          {"wentOff", off ? Json(off) : Json(nullptr)}});
  }
  j["destroyed"] = Json::array();
  for (int number = 1; number <= 2; ++number) {
    if (story.destroyedTurn[number - 1] == 0) continue;
    j["destroyed"].push_back({{"tank", number},
                              {"turn", story.destroyedTurn[number - 1]},
                              {"cause", CauseOfDestruction(story, number, name1, name2)}});
  }
  j["handlers"] = Json::array();
  for (int number = 1; number <= 2; ++number) {
    for (int e = 0; e < 3; ++e) {
      const int n = story.handlerEntries[number - 1][e];
      if (n == 0) continue;
      j["handlers"].push_back({{"tank", number},
                               {"handler", kHandlerNames[e]},
                               {"entered", n},
                               {"firstTurn", story.firstHandlerTurn[number - 1][e]}});
    }
  }
  // The same account that is printed without --json, including its limit on the shots told.
  j["text"] = TellDuelStory(story, duel, name1, name2);
  return j;
}
