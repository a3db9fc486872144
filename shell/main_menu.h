// The main menu: ten items chosen with the mouse or F1..F10, the label line that names the
// item under the pointer, and the two demo battles it starts when nobody touches it.
#pragma once

#include <cstdint>
#include <string>

// Commands of MenuInput: F1..F10 (or a click on an item) and the idle time-out. Any other
// value is a key or a click that the menu ignores.
inline constexpr uint8_t kMenuFirstCommand = 59;
inline constexpr uint8_t kMenuLastCommand = 68;
inline constexpr uint8_t kMenuIdleCommand = 117;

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
