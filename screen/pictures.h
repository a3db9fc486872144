// The full-screen displays shared by the game's flow: the title picture, the tank technical
// data, the banner that opens a battle and announces its outcome, and the framed text page.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// One line of a text page: a length and up to 28 page-font codes.
struct TextPageLine {
  uint8_t length;
  uint8_t chars[28];
};
using TextPageLines = std::array<TextPageLine, 11>;

// A page line from font codes; anything past 28 codes is cut off.
TextPageLine MakePageLine(std::string_view codes);

void ShowTitlePicture();
void ShowTankData();
// Kind 1 opens a battle (from black, leaves the screen white); kinds 2..4 announce results
// (from white, back to black). Lines are big-font codes, at most 16 each.
void ShowBanner(std::string_view line1, std::string_view line2, std::string_view line3, int kind);
// The frame of page-font pieces round a text page (the full screen).
void DrawTextPageFrame();
// Variant 1 or 2 picks the picture. A timed page stays up to 36 s and always returns true;
// otherwise it waits for the user and returns false for Esc or the right button.
bool ShowTextPage(const TextPageLines& lines, int variant, bool fadeMusic, bool timed,
                  bool cancelFadesMusic);
