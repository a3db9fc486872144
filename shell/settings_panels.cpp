/*
 * Draws the settings pages' panels and labels on a grid of 32 by 20 cells, and ends a page's input
 * by reducing a key or a click to one key code, so that the page loops deal with keys alone.
 */
#include "shell/settings_panels.h"

#include "screen/fonts.h"
#include "sys/input.h"
#include "sys/keyboard.h"
#include "sys/mouse.h"

namespace {

constexpr int kColumns = 32;
constexpr int kRows = 20;

// Interface cells of the raised panel and the sunken box.
constexpr uint8_t kRaised[3][3] = {{154, 155, 156}, {186, 187, 188}, {218, 219, 220}};
constexpr uint8_t kSunken[3][3] = {{204, 205, 157}, {209, 151, 189}, {146, 147, 221}};

}  // namespace

void DrawRaisedBox(int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    // The first row is tested before the last, so a box one row high gets only top cells.
    const int r = y == y1 ? 0 : y == y2 ? 2 : 1;
    for (int x = x1; x <= x2; ++x) DrawCell(x, y, kRaised[r][x == x1 ? 0 : x == x2 ? 2 : 1]);
  }
}

void DrawSunkenBox(int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    const int r = y == y1 ? 0 : y == y2 ? 2 : 1;
    for (int x = x1; x <= x2; ++x) DrawCell(x, y, kSunken[r][x == x1 ? 0 : x == x2 ? 2 : 1]);
  }
}

void DrawLabels(std::span<const Label> labels) {
  for (const Label& l : labels) DrawSmallText(l.column, l.row, l.text, int8_t(l.dx), int8_t(l.dy));
}

void DrawSettingsBackground() { DrawRaisedBox(0, 0, kColumns - 1, kRows - 1); }

uint8_t FinishPageInput(const PageInput& click) {
  WaitButtonsUp();
  HideCursor();
  // A key that waits by now wins, and the click is dropped.
  if (KeyWaiting()) return GetKey();
  extendedScan = click.scan;
  return click.code;
}
