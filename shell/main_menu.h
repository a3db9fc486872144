// The main menu: ten items chosen with the mouse or F1..F10, the label line that names the
// item under the pointer, and the two demo battles it starts when nobody touches it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/config.h"

// Commands of MenuInput: F1..F10 (or a click on an item) and the idle time-out. Any other
// value is a key or a click that the menu ignores.
inline constexpr uint8_t kMenuFirstCommand = 59;
inline constexpr uint8_t kMenuLastCommand = 68;
inline constexpr uint8_t kMenuIdleCommand = 117;

// What an item does with the menu's music.
enum class MenuMusic : uint8_t {
  kPlaysOn,  // the choosers, the scenario selection, the settings: the menu music goes on
  kStops,    // the duel and leaving: it fades out with the menu picture and is stopped; back
             // from the duel, the menu music starts again
  kOwn,      // the tank data: it fades out with the menu picture; the screen plays its own
  kEditor,   // the editors: as kStops while musicInEditors is off, else as kPlaysOn
};

// What the menu does once an item's routine has returned.
enum class MenuNext : uint8_t {
  kStartOver,     // the menu is shown again
  kRestoreNames,  // a battle fought on borrowed names: the user's names come back first
  kLeave,         // the game ends
};

// One item of the menu, in the order of the items (item n is F<n>, command 58 + n).
struct MenuItem {
  uint8_t key;                     // the command: the function key's scan code
  std::string_view label;          // menu-font codes
  NameString ConfigRecord::*name;  // the name shown behind the label, or null
  MenuNext (*routine)();           // null while the item's screen is not in the game
  MenuMusic music;
};
inline constexpr int kMenuItemCount = 10;
extern const MenuItem kMenuItems[kMenuItemCount];

// The idle demos, first and second: the names they borrow and their RunBattle arguments
// (atoms, then column, row and direction of tank 1 and of tank 2).
struct DemoBattle {
  std::string_view tankProgramA, tankProgramB, fieldName;
  int16_t arguments[7];
};
inline constexpr DemoBattle kDemoBattles[2] = {
    {"DEMOFOE", "DEMO", "DEMO", {2, 9, 2, 3, 1, 8, 0}},
    {"DEMO2FOE", "DEMO2", "DEMO2", {0, 1, 1, 1, 4, 4, 2}},
};

// The next demo is the second one.
extern bool demoToggle;
// Item whose label is on screen, 0 for none.
extern uint8_t shownItem;
// The hit map of the menu on screen (320 x 200 item numbers); null while there is none.
extern const uint8_t* menuHitMap;
// The battle the menu starts: RunBattle. Tests put a stand-in here.
using MenuBattleRoutine = void (*)(int16_t atoms, int16_t x1, int16_t y1, int16_t dir1, int16_t x2,
                                   int16_t y2, int16_t dir2);
extern MenuBattleRoutine menuBattle;

// Runs the menu until "leave the game" (F10) is chosen or the window is being closed.
void RunMainMenu();
// Waits for the next command; the idle count starts again at every call.
uint8_t MenuInput();
// The label of an item (with the current name for items 1..4) in the label line; 0 clears it.
void ShowItemLabel(uint8_t item);
// Keys and labels of all items, for a machine without a mouse.
void ShowKeyList();
// An item's label in menu-font codes, with the current name behind it for items 1..4; empty
// for any number outside 1..10.
std::string ItemLabel(int item);
