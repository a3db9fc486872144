// What both settings pages are drawn and read with: the raised panel and sunken boxes of
// interface cells, labels of small text, and a click turned into the key it stands for.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The screen-wide raised panel both pages are drawn on.
void DrawSettingsBackground();
// A sunken box of interface cells: corners and edges around a face, columns x1..x2 and rows
// y1..y2 inclusive.
void DrawSunkenBox(int x1, int y1, int x2, int y2);
// A raised panel of interface cells over columns x1..x2 and rows y1..y2 inclusive.
void DrawRaisedBox(int x1, int y1, int x2, int y2);

// A label of small text: its cell, the pixel offsets from it, and the font codes.
struct Label {
  int column, row, dx, dy;
  std::string_view text;
};
void DrawLabels(std::span<const Label> labels);

// A click seen on a page becomes the code of the key it stands for: an extended key (0) with
// `extendedScan` set to the key's scan code, or a plain character.
struct PageInput {
  bool seen = false;
  uint8_t code = 0;
  uint8_t scan = 0;
};
inline PageInput ExtendedInput(uint8_t scan) { return {true, 0, scan}; }
inline PageInput CharacterInput(uint8_t code) { return {true, code, 0}; }
// Waits until the buttons are up, hides the cursor and gives the key that waits (taken with
// GetKey) or else the click's code, with extendedScan set as GetKey sets it.
uint8_t FinishPageInput(const PageInput& click);
